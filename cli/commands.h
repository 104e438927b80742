// The companion's commands. Each takes the arguments after its own name, writes its results to
// `out`, and returns the process exit code; errors it does not handle itself are thrown.
#pragma once

#include <string>
#include <vector>
#include "text_stream.h"

namespace orva::cli {

using Arguments = std::vector<std::string>;

int ResaveCommand(const Arguments& args, TextStream& out, TextStream& err);
int ReadCommand(const Arguments& args, TextStream& out, TextStream& err);
int WriteCommand(const Arguments& args, TextStream& out, TextStream& err);

// The help texts: the program's (--help) and each command's (COMMAND --help), printed on
// standard output, with the option lines of each command's table (command_options.h). A wrong
// call gets a UsageError instead (usage_error.h).
std::string ProgramUsage();
std::string ReadUsage();
std::string WriteUsage();
std::string ResaveUsage();

}  // namespace orva::cli
