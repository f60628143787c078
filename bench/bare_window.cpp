// yox_bare_window: the least a Qt program does to show a page: one window
// where the viewer's window goes (the right half of the screen), which
// paints once, a white page with a red heading as the bench document
// begins. Start-up times of the viewer are measured against it.
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class BareWindow final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(35);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 0, 0));
    p.drawText(QPointF(5, 32), QStringLiteral("YOX bench document"));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  BareWindow window;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  window.setGeometry(screen.width() / 2, 0, screen.width() - screen.width() / 2,
                     screen.height());
  window.setWindowTitle(QStringLiteral("bare window"));
  window.show();
  return QApplication::exec();
}
