// Notices when the X window of one of the host's windows is destroyed by
// another client (xdotool windowclose, a session tool), which Qt itself
// never reports: the window would be gone and the program left running
// without it.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <functional>

namespace platform::qt {

class ForeignDestroyWatch final : public QAbstractNativeEventFilter {
 public:
  // `destroyed` gets the native id of every X window destroyed; the host
  // decides whether it was one of its own that it did not destroy itself.
  explicit ForeignDestroyWatch(std::function<void(quintptr)> destroyed)
      : destroyed_(std::move(destroyed)) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message,
                         qintptr* result) override;

 private:
  std::function<void(quintptr)> destroyed_;
};

}  // namespace platform::qt
