// orva-transfer write --from PROJECT TARGET...: the seven values of PROJECT into every demo.
#include <exception>
#include <optional>
#include <string>

#include "commands.h"
#include "configuration_places.h"
#include "configuration_table.h"
#include "configuration_transfer.h"
#include "errors.h"
#include "exit_codes.h"
#include "messages.h"
#include "missing_places.h"
#include "printed_name.h"
#include "settings_file.h"
#include "stored_configuration.h"
#include "writable_values.h"
#include "write_batch.h"
#include "write_call.h"

namespace orva::cli {
namespace {

// Fills `table` from `source` and gives which places it holds, or throws why it cannot: a load
// error, or a file that holds nothing to take.
HeldPlaces TakeSourceTable(const TableSource& source, ConfigurationTable& table) {
  switch (source.kind) {
    case TableSource::Kind::kProjectFile: {
      const std::optional<HeldPlaces> held = ReadSourceConfiguration(source.file_name, table);
      if (!held) throw Error("not an existing file");
      return *held;
    }
    case TableSource::Kind::kSettingsFile:
      // Likewise a file with none of the stored values is not the window's settings file. Its
      // values have no places: an entry it lacks is the window's own empty value.
      if (!TakeStoredConfiguration(ReadExistingSettingsFile(source.file_name), table)) {
        throw Error("holds no stored values");
      }
      return HeldPlaces::All();
  }
  return {};
}

}  // namespace

int WriteCommand(const Arguments& args, TextStream& out, TextStream& err) {
  WriteCall call;
  if (ParseWriteCall(args, call) == Parsed::kHelp) {
    out << WriteUsage();
    return kExitSuccess;
  }

  BackupPolicy backups = TakeBackupPolicy(call);

  // Whatever stops the source is said once under its name, before any target is touched: that
  // it cannot be read, holds nothing to take, or holds a value no demo could hold.
  ConfigurationTable table;
  HeldPlaces held;
  try {
    held = TakeSourceTable(call.source, table);
    CheckWritableValues(table);
  } catch (const std::exception& error) {
    Say(err, "source " + PrintedName(call.source.file_name) + ": " + PrintedMessage(error.what()));
    return call.check ? kExitNotChecked : kExitFailure;
  }
  // As the window does, a key whose place the source lacks is written empty; a script is told.
  if (const std::string note = NoPlaceNote(held, call.dry_run ? "would be written" : "are written");
      !note.empty()) {
    Say(err, "warning: source " + PrintedName(call.source.file_name) + ' ' + note);
  }

  return RunBatch(call, table, backups, out, err);
}

}  // namespace orva::cli
