// orva-transfer read [--json] PROJECT: the seven values a project file holds.
#include <optional>
#include <string>
#include <string_view>

#include "command_options.h"
#include "commands.h"
#include "configuration_table.h"
#include "configuration_transfer.h"
#include "errors.h"
#include "exit_codes.h"
#include "missing_places.h"
#include "printed_name.h"
#include "usage_error.h"
#include "value_text.h"

namespace orva::cli {
namespace {

// A listing that did not reach its file (a full disk, a closed pipe) is a failure, not a success.
int Delivered(std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return kExitSuccess;
  err << "orva-transfer: the values could not be written out\n";
  return kExitFailure;
}

}  // namespace

int ReadCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  bool json = false;
  Arguments operands;
  OptionReader reader(args, kReadOptions);
  for (OptionItem item; reader.Next(item);) {
    if (item.IsOperand()) {
      operands.push_back(*item.value);
      continue;
    }
    switch (item.As<ReadOption>()) {
      case ReadOption::kJson:
        json = true;
        break;
      case ReadOption::kHelp:
        out << ReadUsage();
        return kExitSuccess;
    }
  }
  CheckOperandCount(operands, 1, 1, "project file");
  const std::string& project = operands[0];

  ConfigurationTable table;
  std::optional<HeldPlaces> held;
  try {
    held = ReadSourceConfiguration(project, table);
  } catch (const NoPlacesError& error) {
    // As write refuses it for a source: such a file is no project of this kind.
    err << "orva-transfer: " << PrintedName(project) << ": " << error.what() << '\n';
    return kExitFailure;
  }
  if (!held) {
    // In the words and form that write uses for a target or source that is not there.
    err << "orva-transfer: " << PrintedName(project) << ": not an existing file\n";
    return kExitFailure;
  }

  if (!json) {
    for (int row = kFirstRow; row <= kLastRow; ++row) {
      out << table.Key(row) << '=' << ListingText(table.Value(row)) << '\n';
    }
    // The listing keeps its seven lines; which of them stand for no place is said beside it.
    if (const std::string note = NoPlaceNote(*held, "are listed"); !note.empty()) {
      err << "orva-transfer: warning: " << PrintedName(project) << ' ' << note << '\n';
    }
    return Delivered(out, err);
  }
  bool lossy = false;
  out << '{';
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    if (row != kFirstRow) out << ", ";
    out << JsonString(table.Key(row), lossy) << ": ";
    // A key whose place the file lacks has no value, which is not the empty one.
    if (held->Holds(row)) {
      out << JsonString(table.Value(row), lossy);
    } else {
      out << "null";
    }
  }
  out << "}\n";
  if (lossy) {
    err << "orva-transfer: " << PrintedName(project)
        << ": bytes that are not UTF-8 were written as U+FFFD\n";
  }
  return Delivered(out, err);
}

}  // namespace orva::cli
