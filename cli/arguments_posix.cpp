#include "arguments.h"

namespace orva::cli {

// POSIX hands over the bytes as given, and the terminal takes UTF-8 as it is.
Arguments ProgramArguments(int argc, char** argv) {
  return argc > 1 ? Arguments(argv + 1, argv + argc) : Arguments();
}

}  // namespace orva::cli
