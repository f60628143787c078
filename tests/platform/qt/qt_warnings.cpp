#include "qt_warnings.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdlib>

namespace platform::qt::test {

namespace {

constexpr std::array<const char*, 2> ALLOWED_WARNINGS = {
    // The offscreen platform has no window manager to pass size limits to
    // or to raise a window.
    "This plugin does not support propagateSizeHints()",
    "This plugin does not support raise()",
};

void failOnWarnings(QtMsgType type, const QMessageLogContext& context,
                    const QString& text) {
  (void)context;
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  for (const char* allowed : ALLOWED_WARNINGS) {
    if (text.contains(QLatin1String(allowed))) return;
  }
  ADD_FAILURE() << "Qt reported: " << text.toStdString();
  if (type == QtFatalMsg) std::abort();
}

}  // namespace

void failOnQtWarnings() { qInstallMessageHandler(failOnWarnings); }

}  // namespace platform::qt::test
