/*
 * Takes messages from the queue, offers them to the registered handlers and notes for the command
 * loop what happened. waitForEvent fills the shared eventRecord and dispatches; mainWindowProc
 * then tries the handler table, its own cases and default processing, in that order. The procedure
 * may change the record during the dispatch, so the loop reads it only after waitForEvent returns.
 */
#include "shell/message_routing.h"

#include <array>
#include <cstddef>
#include <memory>

#include "platform/user.h"
#include "shell/shell_state.h"
#include "support/runtime_error.h"

namespace yox {

using namespace win16;

namespace {

std::unique_ptr<HandlerTable>& handlerTable = shellState.handlerTable;

// The first match wins, so where ranges overlap the earlier registration is served.
const HandlerEntry* findHandler(HWND hwnd, UINT message) {
  for (const HandlerEntry& entry : *handlerTable) {
    if (!entry.window) return nullptr;
    if (entry.window == hwnd && entry.firstMessage <= message &&
        message <= entry.lastMessage && entry.handler != nullptr) {
      return &entry;
    }
  }
  return nullptr;
}

// Packs the table in place: entries for windows A, B, A become B and the end mark when A goes. The
// write index never passes the entry being read, so nothing unread is lost.
void removeHandlersOf(HWND hwnd) {
  if (!handlerTable) return;
  std::size_t kept = 0;
  for (const HandlerEntry& entry : *handlerTable) {
    if (!entry.window) break;
    if (entry.window != hwnd) (*handlerTable)[kept++] = entry;
  }
  (*handlerTable)[kept] = HandlerEntry{};
}

LRESULT defaultProcessing(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hwnd)) return 0;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void registerHandler(HWND hwnd, UINT firstMessage, UINT lastMessage,
                     MessageHandler handler) {
  if (!handlerTable) {
    handlerTable = std::make_unique<HandlerTable>();
    (*handlerTable)[0] = HandlerEntry{};
  }
  std::size_t end = 0;
  while ((*handlerTable)[end].window) ++end;
  // The end mark needs a slot too: with 198 entries the new one takes slot 198 and the mark 199;
  // with 199 entries the error is raised.
  if (end + 1 >= HANDLER_TABLE_SIZE) raiseFatalError(ERROR_HANDLER_TABLE_FULL);
  (*handlerTable)[end] = HandlerEntry{hwnd, firstMessage, lastMessage, handler};
  (*handlerTable)[end + 1] = HandlerEntry{};
}

LRESULT mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (handlerTable) {
    if (const HandlerEntry* entry = findHandler(hwnd, message)) {
      // The outcome is this call's own, so a nested call made inside the
      // handler cannot change it.
      const HandlerResult outcome = entry->handler(hwnd, message, wParam, lParam);
      if (outcome.outcome == HandlerOutcome::Handled) return outcome.result;
    }
  }
  switch (message) {
    case WM_CLOSE:
      // The window stays until the command loop has ended and closes it.
      eventRecord.kind = EVENT_CLOSE;
      // Returning here skips default processing, which would destroy the window at once.
      return 0;
    case WM_COMMAND:
      // A command sent straight to the procedure bypasses the queue and reaches the command loop
      // only through this note.
      eventRecord.message = WM_COMMAND;
      eventRecord.wParam = wParam;
      break;
    case WM_DESTROY:
      removeHandlersOf(hwnd);
      break;
    case WM_QUERYENDSESSION:
      return 1;
    case WM_NCHITTEST: {
      const LRESULT hit = defaultProcessing(hwnd, message, wParam, lParam);
      if (hit == HTCLIENT) SetCursor(arrowCursor);
      return hit;
    }
    default:
      break;
  }
  return defaultProcessing(hwnd, message, wParam, lParam);
}

void waitForEvent() {
  MSG msg{};
  // Nothing in the program asks the queue to end, so the result says nothing.
  GetMessage(&msg, HWND{}, 0, 0);
  // Cleared before the dispatch, since WM_CLOSE may set it during the dispatch.
  eventRecord.kind = 0;
  eventRecord.message = msg.message;
  eventRecord.wParam = msg.wParam;
  TranslateMessage(&msg);
  DispatchMessage(&msg);
}
}  // namespace yox
