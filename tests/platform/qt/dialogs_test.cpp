// The open-file dialog and the message box, driven as a user would: both are
// found on the screen, checked, and answered, while the main window behind
// them keeps being painted and scrolled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <cstring>
#include <functional>

#include "platform/commdlg.h"
#include "platform/core.h"
#include "qt_fixture.h"

namespace platform::qt::test {
namespace {

using namespace win16;

// Looks through the top-level widgets for a visible one of the given type and object name. It
// returns null while the dialog is not up yet, and the test steps take that as "try again": they
// return false, and `DialogDriver` calls them again on its next tick.
template <typename Dialog>
Dialog* findShown(const char* objectName) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<Dialog*>(widget);
    if (dialog && dialog->objectName() == QLatin1String(objectName) &&
        dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

// Runs `step` from the event loop of the dialog that is about to run, again
// and again until it returns true; a dialog that never does what the test
// waits for is closed after the bound, so that a failing test cannot hang.
class DialogDriver {
 public:
  // Must be called before the call that opens the dialog, because that call blocks the test body
  // until the dialog is answered; the timer then fires from the event loop running inside it. A
  // step may capture the test's locals by reference for the same reason.
  void whileShown(std::function<bool()> step, int bound = 500) {
    attempts_ = 0;
    step_ = std::move(step);
    bound_ = bound;
    timer_.setInterval(5);
    // One driver serves several dialogs in a test. Without this, each reuse would add another
    // connection and `tick` would run more than once per timeout.
    QObject::disconnect(&timer_, nullptr, nullptr, nullptr);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start();
  }

 private:
  void tick() {
    // A step returns true only after it has answered the dialog, so nothing is left to poll for.
    if (step_()) {
      timer_.stop();
      return;
    }
    // With the default bound of 500, the 501st unsuccessful step gives up, about 2.5 seconds at 5
    // ms a tick.
    if (++attempts_ > bound_) {
      timer_.stop();
      ADD_FAILURE() << "the dialog did not do what the test waited for";
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      // The message box is not modal, so `activeModalWidget` does not find it; it has to be looked
      // up among the top-level widgets.
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) box->done(0);
      }
    }
  }

  QTimer timer_;
  std::function<bool()> step_;
  int attempts_ = 0;
  int bound_ = 0;
};

// Looks at everything recorded since `seen` was last cleared, so the answer means something only
// if earlier paints were dropped first, as `SetUp` does.
bool sawPaint(HWND hwnd) {
  for (const SeenMessage& m : QtHostTest::seen) {
    if (m.hwnd == hwnd && m.message == WM_PAINT) return true;
  }
  return false;
}

class Dialogs : public QtHostTest {
 protected:
  void SetUp() override {
    QtHostTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
    // Kept before the switch so that `TearDown` can go back.
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    main_ = makeWindow();
    drain();
    // Cleared after draining, so that paints from creating the window do not count as paints made
    // while a dialog runs.
    seen.clear();
  }
  void TearDown() override {
    // Leaves the temporary directory before `dir_` is destroyed and removes it; some systems
    // refuse to delete a current directory.
    QDir::setCurrent(previousDir_);
    QtHostTest::TearDown();
  }
  // The open-file dialog as the viewer sets it up.
  BOOL openFile(std::string& path) {
    char buffer[254] = {};
    OPENFILENAME ofn{};
    ofn.lStructSize = 72;
    ofn.hwndOwner = main_;
    // Pairs of description and pattern, each ended by a NUL; the literal's own closing NUL ends
    // the list.
    ofn.lpstrFilter = "*.yox\0*.yox\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = sizeof buffer;
    ofn.lpstrInitialDir = "";
    ofn.lpstrTitle = "Open...";
    const BOOL result = GetOpenFileName(&ofn);
    // Copied whatever the result, so that a test can also check what a cancelled or refused dialog
    // left in the buffer.
    path = buffer;
    return result;
  }
  QString inDir(const QString& name) const { return QDir(dir_.path()).filePath(name); }

