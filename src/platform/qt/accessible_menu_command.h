// How a screen reader hears the host's menu commands whose text carries a
// key hint after a tab ("E&xit\tAlt+F4"): named by the text before the tab,
// with the hint as the item's shortcut, as it hears menu items elsewhere.
// The item itself keeps the tab, which the menu shows as its key column, and
// no key is bound to it.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace platform::qt {

// Qt's accessibility factory for such commands; nothing for other objects.
QAccessibleInterface* accessibleMenuCommand(const QString& className, QObject* object);

}  // namespace platform::qt
