// Menus as data: the core keeps the items, a host shows them.
#include <set>

#include "platform/core.h"
#include "platform/core_state.h"
#include "platform/user.h"

namespace platform::detail {
namespace {

// A pop-up may be appended to more than one menu, or even to itself; the
// visited set keeps every walk finite.
MenuData buildMenuData(WORD handle, std::set<WORD>& visited) {
  MenuData data;
  auto it = state().menus.find(handle);
  // An unknown handle gives an empty list, and so does one already on the path from the root: if A
  // holds B and B holds A, the inner A appears as a pop-up with no items.
  if (it == state().menus.end() || !visited.insert(handle).second) return data;
  for (const MenuItem& item : it->second.items) {
    MenuItemData entry;
    entry.text = item.text;
    if ((item.flags & win16::MF_POPUP) != 0) {
      // The flag is needed beside the list, as a pop-up with no items would otherwise look like a
      // command.
      entry.isPopup = true;
      entry.popup = buildMenuData(item.id, visited);
    } else {
      entry.id = item.id;
    }
    data.push_back(std::move(entry));
  }
  // Only ancestors stay in the set, so a pop-up appended in two places is written out in full at
  // both.
  visited.erase(handle);
  return data;
}

bool treeContains(WORD root, WORD wanted, std::set<WORD>& visited) {
  if (root == wanted) return true;
  auto it = state().menus.find(root);
  // Nothing is erased from the set here, unlike in buildMenuData: a subtree searched once in vain
  // need not be searched again.
  if (it == state().menus.end() || !visited.insert(root).second) return false;
  for (const MenuItem& item : it->second.items) {
    if ((item.flags & win16::MF_POPUP) != 0 && treeContains(item.id, wanted, visited)) {
      return true;
    }
  }
  return false;
}

// Every window that shows `menu`, directly or as one of its pop-ups, is
// shown the new state.
void refreshWindowsShowing(WORD menu) {
  for (auto& [handle, window] : state().windows) {
    // Each window starts with a fresh set, or a menu visited for one window would be skipped for
    // the next.
    std::set<WORD> visited;
    if (window.menu != 0 && treeContains(window.menu, menu, visited)) {
      sendMenuToHost(window);
    }
  }
}

win16::HMENU makeMenu(bool popup) {
  auto& s = state();
  const WORD handle = allocateHandle(s.nextMenu, WORD{0x0100}, s.menus);
  if (handle == 0) return win16::HMENU{};
  s.menus.emplace(handle, Menu{popup, {}});
  return win16::HMENU{handle};
}

}  // namespace

void sendMenuToHost(const Window& window) {
  if (!state().host) return;
  std::set<WORD> visited;
  // A window whose menu is 0 sends an empty list, which tells the host to show no menu.
  state().host->setMenu(window.host, buildMenuData(window.menu, visited));
}

void destroyMenuTree(WORD menu) {
  auto it = state().menus.find(menu);
  if (it == state().menus.end()) return;
  // The items are moved out and the menu is erased before the walk goes down, so that a menu which
  // contains itself through a pop-up is not found a second time and the recursion ends.
  const std::vector<MenuItem> items = std::move(it->second.items);
  state().menus.erase(it);
  for (const MenuItem& item : items) {
    if ((item.flags & win16::MF_POPUP) != 0) destroyMenuTree(item.id);
  }
}

}  // namespace platform::detail

namespace win16 {

using platform::detail::state;

HMENU CreateMenu() { return platform::detail::makeMenu(false); }

HMENU CreatePopupMenu() { return platform::detail::makeMenu(true); }

BOOL AppendMenu(HMENU menu, UINT flags, UINT idNewItem, const char* text) {
  auto it = state().menus.find(menu.value);
  if (it == state().menus.end()) return FALSE;
  if ((flags & ~MF_POPUP) != 0) return FALSE;  // only strings and pop-ups exist here
  if ((flags & MF_POPUP) != 0) {
    // Only a direct append to itself is refused. A longer cycle, A in B and B in A, is accepted
    // and left to the visited sets.
    if (idNewItem == menu.value || !state().menus.contains(idNewItem)) return FALSE;
  }
  it->second.items.push_back(
      platform::detail::MenuItem{flags, idNewItem, text != nullptr ? text : ""});
  platform::detail::refreshWindowsShowing(menu.value);
  return TRUE;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  platform::detail::Window* window = platform::detail::findWindow(hwnd);
  if (window == nullptr) return FALSE;
  // A null menu takes the menu off the window. The one shown before is not destroyed.
  if (menu && !state().menus.contains(menu.value)) return FALSE;
  window->menu = menu.value;
  platform::detail::sendMenuToHost(*window);
  return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
  if (!state().menus.contains(menu.value)) return FALSE;
  // The windows are noted first, since the destruction can remove the very menus through which a
  // window leads to this one.
  std::vector<WORD> showing;
  for (auto& [handle, window] : state().windows) {
    std::set<WORD> visited;
    if (window.menu != 0 &&
        platform::detail::treeContains(window.menu, menu.value, visited)) {
      showing.push_back(handle);
    }
  }
  platform::detail::destroyMenuTree(menu.value);
  for (const WORD handle : showing) {
    platform::detail::Window& window = state().windows.at(handle);
    // A window that lost its own menu is set to none. One that lost only a pop-up keeps its menu,
    // where the item now shows as an empty pop-up.
    if (!state().menus.contains(window.menu)) window.menu = 0;
    platform::detail::sendMenuToHost(window);
  }
  return TRUE;
}

}  // namespace win16
