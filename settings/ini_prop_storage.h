// The settings store: keeps the seven configuration values in its own list (StoredValues) and
// carries them to and from section "ORVA_MELOX" of "ORVA_MELOX.ini" in the working directory.
//
// How a window attaches it (the store knows no toolkit; the window forwards three moments):
//   - at the end of the window's creation, after its own creation event: FormCreated()
//     (runs Restore; its FileOpenError goes to the error dialog like any handler's error);
//   - after the window's own close event, with the same close action: FormClosed(action)
//     (on kFree: Save, then the destruction hook is detached; a FileOpenError stops the close);
//   - just before the window is destroyed: FormDestroying() (Save, only while
//     DestructionHookAttached(); it can throw FileOpenError, so call it before the window's
//     destructor runs, or catch there).
// The window's two handlers go into SetOnRestoreProperties / SetOnSaveProperties; the
// stored_configuration.h helpers do their copying against a ConfigurationTable.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "close_action.h"
#include "settings_file.h"
#include "stored_values.h"

namespace orva {

class TIniPropStorage {
 public:
  using Event = std::function<void(TIniPropStorage& sender)>;

  // Active, on "ORVA_MELOX.ini" / "ORVA_MELOX", with the seven table keys as stored values,
  // all empty, and the destruction hook attached.
  TIniPropStorage();
  TIniPropStorage(const TIniPropStorage&) = delete;
  TIniPropStorage& operator=(const TIniPropStorage&) = delete;

  // The tool's one settings file and section; the file's folder is the current one when the
  // store is made.
  const std::string& IniFileName() const { return ini_file_name_; }
  const std::string& IniSection() const { return ini_section_; }
  // While false, Restore and Save do nothing.
  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }

  TStoredValues& StoredValues() { return stored_values_; }
  const TStoredValues& StoredValues() const { return stored_values_; }

  void SetOnRestoringProperties(Event handler) { on_restoring_ = std::move(handler); }
  void SetOnRestoreProperties(Event handler) { on_restore_ = std::move(handler); }
  void SetOnSavingProperties(Event handler) { on_saving_ = std::move(handler); }
  void SetOnSaveProperties(Event handler) { on_save_ = std::move(handler); }

  // Reads the file once; each stored value takes its entry's value (keeping its own when the
  // entry is missing); then OnRestoreProperties. No file: nothing read, the handler still runs.
  // An existing file that cannot be read throws FileOpenError and the handler does not run.
  void Restore();

  // Reads the file once, then writes each stored value in list order, rewriting the whole file
  // after every write; then OnSaveProperties. The writes and the handler are one unit: an error
  // in them (a file that cannot be written, an error in the handler) ends the unit and is
  // dropped. An existing file that cannot be read throws FileOpenError before anything is written.
  // A file that would end larger than reading accepts is not written at all (also dropped).
  void Save();

  // The window's hooks; see the top of this file.
  void FormCreated();
  void FormClosed(CloseAction action);
  void FormDestroying();
  bool DestructionHookAttached() const { return destruction_hook_attached_; }

 private:
  std::string ini_file_name_ = kSettingsFileName;
  // The file that is read and written: the name's full form, fixed when the store was made, so
  // a later change of the current folder (or its removal) never moves the file. Messages still
  // show the bare name.
  std::string ini_file_path_;
  std::string ini_section_ = kSettingsSection;
  bool active_ = true;
  TStoredValues stored_values_;
  Event on_restoring_;
  Event on_restore_;
  Event on_saving_;
  Event on_save_;
  bool destruction_hook_attached_ = true;
};

}  // namespace orva
