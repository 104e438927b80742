#include "form1_logic.h"

#include "configuration_transfer.h"
#include "platform/path_rules.h"
#include "platform/process_names.h"
#include "stored_configuration.h"

namespace orva {
namespace {

// Puts the working directory back when the dialog returns, also when it throws: the settings
// file lies in the directory the program was started in.
class WorkingDirectoryKeeper {
 public:
  WorkingDirectoryKeeper() : folder_(platform::CurrentDirectory()) {}
  WorkingDirectoryKeeper(const WorkingDirectoryKeeper&) = delete;
  WorkingDirectoryKeeper& operator=(const WorkingDirectoryKeeper&) = delete;
  ~WorkingDirectoryKeeper() {
    if (!folder_.empty()) platform::SetCurrentDirectory(folder_);
  }

 private:
  std::string folder_;
};

}  // namespace

Form1Logic::~Form1Logic() {
  try {
    BeforeDestruction();
  } catch (...) {
    // A destructor cannot report; at the program's normal end the application has run the hook
    // already and reported its error.
  }
}

void Form1Logic::CreateIniPropStorage1() {
  IniPropStorage1 = std::make_unique<TIniPropStorage>();
  IniPropStorage1->SetOnRestoreProperties(
      [this](TIniPropStorage& sender) { IniPropStorage1RestoreProperties(sender); });
  IniPropStorage1->SetOnSaveProperties(
      [this](TIniPropStorage& sender) { IniPropStorage1SaveProperties(sender); });
}

void Form1Logic::CreateUniqueInstance1() {
  UniqueInstance1 = std::make_unique<TUniqueInstance>();
  UniqueInstance1->Enabled = true;
}

bool Form1Logic::ExecuteOpenDialog() {
  WorkingDirectoryKeeper keeper;
  if (!open_dialog_.initial_dir.empty()) platform::SetCurrentDirectory(open_dialog_.initial_dir);
  return RunOpenDialog();
}

void Form1Logic::Button1Click() {
  open_dialog_.initial_dir = path_rules::FolderWithSeparator(platform::ExecutableFileName());
  if (!ExecuteOpenDialog()) return;
  // Read aside first: a value the settings file could not keep is refused before the grid
  // changes, since closing would then save a file that the next start refuses to read.
  ConfigurationTable read;
  if (!ReadConfiguration(open_dialog_.file_name, read)) return;
  CheckStorableValues(read);
  for (int row = kFirstRow; row <= kLastRow; ++row) grid_.SetValue(row, read.Value(row));
}

void Form1Logic::Button2Click() {
  open_dialog_.initial_dir = path_rules::FolderWithSeparator(platform::ExecutableFileName());
  if (!ExecuteOpenDialog()) return;
  WriteConfiguration(open_dialog_.file_name, grid_);
}

void Form1Logic::Button3Click() { CloseWindow(); }

void Form1Logic::FormClose(CloseAction& /*close_action*/) {
  if (IniPropStorage1) IniPropStorage1->Save();
}

void Form1Logic::IniPropStorage1RestoreProperties(TIniPropStorage& sender) {
  CopyStoredValuesToTable(sender.StoredValues(), grid_);
}

void Form1Logic::IniPropStorage1SaveProperties(TIniPropStorage& sender) {
  CopyTableToStoredValues(grid_, sender.StoredValues());
}

bool Form1Logic::Loaded() {
  if (!UniqueInstance1) return true;
  try {
    return UniqueInstance1->Loaded();
  } catch (...) {
    // The window's creation fails here, before the store restored anything: destroying the
    // window must not save those empty values over the settings file.
    destruction_hook_done_ = true;
    throw;
  }
}

void Form1Logic::AfterConstruction() {
  if (IniPropStorage1) IniPropStorage1->FormCreated();
}

void Form1Logic::CloseRequested() {
  // No close-query handler vetoes, and the close event leaves the action as it is: the main
  // window is closed to be freed, which ends the program.
  CloseAction close_action = CloseAction::kFree;
  FormClose(close_action);
  if (IniPropStorage1) IniPropStorage1->FormClosed(close_action);
  TerminateApplication();
}

void Form1Logic::BeforeDestruction() {
  if (destruction_hook_done_) return;
  destruction_hook_done_ = true;
  if (IniPropStorage1) IniPropStorage1->FormDestroying();
}

}  // namespace orva
