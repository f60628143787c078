#include "platform/qt/lazy_icon_style.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace platform::qt {

namespace {

// A standard icon of a style, asked of the style when it is first needed.
class LazyStandardIcon final : public QIconEngine {
 public:
  LazyStandardIcon(QStyle* style, QStyle::StandardPixmap which)
      : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
             QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  // The style's standard icons are images built into Qt: there is one,
  // and asking would read it.
  bool isNull() override { return false; }
  QString key() const override { return QStringLiteral("yox-lazy-standard-icon"); }
  QIconEngine* clone() const override { return new LazyStandardIcon(*this); }

 private:
  const QIcon& icon() {
    if (!read_) {
      read_ = true;
      if (style_) icon_ = style_->standardIcon(which_);
    }
    return icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  bool read_ = false;
  QIcon icon_;
};

}  // namespace

LazyIconStyle::LazyIconStyle(QStyle* style) : QProxyStyle(style) {}

QIcon LazyIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                  const QWidget* widget) const {
  if (standardIcon == SP_ToolBarHorizontalExtensionButton && option == nullptr &&
      (widget == nullptr ||
       widget->layoutDirection() == QGuiApplication::layoutDirection())) {
    return QIcon(new LazyStandardIcon(baseStyle(), standardIcon));
  }
  return QProxyStyle::standardIcon(standardIcon, option, widget);
}

}  // namespace platform::qt
