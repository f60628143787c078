#include "platform/qt/file_chooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QStringList>
#include <QTreeView>

#include "platform/qt/windows_1252.h"

namespace platform::qt {

namespace {

// Qt's dialog gives its list columns fixed widths that cut the size, the
// type and the date short at the dialog's default size. Those columns take
// the width of what they show, and the name takes what is left.
void fitColumns(QFileDialog& dialog) {
  for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
    QHeaderView* header = view->header();
    if (header->count() < 2) continue;
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column) {
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
  }
}

}  // namespace

QString nameFilterOf(const std::string& description, const std::string& pattern) {
  QString patterns = QFile::decodeName(QByteArray::fromStdString(pattern));
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  const QString text = decodeWindows1252(description);
  if (text.isEmpty() || text == patterns) return patterns;
  return text + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

std::optional<std::string> runFileChooser(QWidget* owner,
                                          const FileChooserRequest& request) {
  const QString directory =
      request.initialDir.empty()
          ? QDir::currentPath()
          : QFile::decodeName(QByteArray::fromStdString(request.initialDir));
  QFileDialog dialog(owner, decodeWindows1252(request.title), directory);
  dialog.setObjectName(QStringLiteral("yoxFileChooser"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  QStringList filters;
  for (const auto& [description, pattern] : request.filters) {
    filters << nameFilterOf(description, pattern);
  }
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  fitColumns(dialog);

  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
  const QByteArray path = QFile::encodeName(
      QDir::toNativeSeparators(QFileInfo(chosen.first()).absoluteFilePath()));
  // The caller's buffer holds the path and its terminating NUL.
  if (request.maxPath > 0 &&
      static_cast<std::size_t>(path.size()) + 1 > request.maxPath) {
    return std::nullopt;
  }
  return path.toStdString();
}

}  // namespace platform::qt
