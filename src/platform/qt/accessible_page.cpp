#include "platform/qt/accessible_page.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QWidget>
#include <mutex>

#include "platform/qt/accessible_menu_command.h"
#include "platform/qt/host_window.h"

namespace platform::qt {

namespace {

// The page of one client area: a document a reader can walk character by
// character and line by line, but not edit or select in.
class AccessiblePage final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit AccessiblePage(ClientArea* area)
      : QAccessibleWidget(area, QAccessible::Document), area_(area) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = false;
    return s;
  }

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    (void)selectionIndex;
    *startOffset = 0;
    *endOffset = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int startOffset, int endOffset) override {
    (void)startOffset, (void)endOffset;
  }
  void removeSelection(int selectionIndex) override { (void)selectionIndex; }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    (void)selectionIndex, (void)startOffset, (void)endOffset;
  }
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int position) override { (void)position; }

  QString text(int startOffset, int endOffset) const override {
    const QString& all = page().text();
    // An end of -1 means the end of the text, as AT-SPI asks for it.
    if (endOffset < 0 || endOffset > all.size()) endOffset = static_cast<int>(all.size());
    if (startOffset < 0) startOffset = 0;
    if (startOffset >= endOffset) return {};
    return all.mid(startOffset, endOffset - startOffset);
  }
  QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
  int characterCount() const override { return static_cast<int>(page().text().size()); }
  QRect characterRect(int offset) const override {
    const QRect box = page().characterRect(offset);
    if (box.isNull()) return {};
    return QRect(area_->mapToGlobal(box.topLeft()), box.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return page().offsetAt(area_->mapFromGlobal(point));
  }
  void scrollToSubstring(int startIndex, int endIndex) override {
    // Scrolling is the document's own business, through its keys and bar.
    (void)startIndex, (void)endIndex;
  }
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = offset;
    *endOffset = offset;
    return {};
  }

 private:
  const PageText& page() const { return area_->window().surface().text(); }

  ClientArea* area_;
};

// Qt says when a reader starts or stops listening, which may be long after
// the windows were made: from then on their paints gather their text (or
// stop), and each is painted again so that its page is there to be read.
class ReadersObserver final : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override {
    listening = active;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* window = dynamic_cast<HostWindowWidget*>(widget))
        window->setPageTextWanted(active);
    }
  }
  bool listening = false;
};

ReadersObserver& readersObserver() {
  static ReadersObserver observer;
  return observer;
}

QAccessibleInterface* pageFactory(const QString& className, QObject* object) {
  (void)className;
  if (auto* area = dynamic_cast<ClientArea*>(object)) return new AccessiblePage(area);
  // A plain top-level widget would be told as a filler; the host's windows
  // are the program's frames.
  if (auto* window = dynamic_cast<HostWindowWidget*>(object))
    return new QAccessibleWidget(window, QAccessible::Window);
  return nullptr;
}

}  // namespace

void installPageAccessibility() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    QAccessible::installFactory(&pageFactory);
    QAccessible::installFactory(&accessibleMenuCommand);
    readersObserver().listening = QAccessible::isActive();
    QAccessible::installActivationObserver(&readersObserver());
  });
}

bool readersListening() { return readersObserver().listening; }

void notifyPageChanged(QWidget* clientArea, PageText::Change change,
                       const QString& oldText, const QString& newText) {
  if (change == PageText::Change::NONE || !readersListening()) return;
  if (change == PageText::Change::TEXT) {
    // AT-SPI knows a change of text only as a deletion and an insertion:
    // the whole old text goes, the whole new one comes.
    if (!oldText.isEmpty()) {
      QAccessibleTextRemoveEvent removed(clientArea, 0, oldText);
      QAccessible::updateAccessibility(&removed);
    }
    if (!newText.isEmpty()) {
      QAccessibleTextInsertEvent inserted(clientArea, 0, newText);
      QAccessible::updateAccessibility(&inserted);
    }
  }
  QAccessibleEvent visible(clientArea, QAccessible::VisibleDataChanged);
  QAccessible::updateAccessibility(&visible);
}

}  // namespace platform::qt
