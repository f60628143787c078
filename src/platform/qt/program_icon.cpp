#include "platform/qt/program_icon.h"

#include <QtGlobal>

// A resource compiled into a static library is registered only when the
// program asks for it by name, from the global namespace.
static void registerIconResource() { Q_INIT_RESOURCE(yoxview_icon); }

namespace platform::qt {

QIcon programIcon() {
  static const bool registered = (registerIconResource(), true);
  (void)registered;
  return QIcon(QStringLiteral(":/yoxview/yoxview-32.xpm"));
}

}  // namespace platform::qt
