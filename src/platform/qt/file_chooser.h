// The open-file dialog: Qt's own dialog, so that it looks and behaves the
// same on every desktop and in tests.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "platform/host.h"

class QWidget;

namespace platform::qt {

// A filter of the platform (a description and a pattern list separated by
// ";") as Qt writes it.
QString nameFilterOf(const std::string& description, const std::string& pattern);

// Runs the dialog modal to `owner` (or to the application without one).
// Names of files that do not exist may be typed. The full path, or
// nothing on Cancel and when the path does not fit `request.maxPath`.
std::optional<std::string> runFileChooser(QWidget* owner,
                                          const FileChooserRequest& request);

}  // namespace platform::qt
