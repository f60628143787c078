#include "platform/core_state.h"

#include <unistd.h>

#include <cctype>
#include <stdexcept>

#include "platform/core.h"
#include "platform/drawing_trace.h"

namespace platform::detail {

void forgetHostState() {
  State& s = state();
  s.windows.clear();
  s.classes.clear();
  s.posted.clear();
  s.dcs.clear();
  s.objects.clear();
  s.lastDc = 0;
  s.lastDcEntry = nullptr;
  s.lastObject = 0;
  s.lastObjectEntry = nullptr;
  s.menus.clear();
  s.currentCursor = 0;
}

Window* findWindow(HWND hwnd) {
  auto it = state().windows.find(hwnd.value);
  return it == state().windows.end() ? nullptr : &it->second;
}

DeviceContext* findDc(win16::HDC hdc) {
  State& s = state();
  if (hdc.value != 0 && hdc.value == s.lastDc) return s.lastDcEntry;
  auto it = s.dcs.find(hdc.value);
  if (it == s.dcs.end()) return nullptr;
  s.lastDc = hdc.value;
  s.lastDcEntry = &it->second;
  return &it->second;
}

GdiObject* findObject(win16::HGDIOBJ object) {
  State& s = state();
  if (object.value != 0 && object.value == s.lastObject) return s.lastObjectEntry;
  auto it = s.objects.find(object.value);
  if (it == s.objects.end()) return nullptr;
  s.lastObject = object.value;
  s.lastObjectEntry = &it->second;
  return &it->second;
}

// Class names compare without regard to case, as on the original platform.
std::string foldClassName(const char* name) {
  std::string folded;
  if (name == nullptr) return folded;
  for (const char* p = name; *p != '\0'; ++p) {
    folded += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  }
  return folded;
}

const WindowClass* findClass(const std::string& name) {
  auto it = state().classes.find(name);
  return it == state().classes.end() ? nullptr : &it->second;
}

RECT clientRectOf(const Window& window) {
  const ClientSize size =
      state().host ? state().host->clientSize(window.host) : ClientSize{};
  return RECT{0, 0, size.width, size.height};
}

}  // namespace platform::detail

namespace platform {

void installHost(std::unique_ptr<Host> newHost) {
  detail::State& s = detail::state();
  // Whatever was made with an earlier host cannot outlive it.
  if (s.host) detail::forgetHostState();
  s.host = std::move(newHost);
}

Host& host() {
  if (!detail::state().host) throw std::logic_error("no platform host is installed");
  return *detail::state().host;
}

bool hasHost() { return detail::state().host != nullptr; }

// Two running copies of the program register their classes under names made
// from this value, so it comes from the process id; it is never 0.
win16::HINSTANCE programInstance() {
  return win16::HINSTANCE{
      static_cast<win16::WORD>(static_cast<unsigned long>(getpid()) % 0xFFFFu + 1u)};
}

}  // namespace platform
