// The test program's entry: the tests run under Qt's offscreen platform,
// with one application object for all of them, and a warning from Qt fails
// the test during which it came.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <cstdlib>

namespace {

// Messages of Qt that say nothing about the host.
constexpr std::array<const char*, 2> kAllowedWarnings = {
    // The offscreen platform has no window manager to pass size limits to
    // or to raise a window.
    "This plugin does not support propagateSizeHints()",
    "This plugin does not support raise()",
};

void failOnWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  (void)context;
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  for (const char* allowed : kAllowedWarnings) {
    if (text.contains(QLatin1String(allowed))) return;
  }
  ADD_FAILURE() << "Qt reported: " << text.toStdString();
  if (type == QtFatalMsg) std::abort();
}

}  // namespace

// Leaks that Qt's and fontconfig's caches show at the end of the process are
// not the host's; the test list is also read at build time, without options.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A runtime directory of the tests' own, where none is set.
  QTemporaryDir runtimeDir;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid()) {
    QFile::setPermissions(runtimeDir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
  }
  ::testing::InitGoogleTest(&argc, argv);
  qInstallMessageHandler(failOnWarnings);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
