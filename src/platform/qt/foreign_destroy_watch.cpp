#include "platform/qt/foreign_destroy_watch.h"

#include <xcb/xcb.h>

namespace platform::qt {

bool ForeignDestroyWatch::nativeEventFilter(const QByteArray& eventType, void* message,
                                            qintptr* result) {
  (void)result;
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks an event sent by another client; the kind is the same.
  if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY) {
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    destroyed_(destroyed->window);
  }
  return false;  // Qt sees every event as before
}

}  // namespace platform::qt