  void whileShown(std::function<bool()> step) { driver_.whileShown(std::move(step)); }

  QTemporaryDir dir_;
  QString previousDir_;
  HWND main_{};
  DialogDriver driver_;
};

TEST_F(Dialogs, OpenDialogIsQtsOwnWithTitleFilterAndCurrentDirectory) {
  whileShown([this] {
    QFileDialog* dialog = findShown<QFileDialog>("yoxFileChooser");
    if (!dialog) return false;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open..."));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("*.yox")});
    // Canonical paths on both sides, since the temporary directory may be reached through a
    // symbolic link.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(),
              QDir(dir_.path()).canonicalPath());
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), &widgetOf(main_));
    // A name typed for a file that does not exist is taken.
    dialog->selectFile(QStringLiteral("not-there.yox"));
    // `accept` is protected in `QFileDialog` but public in `QDialog`. The cast only gets past the
    // access check; the call is virtual and still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
    return true;
  });
  std::string path;
  EXPECT_NE(openFile(path), 0);
  EXPECT_EQ(QString::fromStdString(path), inDir(QStringLiteral("not-there.yox")));
}

// At its default size the dialog shows the size, type and date of a file
// whole, beside its name, with nothing beyond the list's right edge.
TEST_F(Dialogs, OpenDialogShowsEveryColumnWholeAtItsDefaultSize) {
  QFile file(inDir(QStringLiteral("a document with a long name.yox")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(123456, 'x'));
  file.close();
  whileShown([] {
    QFileDialog* dialog = findShown<QFileDialog>("yoxFileChooser");
    if (!dialog) return false;
    QTreeView* view = nullptr;
    for (QTreeView* v : dialog->findChildren<QTreeView*>()) {
      // The dialog can hold other tree views; the file list is the visible one with four columns.
      if (v->isVisible() && v->header()->count() == 4) view = v;
    }
    // The file model fills in the background, so an empty list means that it is not ready yet, and
    // the step is tried again.
    if (!view || view->model()->rowCount(view->rootIndex()) == 0) return false;
    QApplication::processEvents();
    QHeaderView* header = view->header();
    const QAbstractItemModel* model = view->model();
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
      SCOPED_TRACE(column);
      const int width = header->sectionSize(column);
      total += width;
      // The name may be shortened, so it counts towards the total but only has to keep the minimum
      // width checked below.
      if (column == 0) continue;
      EXPECT_GE(width, header->sectionSizeHint(column)) << "the heading is cut";
      for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, column, view->rootIndex());
        EXPECT_GE(width, view->sizeHintForIndex(index).width())
            << index.data().toString().toStdString() << " is cut";
      }
    }
    EXPECT_GE(header->sectionSize(0), 100) << "the name keeps a useful width";
    EXPECT_LE(total, view->viewport()->width());
    dialog->reject();
    return true;
  });
  std::string path;
  EXPECT_EQ(openFile(path), 0);
}

TEST_F(Dialogs, CancelAndPathsTooLongForTheBufferYieldNothing) {
  // An empty name cancels. With its NUL the path must fit 254 bytes: 253 characters do,
  // 254 do not.
  const int room = 253 - static_cast<int>(inDir(QString()).size() + 1);
  ASSERT_GT(room, 10);
  const std::pair<QString, bool> cases[] = {
      {QString(), false},
      {QString(room, QLatin1Char('a')), true},
      {QString(room + 1, QLatin1Char('a')), false},
  };
  for (const auto& [name, accepted] : cases) {
    whileShown([name] {
      QFileDialog* dialog = findShown<QFileDialog>("yoxFileChooser");
      if (!dialog) return false;
      if (name.isEmpty()) {
        dialog->reject();
      } else {
        dialog->selectFile(name);
        static_cast<QDialog*>(dialog)->accept();
      }
      return true;
    });
    // A marker that cannot be mistaken for a result: on failure the test expects an empty path,
    // not this text.
    std::string path = "unchanged";
    const BOOL result = openFile(path);
    EXPECT_EQ(result != 0, accepted) << name.size();
    if (accepted) {
      EXPECT_EQ(path.size(), 253u);
    } else {
      EXPECT_EQ(path, "") << name.size();
    }
  }
}

