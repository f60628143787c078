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

// True once the running X connection has broken. What the platform still
// says between that moment and its own report of the loss (a request that
// failed on the dead connection) is part of the loss.
bool displayConnectionBroken();

// Xlib, through which Qt's X platform opens its connection, may be the
// first to notice that the connection broke, and would then end the
// process with two lines of its own. From here on it says `say` with the
// display's name instead and ends the process as Qt does on a lost
// connection (status 1).
void sayXlibConnectionLoss(void (*say)(const std::string& display));

}  // namespace platform::qt
