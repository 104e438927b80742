// orva-transfer write --from PROJECT DEMO...: the seven values of PROJECT into every DEMO.
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "commands.h"
#include "configuration_table.h"
#include "configuration_transfer.h"
#include "ini_prop_storage.h"
#include "settings_file.h"
#include "stored_configuration.h"

namespace orva::cli {
namespace {

// Where the values to write come from: a project file (--from) or the window's settings file
// (--settings).
struct TableSource {
  enum class Kind { kProjectFile, kSettingsFile };
  Kind kind = Kind::kProjectFile;
  std::string file_name;
};

bool HoldsStoredValues(const IniFile& settings) {
  for (std::string_view key : kConfigurationKeys) {
    if (settings.FindValue(kSettingsSection, key)) return true;
  }
  return false;
}

// Fills `table` from `source`; false (with the reason on `err`) when there is nothing to read.
// Load errors are thrown.
bool TakeSourceTable(const TableSource& source, ConfigurationTable& table, std::ostream& err) {
  switch (source.kind) {
    case TableSource::Kind::kProjectFile:
      if (ReadConfiguration(source.file_name, table)) return true;
      err << "orva-transfer: \"" << source.file_name << "\" is not an existing file\n";
      return false;
    case TableSource::Kind::kSettingsFile:
      // A file with none of the stored values is not the window's settings file; taking it
      // would write seven empty values into every demo.
      if (!HoldsStoredValues(ReadExistingSettingsFile(source.file_name))) {
        err << "orva-transfer: \"" << source.file_name << "\" holds no stored values\n";
        return false;
      }
      ReadStoredConfiguration(source.file_name, table);
      return true;
  }
  return false;
}

// The demo's local.properties is found from the folder part of its name, so a bare relative
// name would put it at the file-system root: names are made absolute first.
std::string AbsoluteName(const std::string& name) {
  if (name.empty()) return name;  // names no file; the transfer then does nothing
  std::u8string utf8(name.begin(), name.end());
  std::u8string absolute = std::filesystem::absolute(std::filesystem::path(utf8)).u8string();
  return std::string(absolute.begin(), absolute.end());
}

}  // namespace

int WriteCommand(const Arguments& args, std::ostream&, std::ostream& err) {
  TableSource source;
  bool have_source = false;
  Arguments demos;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--from" || args[i] == "--settings") {
      if (have_source || i + 1 == args.size()) {
        err << kUsage;
        return 2;
      }
      TableSource::Kind kind =
          args[i] == "--from" ? TableSource::Kind::kProjectFile : TableSource::Kind::kSettingsFile;
      source = {kind, args[++i]};
      have_source = true;
    } else {
      demos.push_back(args[i]);
    }
  }
  if (!have_source || demos.empty()) {
    err << kUsage;
    return 2;
  }

  ConfigurationTable table;
  if (!TakeSourceTable(source, table, err)) return 1;

  // Each demo on its own: a failure is reported and the batch goes on.
  bool failed = false;
  for (const std::string& demo : demos) {
    try {
      if (!WriteConfiguration(AbsoluteName(demo), table)) {
        err << demo << ": not an existing file\n";
        failed = true;
      }
    } catch (const std::exception& error) {
      err << demo << ": " << error.what() << '\n';
      failed = true;
    }
  }
  return failed ? 1 : 0;
}

}  // namespace orva::cli
