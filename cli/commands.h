// The companion's commands. Each takes the arguments after its own name, writes its results to
// `out`, and returns the process exit code; errors it does not handle itself are thrown.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orva::cli {

using Arguments = std::vector<std::string>;

int ResaveCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int ReadCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int WriteCommand(const Arguments& args, std::ostream& out, std::ostream& err);

// The usage text shown by --help and after a wrong call.
extern const char kUsage[];

}  // namespace orva::cli
