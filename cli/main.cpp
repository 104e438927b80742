// orva-transfer: the window's transfers from the command line, for scripts and batches.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "command_options.h"
#include "command_suggestion.h"
#include "commands.h"
#include "exit_codes.h"
#include "messages.h"
#include "orva_version.h"
#include "printed_name.h"
#include "usage_error.h"

namespace {

using namespace orva::cli;

// The words RunCommand takes as a command, which a mistyped one is compared with.
constexpr std::string_view kCommandWords[] = {"read", "write", "resave", "help"};

// "'wirte' is not a command; did you mean 'write'?" when a command is near enough to be meant,
// else "unrecognized command 'copy'".
[[noreturn]] void ThrowUnknownCommand(std::string_view command) {
  const std::vector<std::string_view> similar = SimilarCommands(command, kCommandWords);
  if (similar.empty()) throw UsageError("unrecognized command " + QuotedArgument(command));
  std::string reason = QuotedArgument(command) + " is not a command; did you mean ";
  for (std::size_t i = 0; i < similar.size(); ++i) {
    if (i > 0) reason += i + 1 == similar.size() ? " or " : ", ";
    reason += QuotedArgument(similar[i]);
  }
  throw UsageError(reason + "?");
}

int RunCommand(Arguments args, TextStream& out, TextStream& err) {
  if (args.empty()) throw UsageError("missing command operand");
  if (args[0] == "help") {
    out << ProgramUsage();
    return kExitSuccess;
  }
  // Only what comes before the command is the program's: "--vers" is "--version", "-hV" is "-h".
  // Before a command "--" ends nothing: it is an option the program does not know.
  if (IsOptionLike(args[0])) {
    if (args[0] == "--") ThrowUnknownOption(args[0]);
    OptionReader reader({args[0]}, kProgramOptions);
    OptionItem item;
    Arguments none;
    if (reader.Next(item, none)) {
      switch (item.As<ProgramOption>()) {
        case ProgramOption::kHelp:
          out << ProgramUsage();
          return kExitSuccess;
        case ProgramOption::kVersion:
          out << "orva-transfer " ORVA_VERSION_STRING "\n";
          return kExitSuccess;
      }
    }
  }
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "resave") return ResaveCommand(args, out, err);
  if (command == "read") return ReadCommand(args, out, err);
  if (command == "write") return WriteCommand(args, out, err);
  ThrowUnknownCommand(command);
}

}  // namespace

int main(int argc, char** argv) {
  StdioStream out(stdout);
  StdioStream err(stderr);
  try {
    return RunCommand(ProgramArguments(argc, argv), out, err);
  } catch (const UsageError& error) {
    ReportUsageError(err, error.what());
    return kExitUsage;
  } catch (const std::exception& error) {
    // The file layer's messages name their file; the name may hold any bytes.
    Say(err, PrintedMessage(error.what()));
    return kExitFailure;
  }
}
