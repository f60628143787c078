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
  // Qt's file dialog keeps its history and its columns in the user's
  // settings: the tests keep theirs apart, so that no run depends on an
  // earlier one or changes the user's.
  QTemporaryDir configDir;
  if (configDir.isValid())
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir.path()));
  ::testing::InitGoogleTest(&argc, argv);
  platform::qt::test::failOnQtWarnings();
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
