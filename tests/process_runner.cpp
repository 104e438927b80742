/*
 * Gives tests the exit code and output of a child program, with one Run per platform behind a
 * common RunProcess. RunProcess picks a file for each output stream, lets Run start the child and
 * wait for its end, and only then reads the files back. Both versions of Run take the parent's
 * environment, drop the entries the options name and append those that have a value. A failed
 * start counts as a test failure and yields -1.
 */
#include "process_runner.h"

#include <gtest/gtest.h>

#include "test_support.h"

#ifdef _WIN32
#include <cwchar>

#include "platform/windows_api.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace orva::test {
namespace {

#ifdef _WIN32
std::wstring Wide(const std::string& utf8) { return Utf8Path(utf8).wstring(); }

// One argument quoted the way CommandLineToArgvW takes it apart again: backslashes count only
// before a double quote.
std::wstring Quoted(const std::wstring& arg) {
  // The quotes go around every argument, so an empty one still arrives as "" and one with spaces
  // stays whole.
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a double quote are doubled and one more escapes the quote itself: a\"b
    // has one, so three are written before the quote. Before any other character the run is copied
    // unchanged, as in C:\dir.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

HANDLE InheritableOutput(const std::string& name) {
  // The TRUE makes the handle inheritable; without it the child could not use the handle as its
  // standard stream.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(Wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The console streams write CR LF for each line end; the values themselves never hold a raw CR
// in the output (it is shown escaped), so turning CR LF back into LF loses nothing.
std::string UnixLineEnds(const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF is dropped. A lone CR stays, also as the last character, and
    // CR CR LF becomes CR LF.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i];
  }
  return result;
}

// This process's environment block with `changes` made, for CreateProcessW; empty when there
// are none, which keeps the block as it is.
std::wstring EnvironmentBlock(const ProcessOptions& options) {
  if (options.environment.empty()) return {};
  std::wstring block;
  wchar_t* own = ::GetEnvironmentStringsW();
  // The block is a run of NUL-terminated entries that ends with an empty one, so each step skips
  // an entry and its terminator.
  for (const wchar_t* entry = own; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    const std::wstring text = entry;
    bool changed = false;
    for (const auto& [name, value] : options.environment) {
      // The "=" belongs to the prefix, so a change to PATH leaves PATHEXT alone. The comparison
      // ignores case, as Windows does for variable names.
      const std::wstring prefix = Wide(name) + L"=";
      changed = changed || ::_wcsnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
    }
    if (!changed) block += text + L'\0';
  }
  ::FreeEnvironmentStringsW(own);
  for (const auto& [name, value] : options.environment) {
    if (value) block += Wide(name) + L"=" + Wide(*value) + L'\0';
  }
  // Each entry already carries its own NUL; this extra one ends the whole block.
  return block + L'\0';
}

// Starts the program with its two output streams in the given files; the exit code, or -1.
int Run(const std::string& exe, const std::vector<std::string>& args,
        const std::string& working_dir, const std::string& out_file, const std::string& err_file,
        const ProcessOptions& options) {
  std::wstring environment = EnvironmentBlock(options);
  std::wstring command_line = Quoted(Wide(exe));
  for (const std::string& arg : args) command_line += L" " + Quoted(Wide(arg));
  HANDLE out = InheritableOutput(out_file), err = InheritableOutput(err_file);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const std::wstring folder = Wide(working_dir);
  // CreateProcessW may write into the command line, hence the mutable data(). Handle inheritance
  // must be on for the output files to reach the child, and the Unicode flag tells the system that
  // the block holds wide characters.
  const BOOL started =
      ::CreateProcessW(Wide(exe).c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
                       environment.empty() ? nullptr : environment.data(),
                       folder.empty() ? nullptr : folder.c_str(), &startup, &process);
  ::CloseHandle(out);
  ::CloseHandle(err);
  if (!started) {
    ADD_FAILURE() << "cannot start " << exe << ": error " << ::GetLastError();
    return -1;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  // Exit codes are unsigned on Windows, so a crash code such as 0xC0000005 comes out negative.
  return static_cast<int>(code);
}
#else
int Run(const std::string& exe, const std::vector<std::string>& args,
        const std::string& working_dir, const std::string& out_file, const std::string& err_file,
        const ProcessOptions& options) {
  // These strings own the bytes that envp points into, so the list has to be complete before the
  // first pointer is taken.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool changed = false;
    for (const auto& [name, value] : options.environment) {
      // A match at position 0 with the "=" included means HOME does not match HOMEPATH=; unlike on
      // Windows, case counts.
      changed = changed || text.rfind(name + "=", 0) == 0;
    }
    if (!changed) environment.push_back(text);
  }
  for (const auto& [name, value] : options.environment) {
    if (value) environment.push_back(name + "=" + *value);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_strings = {exe};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child in the order they were added. Both files are opened before the
  // change of folder, so a relative output name refers to this process's folder and not to
  // working_dir.
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
  pid_t pid;
  // posix_spawn does not search PATH, and it returns the error number itself, with 0 for success.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << exe;
    return -1;
  }
  int status = 0;
  // A child ended by a signal has no exit code and gives -1; for a normal exit the code must be
  // unpacked from the status.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
#endif

}  // namespace

ProcessResult RunProcess(const std::string& exe, const std::vector<std::string>& args,
                         const std::string& working_dir, const ProcessOptions& options) {
  // The streams go to files of their own folder: a program that fills a pipe nobody reads would
  // never end.
  TempDir capture;
  const std::string out_file =
      options.stdout_file.empty() ? capture.File("stdout.txt") : options.stdout_file;
  const std::string err_file = capture.File("stderr.txt");
  ProcessResult result;
  result.exit_code = Run(exe, args, working_dir, out_file, err_file, options);
  // Redirected output is not read back and out stays empty; reading a device such as /dev/full
  // would yield zero bytes without end.
  if (options.stdout_file.empty()) result.out = ReadBytes(out_file);
  result.err = ReadBytes(err_file);
#ifdef _WIN32
  if (!options.keep_crlf) {
    result.out = UnixLineEnds(result.out);
    result.err = UnixLineEnds(result.err);
  }
#endif
  return result;
}

}  // namespace orva::test
