#include "platform/qt/accessible_menu_command.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "platform/qt/host_window.h"

namespace platform::qt {

namespace {

// The menu of the host's that shows the action, if there is one.
QMenu* hostMenuOf(QAction* action) {
  for (QObject* shown : action->associatedObjects()) {
    auto* menu = qobject_cast<QMenu*>(shown);
    if (!menu) continue;
    // A pop-up is a window of its own; its parents lead to the host's.
    for (QWidget* up = menu->parentWidget(); up; up = up->parentWidget()) {
      if (dynamic_cast<HostWindowWidget*>(up)) return menu;
    }
  }
  return nullptr;
}

// The text without its mnemonic marks: "&&" stands for "&".
QString withoutMnemonics(const QString& text) {
  QString plain;
  plain.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    plain.append(text[i]);
  }
  return plain;
}

class AccessibleMenuCommand final : public QAccessibleInterface,
                                    public QAccessibleActionInterface {
 public:
  AccessibleMenuCommand(QAction* action, QMenu* menu) : action_(action), menu_(menu) {}

  bool isValid() const override { return action_ && menu_; }
  QObject* object() const override { return action_; }
  QWindow* window() const override {
    return menu_ ? menu_->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    (void)x, (void)y;
    return nullptr;
  }
  QAccessibleInterface* parent() const override {
    return menu_ ? QAccessible::queryAccessibleInterface(menu_) : nullptr;
  }
  QAccessibleInterface* child(int index) const override {
    (void)index;
    return nullptr;
  }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface* child) const override {
    (void)child;
    return -1;
  }

  QString text(QAccessible::Text t) const override {
    if (!action_) return {};
    const QString all = action_->text();
    const qsizetype tab = all.indexOf(u'\t');
    switch (t) {
      case QAccessible::Name:
        return withoutMnemonics(all.left(tab));
      case QAccessible::Accelerator:
        return all.mid(tab + 1);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text t, const QString& text) override { (void)t, (void)text; }
  QRect rect() const override {
    if (!isValid() || !menu_->isVisible()) return {};
    const QRect inMenu = menu_->actionGeometry(action_);
    return QRect(menu_->mapToGlobal(inMenu.topLeft()), inMenu.size());
  }
  QAccessible::Role role() const override { return QAccessible::MenuItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.focusable = true;
    s.disabled = !action_->isEnabled();
    s.invisible = !menu_->isVisible() || !action_->isVisible();
    s.focused = menu_->isVisible() && menu_->activeAction() == action_;
    s.hotTracked = s.focused;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface)
      return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // QAccessibleActionInterface
  QStringList actionNames() const override {
    if (!isValid() || !action_->isEnabled()) return {};
    return {pressAction()};
  }
  void doAction(const QString& actionName) override {
    if (!isValid() || !action_->isEnabled() || actionName != pressAction()) return;
    // As a click does: the menu closes and the command goes to the window.
    menu_->hide();
    action_->trigger();
  }
  QStringList keyBindingsForAction(const QString& actionName) const override {
    if (actionName != pressAction()) return {};
    return {text(QAccessible::Accelerator)};
  }

 private:
  QPointer<QAction> action_;
  QPointer<QMenu> menu_;
};

}  // namespace

QAccessibleInterface* accessibleMenuCommand(const QString& className, QObject* object) {
  (void)className;
  auto* action = qobject_cast<QAction*>(object);
  if (!action || !action->text().contains(u'\t') || action->menu()) return nullptr;
  QMenu* menu = hostMenuOf(action);
  if (!menu) return nullptr;
  return new AccessibleMenuCommand(action, menu);
}

}  // namespace platform::qt
