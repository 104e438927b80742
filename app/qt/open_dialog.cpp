#include "open_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QStringList>

namespace orva {
namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<QString> RunModally(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

}  // namespace

TOpenDialog::TOpenDialog(OpenDialogSettings& settings, QWidget* parent)
    : settings_(settings), parent_(parent), chooser_(RunModally) {}

void TOpenDialog::Prepare(const OpenDialogSettings& settings, QFileDialog& dialog) {
  dialog.setWindowTitle(FromUtf8(settings.title));
  // Qt's own dialog, the same on every desktop (and one that can be inspected).
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The file need not exist: the handlers check that themselves.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setViewMode(settings.view_detail ? QFileDialog::Detail : QFileDialog::List);
  dialog.setSizeGripEnabled(settings.enable_sizing);
  dialog.setDefaultSuffix(FromUtf8(settings.default_ext));

  QStringList filters;
  for (const auto& [name, pattern] : FilterPairs(settings.filter)) {
    QString patterns = FromUtf8(pattern);
    patterns.replace(';', ' ');
    filters << FromUtf8(name) + " (" + patterns + ")";
  }
  dialog.setNameFilters(filters);
  if (settings.filter_index >= 1 && settings.filter_index <= filters.size()) {
    dialog.selectNameFilter(filters[settings.filter_index - 1]);
  }

  if (!settings.initial_dir.empty()) dialog.setDirectory(FromUtf8(settings.initial_dir));
  // The proposed name goes into the name field as it is, a full path included, so the dialog
  // still opens in the initial folder (selectFile would move to the file's own folder).
  const QString file_name = FromUtf8(settings.file_name);
  if (auto* name_field = dialog.findChild<QLineEdit*>("fileNameEdit")) {
    name_field->setText(file_name);
  } else {
    dialog.selectFile(file_name);
  }
}

bool TOpenDialog::Execute() {
  QFileDialog dialog(parent_);
  Prepare(settings_, dialog);
  const std::optional<QString> chosen = chooser_(dialog);
  if (!chosen) return false;
  const QByteArray path = chosen->toUtf8();
  settings_.file_name.assign(path.constData(), static_cast<std::size_t>(path.size()));
  return true;
}

}  // namespace orva
