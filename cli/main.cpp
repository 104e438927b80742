// orva-transfer: the window's transfers from the command line, for scripts and batches.
#include <iostream>
#include <string_view>

#include "arguments.h"
#include "commands.h"
#include "errors.h"

int main(int argc, char** argv) {
  using namespace orva::cli;
  Arguments args = ProgramArguments(argc, argv);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::cout << kUsage;
    return args.empty() ? 2 : 0;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  try {
    if (command == "resave") return ResaveCommand(args, std::cout, std::cerr);
    if (command == "read") return ReadCommand(args, std::cout, std::cerr);
    if (command == "write") return WriteCommand(args, std::cout, std::cerr);
    std::cerr << "orva-transfer: unknown command '" << command << "'\n\n" << kUsage;
    return 2;
  } catch (const orva::Error& error) {
    std::cerr << error.what() << '\n';
    return 1;
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
}
