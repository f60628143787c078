// The message box: the text as given, the icon that the style asks for and
// one OK button. It does not hold up the rest of the program's windows,
// which keep being painted and scrolled while it is shown.
#pragma once

#include <QMessageBox>
#include <cstdint>
#include <string>

class QWidget;

namespace platform::qt {

QMessageBox::Icon messageBoxIconOf(std::uint16_t style);

// Shows the box and returns when the user has closed it. With an owner the
// box is modal to that window, as the platform's boxes were.
void runMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   std::uint16_t style);

}  // namespace platform::qt
