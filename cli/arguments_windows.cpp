#include "arguments.h"

#include "platform/windows_api.h"
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace orva::cli {
namespace {

std::string ToUtf8(const wchar_t* wide) {
  int needed = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 1) return {};
  std::string text(static_cast<std::size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), needed, nullptr, nullptr);
  text.pop_back();  // the terminating NUL
  return text;
}

// The console's code page belongs to the console, not to us: give the old one back on exit,
// after everything written in UTF-8 has reached it.
UINT previous_output_code_page = 0;

void RestoreConsoleCodePage() {
  std::cout.flush();
  std::cerr.flush();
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
  for (int i = 1; i < count; ++i) args.push_back(ToUtf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

}  // namespace orva::cli
