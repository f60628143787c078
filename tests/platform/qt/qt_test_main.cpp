// The test program's entry: the tests run under Qt's offscreen platform,
// with one application object for all of them, and a warning from Qt fails
// the test during which it came.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "qt_warnings.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A runtime directory of the tests' own, where none is set.
  QTemporaryDir runtimeDir;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid()) {
    QFile::setPermissions(runtimeDir.path(), QFileDevice::ReadOwner |
                                                 QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
  }
  ::testing::InitGoogleTest(&argc, argv);
  platform::qt::test::failOnQtWarnings();
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
