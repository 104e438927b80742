// TOpenDialog: the Qt face of the file-open dialog settings. Each run builds a QFileDialog from
// OpenDialogSettings, runs it through the chooser and writes the chosen full path back.
#pragma once

#include <QFileDialog>
#include <QString>
#include <functional>
#include <optional>

#include "open_dialog_settings.h"

namespace orva {

class TOpenDialog {
 public:
  // Runs the prepared dialog and gives the chosen full path, or nothing when cancelled. The
  // default runs it modally; tests put their own chooser here instead.
  using Chooser = std::function<std::optional<QString>(QFileDialog& dialog)>;

  TOpenDialog(OpenDialogSettings& settings, QWidget* parent);

  void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }

  // Shows the dialog; on confirmation file_name becomes the chosen full path. True if confirmed.
  bool Execute();

  // Prepares `dialog` from the settings (title, filter, selected type, options, initial folder
  // and the proposed name).
  static void Prepare(const OpenDialogSettings& settings, QFileDialog& dialog);

 private:
  OpenDialogSettings& settings_;
  QWidget* parent_;
  Chooser chooser_;
};

}  // namespace orva
