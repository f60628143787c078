// What the desktop host hears of its display once Qt runs on it. (Whether
// a display can be reached at all, found out before Qt starts, is
// displayProblem in qt_host.h.)
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace platform::qt {

// When the message is the one that Qt's platform gives just before it ends
// the process because the connection to its display broke: the name of
// that display. Nothing for any other message.
std::optional<std::string> lostDisplay(const QString& message);

}  // namespace platform::qt
