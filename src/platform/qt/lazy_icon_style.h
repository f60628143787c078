// The application's style, with the icon of a menu bar's extension button
// read only when the button is first drawn.
#pragma once

#include <QIcon>
#include <QProxyStyle>

namespace platform::qt {

// Every window with a menu has the button that a menu bar shows when its
// menus do not fit, and Qt's style reads the button's icon when the bar is
// made. Reading an image file makes Qt load every image plugin installed
// (three, a millisecond or two at start-up), for a button that a window
// wider than its menus never shows. The icon is the style's own, read
// when the button first needs it; everything else is the style's.
class LazyIconStyle final : public QProxyStyle {
 public:
  // Takes over `style` (the application's current style).
  explicit LazyIconStyle(QStyle* style);

  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace platform::qt
