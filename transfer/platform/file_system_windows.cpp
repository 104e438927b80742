// The file layer on Win32. Names are UTF-8 everywhere above this file and UTF-16 at every
// Win32 call, so any file name the system can hold reaches it unchanged.
#include "file_system.h"

#include "platform/path_rules.h"
#include "platform/stage_buffer.h"
#include "platform/wide_names_windows.h"
#include "platform/wide_text_windows.h"
// windows.h maps SetCurrentDirectory to its A or W form; ours is a function of that very name.
#undef SetCurrentDirectory

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>

namespace orva::platform {
namespace {

constexpr ErrorCode kNotRegularFile = path_rules::kOwnErrorBit | 1;

// A name the system gives; "" (as for a failed call) when it has no UTF-8 form.
std::string Utf8NameOrNone(std::wstring_view wide) {
  std::string name;
  return Utf8Name(wide, name) == 0 ? name : std::string();
}

ErrorCode WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return LastError();
    // A write that takes fewer bytes than asked without an error means the disk is full.
    if (written == 0) return ERROR_DISK_FULL;
    bytes.remove_prefix(written);
  }
  return 0;
}

// The folder part of a name with its separator ("C:\dir\" for "C:\dir\a.lpi", "C:" for "C:a"),
// empty for a bare file name.
std::wstring FolderPrefix(const std::wstring& name) {
  std::size_t last = name.find_last_of(L"\\/:");
  return last == std::wstring::npos ? std::wstring() : name.substr(0, last + 1);
}

// A name that a symbolic link or junction stands for, so that replacing the file rewrites its
// target and the link stays; an ordinary file keeps its own name.
std::wstring ResolveLinks(const std::wstring& name, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return name;
  Handle file(::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() ? FinalWideName(file.get(), name) : name;
}

// Creates a new, empty file beside `target` under a name no other file has.
ErrorCode CreateTempBeside(const std::wstring& target, std::wstring& temp_name, HANDLE& temp) {
  const std::wstring folder = FolderPrefix(target);
  // Short and fixed in form, so that even a file whose own name is near the length limit gets one.
  unsigned long long seed = ::GetTickCount64() ^
                            (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32) ^
                            reinterpret_cast<std::uintptr_t>(&temp_name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    wchar_t suffix[32];
    std::swprintf(suffix, 32, L"~orva%08lx.tmp", static_cast<unsigned long>(seed >> 32));
    temp_name = folder + suffix;
    temp = ::CreateFileW(temp_name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (temp != INVALID_HANDLE_VALUE) return 0;
    ErrorCode code = LastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return code;
  }
  return ERROR_FILE_EXISTS;
}

}  // namespace

std::string ErrorText(ErrorCode code) {
  if (code == kNotRegularFile) return "not a regular file";
  wchar_t* buffer = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return "Unknown error " + std::to_string(code);
  // The system ends its texts with a line break; the full stop before it is part of the text.
  while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' ||
                        buffer[length - 1] == L' ')) {
    --length;
  }
  std::string text = Utf8Text(std::wstring_view(buffer, length));
  ::LocalFree(buffer);
  return text;
}

ErrorCode NotRegularFileError() { return kNotRegularFile; }

