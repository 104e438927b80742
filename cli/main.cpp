// orva-transfer: the window's transfers from the command line, for scripts and batches.
#include <exception>
#include <iostream>
#include <string_view>

#include "arguments.h"
#include "commands.h"
#include "orva_version.h"

int main(int argc, char** argv) {
  using namespace orva::cli;
  Arguments args = ProgramArguments(argc, argv);
  if (args.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (args[0] == "--version" || args[0] == "-V") {
    std::cout << "orva-transfer " ORVA_VERSION_STRING "\n";
    return 0;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  try {
    if (command == "resave") return ResaveCommand(args, std::cout, std::cerr);
    if (command == "read") return ReadCommand(args, std::cout, std::cerr);
    if (command == "write") return WriteCommand(args, std::cout, std::cerr);
    std::cerr << "orva-transfer: unknown command '" << command << "'\n\n" << kUsage;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
}
