#include "platform/qt/message_box.h"

#include <QEventLoop>

#include "platform/qt/windows_1252.h"
#include "platform/user.h"

namespace platform::qt {

namespace {

// X11 shows no empty caption, so a box without one gets the platform's own.
constexpr const char* DEFAULT_CAPTION = "Error";

}  // namespace

QMessageBox::Icon messageBoxIconOf(std::uint16_t style) {
  // The icon is the style's second hexadecimal digit: stop, question,
  // exclamation, information.
  switch (style & 0x00F0) {
    case win16::MB_ICONSTOP:
      return QMessageBox::Critical;
    case 0x0020:
      return QMessageBox::Question;
    case 0x0030:
      return QMessageBox::Warning;
    case 0x0040:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

void runMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   std::uint16_t style) {
  const QString title =
      caption.empty() ? QString::fromLatin1(DEFAULT_CAPTION) : decodeWindows1252(caption);
  QMessageBox box(messageBoxIconOf(style), title, decodeWindows1252(text),
                  QMessageBox::Ok, owner);
  box.setObjectName(QStringLiteral("yoxMessageBox"));
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(owner ? Qt::WindowModal : Qt::NonModal);
  QEventLoop loop;
  QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
  box.show();
  box.raise();
  box.activateWindow();
  loop.exec();
}

}  // namespace platform::qt
