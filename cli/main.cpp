// orva-transfer: the window's transfers from the command line, for scripts and batches.
#include <exception>
#include <iostream>
#include <string_view>

#include "arguments.h"
#include "commands.h"
#include "exit_codes.h"
#include "orva_version.h"

int main(int argc, char** argv) {
  using namespace orva::cli;
  // The program's own name is already left out, so args[0] is the command.
  Arguments args = ProgramArguments(argc, argv);
  if (args.empty()) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  // Tested on the first argument alone: in `write --help` that is `write`, and the command answers
  // the option by itself.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::cout << kUsage;
    return kExitSuccess;
  }
  if (args[0] == "--version" || args[0] == "-V") {
    std::cout << "orva-transfer " ORVA_VERSION_STRING "\n";
    return kExitSuccess;
  }
  // Copied before the erase, which moves the command's own first argument into args[0].
  const std::string command = args[0];
  args.erase(args.begin());
  // Errors the commands let through, such as a failed load, end here as a message and code 1.
  try {
    if (command == "resave") return ResaveCommand(args, std::cout, std::cerr);
    if (command == "read") return ReadCommand(args, std::cout, std::cerr);
    if (command == "write") return WriteCommand(args, std::cout, std::cerr);
    std::cerr << "orva-transfer: unknown command '" << command << "'\n\n" << kUsage;
    return kExitUsage;
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return kExitFailure;
  }
}