bool IsExistingFile(const std::string& name) {
  std::wstring wide;
  if (name.empty() || WideName(name, wide) != 0) return false;
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

ErrorCode ReadWholeFile(const std::string& name, TextBuffer& bytes, std::size_t max_size) {
  std::wstring wide;
  if (name.empty()) return ERROR_PATH_NOT_FOUND;
  if (ErrorCode code = WideName(name, wide)) return code;
  // Others may read the file while it loads, but not write it: a file another program has open
  // for writing fails here with the system's sharing-violation text.
  Handle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) return LastError();
  // A device (COM1, CON, NUL) or a pipe may never end: only a disk file is read.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return kNotRegularFile;
  std::size_t expected = 0;
  LARGE_INTEGER size;
  if (::GetFileSizeEx(file.get(), &size)) {
    if (static_cast<unsigned long long>(size.QuadPart) > max_size) return ERROR_FILE_TOO_LARGE;
    expected = static_cast<std::size_t>(size.QuadPart);
  }
  // Read straight into the result: the size known now is filled first, then the buffer grows
  // in case the file grew meanwhile.
  bytes = TextBuffer(expected + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > max_size) return ERROR_FILE_TOO_LARGE;
      bytes.Grow(std::min(bytes.size() * 2 + 4096, max_size + 1));
    }
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(file.get(), bytes.data() + filled, want, &got, nullptr)) {
      ErrorCode code = LastError();
      if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) break;
      return code;
    }
    if (got == 0) break;
    filled += got;
    // A file that grows while we read is still held to the size limit.
    if (filled > max_size) return ERROR_FILE_TOO_LARGE;
  }
  bytes.Shorten(filled);
  return 0;
}

struct StagedFile::State {
  std::wstring target;
  bool had_file = false;
  DWORD attributes = 0;
  // The new file beside the target; none when the content is held for an in-place write.
  std::wstring temp_name;
  HANDLE temp = INVALID_HANDLE_VALUE;
  StageBuffer staged;

  ~State() { Remove(); }

  void Remove() {
    if (temp != INVALID_HANDLE_VALUE) ::CloseHandle(temp);
    temp = INVALID_HANDLE_VALUE;
    if (!temp_name.empty()) ::DeleteFileW(temp_name.c_str());
    temp_name.clear();
  }

  auto TempWriter() {
    return [this](std::string_view bytes) { return WriteAll(temp, bytes); };
  }

  ErrorCode Fail(ErrorCode code) {
    staged.SetFailure(code);
    Remove();
    return code;
  }
};

StagedFile::StagedFile() = default;
StagedFile::StagedFile(StagedFile&& other) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&& other) noexcept = default;
StagedFile::~StagedFile() = default;

ErrorCode StagedFile::Open(const std::string& name) {
  state_.reset();
  if (name.empty()) return ERROR_PATH_NOT_FOUND;
  auto state = std::make_unique<State>();
  std::wstring& target = state->target;
  if (ErrorCode code = WideName(name, target)) return code;
  if (ErrorCode code = FullWideName(target)) return code;

  DWORD attributes = ::GetFileAttributesW(target.c_str());
  state->attributes = attributes;
  state->had_file = attributes != INVALID_FILE_ATTRIBUTES;
  if (state->had_file) {
    // The read-only attribute is checked here rather than left to the rename, which not every
    // file system refuses (nor every emulation of one).
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      return ERROR_ACCESS_DENIED;
    }
    target = ResolveLinks(target, attributes);
    // Fail before anything is written when the old file may not be written (its access list) or
    // another program holds it without letting others write (a sharing violation).
    Handle probe(::CreateFileW(target.c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.valid()) return LastError();
    // A device or a pipe is never swapped for a plain file.
    if (::GetFileType(probe.get()) != FILE_TYPE_DISK) return kNotRegularFile;
  } else {
    ErrorCode code = LastError();
    if (code != ERROR_FILE_NOT_FOUND) return code;
  }

  if (ErrorCode code = CreateTempBeside(target, state->temp_name, state->temp)) {
    state->temp_name.clear();
    state->temp = INVALID_HANDLE_VALUE;
    // The folder refuses a new file but the file itself may be written (the probe above): it is
    // written in place at Commit.
    if (!state->had_file || code != ERROR_ACCESS_DENIED) return code;
    state->staged.HoldForInPlace();
  }
  state_ = std::move(state);
  return 0;
}

ErrorCode StagedFile::Write(const char* data, std::size_t size) {
  if (!state_) return ERROR_INVALID_HANDLE;
  State& state = *state_;
  if (ErrorCode code = state.staged.Write(data, size, state.TempWriter())) return state.Fail(code);
  return 0;
}

