#include "platform/qt/accessible_page.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFileInfo>
#include <QWidget>
#include <mutex>

#include "platform/qt/accessible_menu_command.h"
#include "platform/qt/host_window.h"
#include "platform/types.h"

namespace platform::qt {

namespace {

// The page of one client area: a document a reader can walk character by
// character and line by line, with a caret and a selection it may place,
// but not edit.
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
    s.selectableText = true;
    return s;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return documentTitle(area_->window().documentName());
    return QAccessibleWidget::text(t);
  }

  // QAccessibleTextInterface. The page holds one selection at most; adding
  // one replaces it.
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    const auto selected = page().selection();
    if (selectionIndex != 0 || !selected) {
      *startOffset = -1;
      *endOffset = -1;
      return;
    }
    *startOffset = selected->first;
    *endOffset = selected->second;
  }
  int selectionCount() const override { return page().selection() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex != 0 || !page().selection()) return;
    page().clearSelection();
    selectionChanged();
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex != 0 || !page().select(startOffset, endOffset)) return;
    selectionChanged();
  }
  int cursorPosition() const override { return page().caret(); }
  void setCursorPosition(int position) override {
    const bool selected = page().selection().has_value();
    if (!page().setCaret(position)) return;
    page().clearSelection();
    if (selected) selectionChanged();
    QAccessibleTextCursorEvent moved(area_, position);
    QAccessible::updateAccessibility(&moved);
  }

  QString text(int startOffset, int endOffset) const override {
    const QString& all = page().text();
    // An end of -1 means the end of the text, as AT-SPI asks for it.
    if (endOffset < 0 || endOffset > all.size()) endOffset = static_cast<int>(all.size());
    if (startOffset < 0) startOffset = 0;
    if (startOffset >= endOffset) return {};
    return all.mid(startOffset, endOffset - startOffset);
  }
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
    const PageText::LookRange range = page().lookAt(offset);
    if (!range.look) {
      *startOffset = offset;
      *endOffset = offset;
      return {};
    }
    *startOffset = range.start;
    *endOffset = range.end;
    return textAttributes(*range.look);
  }

 private:
  PageText& page() const { return area_->window().surface().text(); }
  void selectionChanged() {
    const auto selected = page().selection();
    QAccessibleTextSelectionEvent changed(area_, selected ? selected->first : -1,
                                          selected ? selected->second : -1);
    changed.setCursorPosition(page().caret());
    QAccessible::updateAccessibility(&changed);
  }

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

void notifyPageChanged(ClientArea* clientArea, PageText::Change change,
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
  if (change != PageText::Change::TEXT) return;
  // The insertion leaves the caret after the new text, as typing does, and
  // that move is told; the page then puts the caret where the reader should
  // read (PageText::present), which a reader learns when it asks for the
  // caret, as Orca does at once to read the line there. Only one move is
  // told because Orca (43) skips a caret move when a newer one of the same
  // object is waiting, and a move to the offset that it presented last: a
  // new page's caret is most often at 0, as the one before it was.
  PageText& page = clientArea->window().surface().text();
  const int caret = page.caret();
  const int told = page.movedCaret();
  if (told < 0) return;
  // The bridge tells the caret that the page has when it sends the event.
  page.setCaret(told);
  QAccessibleTextCursorEvent moved(clientArea, told);
  QAccessible::updateAccessibility(&moved);
  page.setCaret(caret);
}

void notifyDocumentNamed(ClientArea* clientArea) {
  if (!readersListening()) return;
  QAccessibleEvent named(clientArea, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&named);
}

QString documentTitle(const QString& path) {
  if (path.isEmpty()) return QStringLiteral("no document");
  return QFileInfo(path).fileName();
}

QString textAttributes(const RunLook& look) {
  auto rgb = [](COLORREF color) {
    return QStringLiteral("rgb(%1,%2,%3)")
        .arg(win16::GetRValue(color))
        .arg(win16::GetGValue(color))
        .arg(win16::GetBValue(color));
  };
  QString out;
  if (!look.family.empty()) {
    // The bridges split the list at these two.
    QString family = QString::fromUtf16(look.family.data(),
                                        static_cast<qsizetype>(look.family.size()));
    family.replace(u';', u' ').replace(u':', u' ');
    out += QStringLiteral("font-family:%1;").arg(family);
  }
  // Points at the 96 pixels per inch that pages are laid out in.
  if (look.pixelSize > 0)
    out += QStringLiteral("font-size:%1pt;").arg(look.pixelSize * 72.0 / 96.0);
  // A weight of 0 ("don't care") is drawn normal.
  out += QStringLiteral("font-weight:%1;").arg(look.weight > 0 ? look.weight : 400);
  out += look.italic ? QStringLiteral("font-style:italic;")
                     : QStringLiteral("font-style:normal;");
  out += look.underline ? QStringLiteral("text-underline-type:single;")
                        : QStringLiteral("text-underline-type:none;");
  out += look.strikeOut ? QStringLiteral("text-line-through-type:single;")
                        : QStringLiteral("text-line-through-type:none;");
  out += QStringLiteral("color:%1;").arg(rgb(look.textColor));
  if (look.backColor)
    out += QStringLiteral("background-color:%1;").arg(rgb(*look.backColor));
  return out;
}

}  // namespace platform::qt
