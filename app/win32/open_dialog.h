// TOpenDialog: the system's open-file dialog (GetOpenFileNameW) built from OpenDialogSettings;
// the chosen full path goes back into the settings' file_name.
#pragma once

#include "platform/windows_api.h"

#include <string>

#include "open_dialog_settings.h"

namespace orva {

class TOpenDialog {
 public:
  TOpenDialog(OpenDialogSettings& settings, HWND owner) : settings_(settings), owner_(owner) {}

  // Shows the dialog modally; on confirmation file_name becomes the chosen full path. True if
  // confirmed.
  bool Execute();

  // The filter in the dialog's form: display name and pattern pairs, each ended by a NUL, the
  // whole list ended by one more.
  static std::wstring FilterList(const std::string& filter);

 private:
  OpenDialogSettings& settings_;
  HWND owner_;
};

}  // namespace orva