ErrorCode StagedFile::Finish() {
  if (!state_) return ERROR_INVALID_HANDLE;
  State& state = *state_;
  if (ErrorCode code = state.staged.Flush(state.TempWriter())) return state.Fail(code);
  if (!state.staged.InPlace() && !::FlushFileBuffers(state.temp)) return state.Fail(LastError());
  return 0;
}

ErrorCode StagedFile::Commit() {
  if (ErrorCode code = Finish()) return code;
  std::unique_ptr<State> spent = std::move(state_);
  State& state = *spent;
  const std::wstring& target = state.target;
  if (state.staged.InPlace()) {
    const std::string& held = state.staged.Held();
    Handle file(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return LastError();
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return kNotRegularFile;
    // The space is claimed first, so a full disk fails before any old byte changes.
    LARGE_INTEGER size;
    LARGE_INTEGER old_size;
    size.QuadPart = static_cast<LONGLONG>(held.size());
    if (!::GetFileSizeEx(file.get(), &old_size)) return LastError();
    if (size.QuadPart > old_size.QuadPart &&
        (!::SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN) ||
         !::SetEndOfFile(file.get()))) {
      return LastError();
    }
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) return LastError();
    if (ErrorCode code = WriteAll(file.get(), held)) return code;
    if (!::SetEndOfFile(file.get())) return LastError();
    if (!::FlushFileBuffers(file.get())) return LastError();
    return file.Close();
  }
  HANDLE temp = state.temp;
  state.temp = INVALID_HANDLE_VALUE;
  if (!::CloseHandle(temp)) return state.Fail(LastError());
  const std::wstring& temp_name = state.temp_name;

  if (state.had_file) {
    // ReplaceFileW keeps the old file's attributes, access list and creation time. The
    // attributes are also given to the new file first, for systems whose ReplaceFileW is a
    // plain rename (Wine).
    constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if ((state.attributes & kKeptAttributes) != 0) {
      ::SetFileAttributesW(temp_name.c_str(), state.attributes & kKeptAttributes);
    }
    if (::ReplaceFileW(target.c_str(), temp_name.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                       nullptr, nullptr)) {
      state.temp_name.clear();
      return 0;
    }
    ErrorCode code = LastError();
    // The old file could not be removed: it is in use or protected.
    if (code == ERROR_UNABLE_TO_REMOVE_REPLACED) return state.Fail(ERROR_ACCESS_DENIED);
    // Otherwise the old file went away in the meantime, or was moved aside and the new one not
    // moved in (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2): the new file, complete, takes the name.
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
      return state.Fail(code);
    }
  }
  if (!::MoveFileExW(temp_name.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return state.Fail(LastError());
  }
  state.temp_name.clear();
  return 0;
}

void StagedFile::Discard() { state_.reset(); }

std::string ExecutableFileName() {
  // The name can be longer than MAX_PATH; grow the buffer until the whole name fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return Utf8NameOrNone(std::wstring_view(buffer.data(), length));
    if (buffer.size() >= 32768 * 2) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string CurrentDirectory() {
  std::wstring buffer;
  for (;;) {
    DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    buffer.resize(needed);
    DWORD length = ::GetCurrentDirectoryW(needed, buffer.data());
    if (length == 0) return {};
    // Another thread may have changed it between the two calls; then ask again.
    if (length < needed) return Utf8NameOrNone(std::wstring_view(buffer.data(), length));
  }
}

ErrorCode SetCurrentDirectory(const std::string& folder) {
  std::wstring wide;
  if (folder.empty()) return ERROR_PATH_NOT_FOUND;
  if (ErrorCode code = WideName(folder, wide)) return code;
  return ::SetCurrentDirectoryW(wide.c_str()) ? 0 : LastError();
}

std::string FullFileName(const std::string& name) {
  std::wstring wide;
  if (name.empty() || WideName(name, wide) != 0 || FullWideName(wide) != 0) return {};
  return Utf8NameOrNone(wide);
}

}  // namespace orva::platform
