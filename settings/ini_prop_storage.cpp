#include "ini_prop_storage.h"

#include <exception>

#include "configuration_table.h"
#include "platform/process_names.h"
#include "settings_file.h"
#include "stored_text.h"

namespace orva {

TIniPropStorage::TIniPropStorage() : ini_file_path_(platform::FullFileName(ini_file_name_)) {
  for (std::string_view key : kConfigurationKeys) stored_values_.Add(key);
}

void TIniPropStorage::Restore() {
  if (!active_) return;
  const IniFile model = ReadSettingsFile(ini_file_path_, ini_file_name_);
  if (on_restoring_) on_restoring_(*this);
  for (std::size_t i = 0; i < stored_values_.Count(); ++i) {
    TStoredValue& stored = stored_values_[i];
    if (auto text = model.FindValue(ini_section_, stored.Name())) {
      stored.SetValue(DecodeStoredText(*text));
    }
  }
  if (on_restore_) on_restore_(*this);
}

void TIniPropStorage::Save() {
  if (!active_) return;
  // Another user's file in a shared start folder is read only to be refused at the first write.
  IniFile model = ReadSettingsFile(ini_file_path_, ini_file_name_, SettingsRead::kRewrite);
  if (on_saving_) on_saving_(*this);
  try {
    // A save that would end past what reading accepts writes nothing at all, rather than stop
    // halfway with some values new and some old.
    IniFile saved = model;
    for (std::size_t i = 0; i < stored_values_.Count(); ++i) {
      saved.WriteString(ini_section_, stored_values_[i].Name(),
                        EncodeStoredText(stored_values_[i].Value()));
    }
    CheckSettingsFileSize(saved, ini_file_name_);
    for (std::size_t i = 0; i < stored_values_.Count(); ++i) {
      const TStoredValue& stored = stored_values_[i];
      model.WriteString(ini_section_, stored.Name(), EncodeStoredText(stored.Value()));
      // Each value reaches the disk on its own, the file replaced whole every time.
      WriteSettingsFile(ini_file_path_, model, ini_file_name_);
    }
    if (on_save_) on_save_(*this);
  } catch (const std::exception&) {
    // A settings file that cannot be written must not stop the window from closing, and the
    // user is not told: the store drops the error with the rest of the unit.
  }
}

void TIniPropStorage::FormCreated() { Restore(); }

void TIniPropStorage::FormClosed(CloseAction action) {
  if (action != CloseAction::kFree) return;
  Save();
  destruction_hook_attached_ = false;
}

void TIniPropStorage::FormDestroying() {
  if (!destruction_hook_attached_) return;
  destruction_hook_attached_ = false;
  Save();
}

}  // namespace orva
