// Starts a program as a real process, no shell in between, and collects what it reports.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orva::test {

struct ProcessResult {
  int exit_code = -1;  // -1 when the program did not start or did not exit normally
  std::string out;
  std::string err;
};

struct ProcessOptions {
  // Where standard output goes instead of being collected (such as "/dev/full"); empty: collect.
  std::string stdout_file;
  // Windows: keep the CR LF that the console streams write for each line end, rather than LF.
  bool keep_crlf = false;
  // Environment variables the program gets in place of this process's own (UTF-8), and those it
  // does not get at all (no value).
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
};

// Runs `exe` with `args` in `working_dir` (this process's own folder when empty). Names are UTF-8.
ProcessResult RunProcess(const std::string& exe, const std::vector<std::string>& args,
                         const std::string& working_dir, const ProcessOptions& options = {});

}  // namespace orva::test
