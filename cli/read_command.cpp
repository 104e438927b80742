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
#include "messages.h"
#include "missing_places.h"
#include "printed_name.h"
#include "usage_error.h"
#include "value_text.h"

namespace orva::cli {

int ReadCommand(const Arguments& args, TextStream& out, TextStream& err) {
  bool json = false;
  Arguments operands;
  OptionReader reader(args, kReadOptions);
  for (OptionItem item; reader.Next(item, operands);) {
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
    Say(err, PrintedName(project) + ": " + error.what());
    return kExitFailure;
  }
  if (!held) {
    // In the words and form that write uses for a target or source that is not there.
    Say(err, PrintedName(project) + ": not an existing file");
    return kExitFailure;
  }

  if (!json) {
    for (int row = kFirstRow; row <= kLastRow; ++row) {
      out << table.Key(row) << '=' << ListingText(table.Value(row)) << '\n';
    }
    // The listing keeps its seven lines; which of them stand for no place is said beside it.
    if (const std::string note = NoPlaceNote(*held, "are listed"); !note.empty()) {
      Say(err, "warning: " + PrintedName(project) + ' ' + note);
    }
    return Delivered(out, err, "the values") ? kExitSuccess : kExitFailure;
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
    Say(err, PrintedName(project) + ": bytes that are not UTF-8 were written as U+FFFD");
  }
  // A listing that did not reach its file (a full disk, a closed pipe) is a failure.
  return Delivered(out, err, "the values") ? kExitSuccess : kExitFailure;
}

}  // namespace orva::cli
