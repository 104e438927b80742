#include "arguments.h"

#include "platform/wide_text_windows.h"
#include "platform/windows_api.h"
#include "printed_name.h"
#include "usage_error.h"
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace orva::cli {
namespace {

// The console's code page belongs to the console, not to us: give the old one back on exit,
// after everything written in UTF-8 has reached it.
UINT previous_output_code_page = 0;

void RestoreConsoleCodePage() {
  std::fflush(stdout);
  std::fflush(stderr);
  ::SetConsoleOutputCP(previous_output_code_page);
}

void ShowUtf8OnConsole() {
  UINT current = ::GetConsoleOutputCP();
  if (current == 0 || current == CP_UTF8) return;  // no console, or already UTF-8
  if (!::SetConsoleOutputCP(CP_UTF8)) return;
  previous_output_code_page = current;
  std::atexit(RestoreConsoleCodePage);
}

}  // namespace

// The narrow argv of a Windows program is in the ANSI code page and loses every character
// outside it; the wide command line holds the names exactly.
Arguments ProgramArguments(int argc, char** argv) {
  ShowUtf8OnConsole();
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return argc > 1 ? Arguments(argv + 1, argv + argc) : Arguments();
  Arguments args;
  for (int i = 1; i < count; ++i) {
    // Most arguments are file names: one with no UTF-8 form is refused, not guessed at, since
    // the guess may name another file.
    std::string arg;
    if (platform::ErrorCode code = platform::Utf8Name(wide[i], arg)) {
      const std::string reason = "argument " + std::to_string(i) + " " +
                                 QuotedArgument(platform::Utf8Text(wide[i])) + ": " +
                                 platform::ErrorText(code);
      ::LocalFree(wide);
      throw UsageError(reason);
    }
    args.push_back(std::move(arg));
  }
  ::LocalFree(wide);
  return args;
}

}  // namespace orva::cli
