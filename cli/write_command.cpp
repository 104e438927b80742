// orva-transfer write --from PROJECT TARGET...: the seven values of PROJECT into every demo.
#include <exception>
#include <string>

#include "commands.h"
#include "configuration_places.h"
#include "configuration_table.h"
#include "configuration_transfer.h"
#include "exit_codes.h"
#include "platform/file_system.h"
#include "platform/project_files.h"
#include "settings_file.h"
#include "stored_configuration.h"
#include "writable_values.h"
#include "write_dry_run.h"
#include "xml_reader.h"

namespace orva::cli {
namespace {

// Where the values to write come from: a project file (--from) or the window's settings file
// (--settings).
struct TableSource {
  enum class Kind { kProjectFile, kSettingsFile };
  Kind kind = Kind::kProjectFile;
  std::string file_name;
};

struct WriteCall {
  TableSource source;
  bool dry_run = false;
  bool verbose = false;
  Arguments targets;
};

enum class Parsed { kCall, kHelp, kWrong };

// Options may stand anywhere up to "--"; everything after it is a target, also a name that
// begins with "-". An unknown option is refused rather than taken as a file name, which would
// run the write without the option meant.
Parsed ParseWriteCall(const Arguments& args, WriteCall& call, std::ostream& err) {
  bool have_source = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      call.targets.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--from" || arg == "--settings") {
      if (have_source || i + 1 == args.size()) return Parsed::kWrong;
      call.source = {
          arg == "--from" ? TableSource::Kind::kProjectFile : TableSource::Kind::kSettingsFile,
          args[++i]};
      have_source = true;
    } else if (arg == "--dry-run") {
      call.dry_run = true;
    } else if (arg == "--verbose") {
      call.verbose = true;
    } else if (arg == "--help" || arg == "-h") {
      return Parsed::kHelp;
    } else {
      err << "orva-transfer: unknown option '" << arg << "'\n\n";
      return Parsed::kWrong;
    }
  }
  return have_source && !call.targets.empty() ? Parsed::kCall : Parsed::kWrong;
}

bool HoldsAnyPlace(const xml::Document& document) {
  for (const ConfigurationPlace& place : kRowPlaces) {
    if (FindPlace(document, place)) return true;
  }
  return false;
}

// Fills `table` from `source`; false (with the reason on `err`) when there is nothing to read.
// Load errors are thrown.
bool TakeSourceTable(const TableSource& source, ConfigurationTable& table, std::ostream& err) {
  const std::string quoted = "\"" + source.file_name + "\"";
  switch (source.kind) {
    case TableSource::Kind::kProjectFile: {
      if (!platform::IsExistingFile(source.file_name)) {
        err << "orva-transfer: " << quoted << " is not an existing file\n";
        return false;
      }
      // A file with none of the seven places (a package, a session, a project of another kind)
      // is no source; taking it would write seven empty values into every demo.
      xml::Document document = xml::Load(source.file_name);
      if (!HoldsAnyPlace(document)) {
        err << "orva-transfer: " << quoted << " holds none of the seven values\n";
        return false;
      }
      TakeConfiguration(document, table);
      return true;
    }
    case TableSource::Kind::kSettingsFile:
      // Likewise a file with none of the stored values is not the window's settings file.
      if (!TakeStoredConfiguration(ReadExistingSettingsFile(source.file_name), table)) {
        err << "orva-transfer: " << quoted << " holds no stored values\n";
        return false;
      }
      return true;
  }
  return false;
}

// Counts and reports each demo of the batch.
class Batch {
 public:
  Batch(const WriteCall& call, const ConfigurationTable& table, std::ostream& out,
        std::ostream& err)
      : call_(call), table_(table), out_(out), err_(err) {}

  // A demo project file, written (or shown) on its own: a failure is reported and the batch
  // goes on.
  void Demo(const std::string& name) {
    try {
      // The demo's local.properties is found from the folder part of its name, so a bare
      // relative name would put it at the file-system root: names are made full first.
      const std::string file_name = platform::FullFileName(name);
      const bool existed = call_.dry_run ? ShowDryRun(name, file_name, table_, out_)
                                         : WriteConfiguration(file_name, table_);
      if (!existed) return Failed(name, "not an existing file");
    } catch (const std::exception& error) {
      return Failed(name, error.what());
    }
    ++written_;
    if (call_.verbose && !call_.dry_run) out_ << name << ": written\n";
  }

  // Every project file under the folder `name`.
  void Folder(const std::string& name) {
    platform::ProjectFileListing listing = platform::ListProjectFiles(name);
    for (const auto& unreadable : listing.unreadable) {
      Failed(unreadable.folder, "cannot list this folder: " + platform::ErrorText(unreadable.code));
    }
    if (listing.files.empty() && listing.unreadable.empty()) {
      Failed(name, "no project file (.lpi, .ctpr) in this folder");
    }
    for (const std::string& file : listing.files) Demo(file);
  }

  // The exit code; a batch of more than one demo with failures ends with the count of each.
  int End() {
    // A report that did not reach its reader (a full disk, a closed pipe) is no success.
    out_.flush();
    const bool delivered = static_cast<bool>(out_);
    if (!delivered) err_ << "orva-transfer: the report could not be written out\n";
    if (failed_ > 0 && written_ + failed_ > 1) {
      err_ << "orva-transfer: " << written_
           << (call_.dry_run ? " could be written, " : " written, ") << failed_ << " failed\n";
    }
    return failed_ == 0 && delivered ? kExitSuccess : kExitFailure;
  }

 private:
  void Failed(const std::string& name, const std::string& reason) {
    err_ << name << ": " << reason << '\n';
    ++failed_;
  }

  const WriteCall& call_;
  const ConfigurationTable& table_;
  std::ostream& out_;
  std::ostream& err_;
  int written_ = 0;
  int failed_ = 0;
};

}  // namespace

int WriteCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  WriteCall call;
  switch (ParseWriteCall(args, call, err)) {
    case Parsed::kHelp:
      out << kUsage;
      return kExitSuccess;
    case Parsed::kWrong:
      err << kUsage;
      return kExitUsage;
    case Parsed::kCall:
      break;
  }

  ConfigurationTable table;
  if (!TakeSourceTable(call.source, table, err)) return kExitFailure;
  // A value no demo could hold stops the batch once, before any target is touched.
  CheckWritableValues(table);

  Batch batch(call, table, out, err);
  for (const std::string& target : call.targets) {
    if (platform::IsExistingFolder(target)) {
      batch.Folder(target);
    } else {
      batch.Demo(target);
    }
  }
  return batch.End();
}

}  // namespace orva::cli