TEST_F(Dialogs, MainWindowIsRepaintedWhileTheOpenDialogRuns) {
  HostWindowWidget& mainWidget = widgetOf(main_);
  bool resized = false;
  whileShown([&] {
    QFileDialog* dialog = findShown<QFileDialog>("yoxFileChooser");
    if (!dialog) return false;
    // The first tick only resizes and returns false, so that the dialog's event loop gets to
    // deliver the paint. Later ticks look for it, and the dialog is dismissed only once it has
    // come.
    if (!resized) {
      mainWidget.resize(mainWidget.width() + 40, mainWidget.height());
      resized = true;
      return false;
    }
    if (!sawPaint(main_)) return false;
    dialog->reject();
    return true;
  });
  std::string path;
  EXPECT_EQ(openFile(path), 0);
  EXPECT_TRUE(sawPaint(main_));
}

TEST_F(Dialogs, MessageBoxIsAStopBoxWithOneOkThatLeavesTheMainWindowWorking) {
  // Stands in for a scrolling application: each WM_VSCROLL moves the position by 10 and asks for a
  // repaint.
  handler = [](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_VSCROLL) return std::nullopt;
    SetScrollPos(h, SB_VERT, static_cast<INT>(GetScrollPos(h, SB_VERT) + 10), TRUE);
    InvalidateRect(h, nullptr, TRUE);
    return -1;
  };
  bool scrolled = false;
  whileShown([&] {
    QMessageBox* box = findShown<QMessageBox>("yoxMessageBox");
    if (!box) return false;
    // The box is checked and the page step sent once; the following ticks only wait for the paint.
    if (!scrolled) {
      EXPECT_EQ(box->icon(), QMessageBox::Critical);
      EXPECT_EQ(box->text(), QStringLiteral("yoxview Runtime Error -002"));
      EXPECT_EQ(box->windowTitle(), QStringLiteral("Error"));
      EXPECT_EQ(box->buttons().size(), 1);
      EXPECT_NE(box->button(QMessageBox::Ok), nullptr);
      // The box holds up no other window.
      EXPECT_FALSE(box->isModal());
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
      widgetOf(main_).scrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
      scrolled = true;
      return false;
    }
    if (!sawPaint(main_)) return false;
    box->button(QMessageBox::Ok)->click();
    return true;
  });
  EXPECT_EQ(
      MessageBox(HWND{}, "yoxview Runtime Error -002", nullptr, MB_OK | MB_ICONSTOP),
      IDOK);
  // One step of 10 from the start: the scroll message was handled exactly once.
  EXPECT_EQ(GetScrollPos(main_, SB_VERT), 10);
  EXPECT_TRUE(sawPaint(main_));
}

// Uses no `DialogDriver`: with these options `MessageBox` is expected to return by itself, with
// nobody to press a button.
class ConsoleMessages : public QtHostTest {
 protected:
  QtHostOptions options() const override {
    QtHostOptions o;
    o.offscreen = true;  // automatic: off screen, the text goes to stderr
    return o;
  }
};

TEST_F(ConsoleMessages, OffScreenTheTextGoesToStandardError) {
  ::testing::internal::CaptureStderr();
  MessageBox(HWND{}, "yoxview Runtime Error  077", nullptr, MB_OK | MB_ICONSTOP);
  // The text comes out unaltered, both spaces kept, with a line end added.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "yoxview Runtime Error  077\n");
  EXPECT_EQ(findShown<QMessageBox>("yoxMessageBox"), nullptr);
}

}  // namespace
}  // namespace platform::qt::test
