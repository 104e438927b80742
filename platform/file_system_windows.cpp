// The file layer on Win32. Names are UTF-8 everywhere above this file and UTF-16 at every
// Win32 call, so any file name the system can hold reaches it unchanged.
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/process_names.h"
#include "platform/staged_file.h"

#include "platform/error_details.h"
#include "platform/folder_listing.h"
#include "platform/replace_target_windows.h"
#include "platform/stage_buffer.h"
#include "platform/wide_names_windows.h"
#include "platform/wide_text_windows.h"
// The access list a replaced file keeps.
#include <aclapi.h>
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

// The folder part of a name with its separator ("C:\dir\" for "C:\dir\a.txt", "C:" for "C:a"),
// empty for a bare file name.
std::wstring FolderPrefix(const std::wstring& name) {
  std::size_t last = name.find_last_of(L"\\/:");
  return last == std::wstring::npos ? std::wstring() : name.substr(0, last + 1);
}

// Names beside the files we write, for a new file and for an old one put aside: short and fixed
// in form, so that even a file whose own name is near the length limit gets one.
class TempNames {
 public:
  explicit TempNames(const std::wstring& beside)
      : folder_(FolderPrefix(beside)),
        seed_(::GetTickCount64() ^
              (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32) ^
              reinterpret_cast<std::uintptr_t>(this)) {}
  static constexpr int kAttempts = 100;
  std::wstring Next() {
    seed_ = seed_ * 6364136223846793005ULL + 1442695040888963407ULL;
    wchar_t suffix[32];
    std::swprintf(suffix, 32, L"~orva%08lx.tmp", static_cast<unsigned long>(seed_ >> 32));
    return folder_ + suffix;
  }

 private:
  std::wstring folder_;
  unsigned long long seed_;
};

// Creates a new, empty file beside `target` under a name no other file has.
ErrorCode CreateTempBeside(const std::wstring& target, std::wstring& temp_name, HANDLE& temp) {
  TempNames names(target);
  for (int attempt = 0; attempt < TempNames::kAttempts; ++attempt) {
    temp_name = names.Next();
    temp = ::CreateFileW(temp_name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (temp != INVALID_HANDLE_VALUE) return 0;
    ErrorCode code = LastError();
    if (!IsNameTaken(code)) return code;
  }
  return ERROR_FILE_EXISTS;
}

// How many fixed names a staged file's new file tries first (see NewFileName).
constexpr unsigned kNewFileNames = 8;

// The first names a staged file's new file takes beside `target`, numbered 0 to
// kNewFileNames - 1: fixed for the target's name, so that a later write of that file finds what
// a killed run left by looking at these few names rather than listing the folder. Short and fixed
// in form, as the random names are, so that a name near the length limit still gets one: "~orva",
// a hash of the name's last part in upper case (Windows takes a name in any letter case for the
// same file), "-", the number, ".tmp".
std::wstring NewFileName(const std::wstring& target, unsigned number) {
  const std::size_t last = target.find_last_of(L"\\/:");
  std::wstring name = target.substr(last == std::wstring::npos ? 0 : last + 1);
  if (!name.empty()) {
    std::wstring upper(name.size(), L'\0');
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.c_str(),
                        static_cast<int>(name.size()), upper.data(), static_cast<int>(upper.size()),
                        nullptr, nullptr, 0) == static_cast<int>(name.size())) {
      name = std::move(upper);
    }
  }
  // FNV-1a over the UTF-16 units.
  std::uint32_t hash = 2166136261u;
  for (const wchar_t unit : name) {
    hash ^= static_cast<std::uint16_t>(unit);
    hash *= 16777619u;
  }
  wchar_t suffix[32];
  std::swprintf(suffix, 32, L"~orva%08lx-%u.tmp", static_cast<unsigned long>(hash), number);
  return FolderPrefix(target) + suffix;
}

// True when `file` belongs to the user running this process, by the owner the system gives it.
bool IsOwnFile(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool own = false;
  HANDLE token = nullptr;
  if (owner != nullptr && ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<unsigned char[]> user(new unsigned char[size > 0 ? size : 1]);
    if (size > 0 && ::GetTokenInformation(token, TokenUser, user.get(), size, &size)) {
      own = ::EqualSid(reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid, owner) != 0;
    }
    ::CloseHandle(token);
  }
  ::LocalFree(descriptor);
  return own;
}

// Removes what stands at `name` when it is what a run killed before its final move left there:
// a plain disk file with one name, the user's own, that no one has open. A folder, a link (also a
// Unix link that Wine shows as a plain file), a file with other names, another user's file and a
// file open anywhere stay, as does anything that cannot be looked at or removed.
void RemoveLeftover(const std::wstring& name) {
  constexpr DWORD kNeverLeftovers =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY;
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & kNeverLeftovers) != 0) return;
  // A Unix link is told by its final name, before it is opened for anything more.
  if (IsUnreportedLink(name)) return;
  // Shared with no one: this fails while any other handle has the file open for its content or
  // its removal, as a running write holds its new file until it has moved it into place, and
  // while this handle is open no one can open, move or remove it.
  Handle file(::CreateFileW(name.c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES, 0, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK) return;
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(file.get(), &information) ||
      (information.dwFileAttributes & kNeverLeftovers) != 0 || information.nNumberOfLinks != 1) {
    return;
  }
  // The very file of that name, not one a link there stands for, and the user's own.
  if (!IsFileOfItsName(file.get(), name) || !IsOwnFile(file.get())) return;
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &remove, sizeof remove);
}

// Removes from beside `target` what a killed run left under the fixed names of its new files.
void RemoveLeftovers(const std::wstring& target) {
  for (unsigned number = 0; number < kNewFileNames; ++number) {
    RemoveLeftover(NewFileName(target, number));
  }
}

// Creates a staged file's new file beside `target`: under the first free fixed name, else under
// a random one. It is shared with no one while it is held, so no other write's cleanup can take
// it for a leftover, and it is given the old file's access list, moved and removed through its
// own handle.
ErrorCode CreateNewFileBeside(const std::wstring& target, std::wstring& temp_name, HANDLE& temp) {
  auto create = [&](const std::wstring& name) {
    temp_name = name;
    temp = ::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC, 0,
                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    return temp != INVALID_HANDLE_VALUE ? 0 : LastError();
  };
  for (unsigned number = 0; number < kNewFileNames; ++number) {
    const ErrorCode code = create(NewFileName(target, number));
    if (!IsNameTaken(code)) return code;
  }
  TempNames names(target);
  for (int attempt = 0; attempt < TempNames::kAttempts; ++attempt) {
    const ErrorCode code = create(names.Next());
    if (!IsNameTaken(code)) return code;
  }
  return ERROR_FILE_EXISTS;
}

// What ReplaceFileW carries over from the old file besides the attributes: its access list (the
// entries of its own; the inherited ones come from the folder again, unless the list is
// protected) and its creation time. As ReplaceFileW with REPLACEFILE_IGNORE_MERGE_ERRORS, what
// cannot be read or given is left as the new file has it. `new_file` is the new file's own handle,
// open for READ_CONTROL, WRITE_DAC and its attributes.
void TakeOverAccessAndTimes(const std::wstring& old_name, HANDLE new_file) {
  Handle old_file(::CreateFileW(old_name.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  if (!old_file.valid()) return;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(old_file.get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        &list, nullptr, &descriptor) == ERROR_SUCCESS) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    const bool is_protected = ::GetSecurityDescriptorControl(descriptor, &control, &revision) &&
                              (control & SE_DACL_PROTECTED) != 0;
    ::SetSecurityInfo(
        new_file, SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION | (is_protected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                  : UNPROTECTED_DACL_SECURITY_INFORMATION),
        nullptr, nullptr, list, nullptr);
    ::LocalFree(descriptor);
  }
  FILETIME created;
  if (::GetFileTime(old_file.get(), &created, nullptr, nullptr)) {
    ::SetFileTime(new_file, &created, nullptr, nullptr);
  }
}

// Gives the open file `file` the full name `name`, which must be free unless `replace`: then
// what stands there is replaced, as a rename replaces it (the name itself, never through a link).
ErrorCode RenameOpenFile(HANDLE file, const std::wstring& name, bool replace = false) {
  const std::size_t size = sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t);
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]());
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.get());
  rename->ReplaceIfExists = replace ? TRUE : FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, name.data(), name.size() * sizeof(wchar_t));
  return ::SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(size))
             ? 0
             : LastError();
}

// The new file takes the name of an old one that another program holds open while it lets
// others remove it, as ReplaceFileW lets it: the old file is put aside through a handle of our
// own, the new one moved in, and the old one removed through that same handle (it goes when the
// other program closes it). Checked first to be the file of that very name, so that nothing is
// ever removed through a link; such a file is refused as one in use.
ErrorCode MoveOverOpenFile(HANDLE temp, const std::wstring& target) {
  Handle old_file(::CreateFileW(target.c_str(), DELETE | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!old_file.valid()) return LastError();
  if (!IsFileOfItsName(old_file.get(), target)) return ERROR_ACCESS_DENIED;
  TempNames names(target);
  ErrorCode code = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < TempNames::kAttempts && IsNameTaken(code); ++attempt) {
    code = RenameOpenFile(old_file.get(), names.Next());
  }
  if (code != 0) return code;
  if ((code = RenameOpenFile(temp, target)) != 0) {
    RenameOpenFile(old_file.get(), target);
    return code;
  }
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  ::SetFileInformationByHandle(old_file.get(), FileDispositionInfo, &remove, sizeof remove);
  return 0;
}

// Puts the new file `temp` at the target's name by a rename, which replaces the name itself and so
// never writes through a link there: ReplaceFileW under Wine, which shows a Unix link as the file
// it stands for, removed that file. (A link that Windows reports was resolved when the target was
// found, so the file it stands for is the one replaced, and the link stays.) The rename goes
// through the new file's own handle, so that no other write can take it for a leftover on the
// way. `over_old_file`: the name holds the old file this one replaces, which another program may
// hold open.
ErrorCode MoveOver(HANDLE temp, const std::wstring& target, bool over_old_file) {
  const ErrorCode code = RenameOpenFile(temp, target, /*replace=*/true);
  if (code == 0) return 0;
  // A rename may not replace a file that another program has open, even one that lets others
  // remove it.
  if (code != ERROR_ACCESS_DENIED || !over_old_file) return code;
  return MoveOverOpenFile(temp, target);
}

// A folder (its name with the separator, as FolderPrefix gives it) that refused a new file.
ErrorCode FolderRefused(const std::wstring& folder, ErrorCode code) {
  std::wstring shown = folder;
  // "C:\dir\" is shown as "C:\dir"; a drive's root keeps its separator.
  if (shown.size() > 1 && (shown.back() == L'\\' || shown.back() == L'/') &&
      shown[shown.size() - 2] != L':') {
    shown.pop_back();
  }
  return FolderRefusedError(Utf8Text(shown), "takes no new file", code, ErrorText(code));
}

}  // namespace

std::string ErrorText(ErrorCode code) {
  if (code == kNotRegularFile) return "not a regular file";
  if (code == kChangedSinceFound) return "moved or replaced since it was found";
  if (code == kOtherUsersFile) return "another user's file in a folder others may write to";
  if (code == kNotPrivateFolder) return "it belongs to another user or others may write into it";
  if (code == kLinkLeadsOut) return "a link that leads out of the folder named";
  if (code == kOtherUsersLink) return "another user's link";
  if (code == kCreatedMeanwhile) {
    return "created by another program meanwhile, left as that program wrote it";
  }
  std::string detail;
  ErrorCode system = 0;
  if (FindDetail(code, detail, system)) return detail;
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

ErrorCode FileTooLargeError() { return ERROR_FILE_TOO_LARGE; }

bool IsExistingFile(const std::string& name) {
  std::wstring wide;
  if (name.empty() || WideName(name, wide) != 0) return false;
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

namespace {

// Reads the whole of `wide` (see ReadWholeFile).
ErrorCode ReadWideFile(const std::wstring& wide, TextBuffer& bytes, std::size_t max_size) {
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

}  // namespace

ErrorCode ReadWholeFile(const std::string& name, TextBuffer& bytes, std::size_t max_size) {
  std::wstring wide;
  if (name.empty()) return ERROR_PATH_NOT_FOUND;
  if (ErrorCode code = WideName(name, wide)) return code;
  return ReadWideFile(wide, bytes, max_size);
}

namespace {

// What a new file keeps of the old one, as ReplaceFileW keeps them, besides its access list and
// creation time.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The attributes a copy takes over from its file.
constexpr DWORD kCopiedAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

struct StagedFile::State {
  // The file replaced, as Open found it. For a kept copy (MakeCopy), the file copied: the copy is
  // made beside it and takes its attributes, but is given a name of its own (Place), never this
  // one.
  ReplaceTarget target;
  // Which of the target's attributes the new file takes, and whether its access list and creation
  // time too: a copy kept beside a file takes only kCopiedAttributes.
  DWORD kept_attributes = kKeptAttributes;
  bool keeps_access_and_times = true;
  // The new file beside the target.
  std::wstring temp_name;
  HANDLE temp = INVALID_HANDLE_VALUE;
  StageBuffer staged;

  ~State() { Remove(); }

  void Remove() {
    // Removed through its own handle, so that the name goes with this very file: once closed,
    // the name may be another write's new file.
    bool removed = false;
    if (temp != INVALID_HANDLE_VALUE) {
      if (!temp_name.empty()) {
        FILE_DISPOSITION_INFO remove{};
        remove.DeleteFile = TRUE;
        removed =
            ::SetFileInformationByHandle(temp, FileDispositionInfo, &remove, sizeof remove) != 0;
      }
      ::CloseHandle(temp);
    }
    temp = INVALID_HANDLE_VALUE;
    if (!temp_name.empty() && !removed) ::DeleteFileW(temp_name.c_str());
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

  ErrorCode CreateTemp() {
    // What a run killed before its final move left under the first names of this file goes
    // first, so that the new file can take the first of them.
    RemoveLeftovers(target.name);
    if (ErrorCode code = CreateNewFileBeside(target.name, temp_name, temp)) {
      temp_name.clear();
      temp = INVALID_HANDLE_VALUE;
      return code == ERROR_ACCESS_DENIED ? FolderRefused(FolderPrefix(target.name), code) : code;
    }
    return 0;
  }

  // Gives the finished new file, still open, what it keeps of the target, through its own handle.
  void Keep() {
    if (!target.exists) return;
    if (keeps_access_and_times) TakeOverAccessAndTimes(target.name, temp);
    if ((target.attributes & kept_attributes) != 0) {
      FILE_BASIC_INFO basic{};  // times of zero stay as they are
      basic.FileAttributes = target.attributes & kept_attributes;
      ::SetFileInformationByHandle(temp, FileBasicInfo, &basic, sizeof basic);
    }
  }

  // Gives the finished new file what it keeps of the target and closes it, for a copy that
  // waits for its name (Place).
  ErrorCode Complete() {
    Keep();
    HANDLE file = temp;
    temp = INVALID_HANDLE_VALUE;
    return ::CloseHandle(file) ? 0 : LastError();
  }

  // Gives the finished new file the full name `name`: over what stands there when `replace`,
  // else only where nothing stands (a name taken gives an error for which IsNameTaken is true,
  // and the new file stays ready for another name). `over_old_file`: the name holds the old file
  // this one replaces, which another program may hold open (see MoveOver). A new file still open
  // is moved through its own handle and closed only once it has its name, so that no other
  // write's cleanup can take it for a leftover in between; a complete copy is opened for the
  // move, as a move by name would open it.
  ErrorCode TakeName(const std::wstring& name, bool replace, bool over_old_file) {
    const bool open = temp != INVALID_HANDLE_VALUE;
    Handle reopened(open ? INVALID_HANDLE_VALUE
                         : ::CreateFileW(temp_name.c_str(), DELETE | SYNCHRONIZE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                         nullptr));
    if (!open && !reopened.valid()) return LastError();
    const HANDLE file = open ? temp : reopened.get();
    if (replace) {
      if (ErrorCode code = MoveOver(file, name, over_old_file)) return code;
    } else if (ErrorCode code = RenameOpenFile(file, name)) {
      // Without replacing, the rename fails where any file has the name.
      return code;
    }
    temp_name.clear();  // it is the new file's name now
    if (open) {
      temp = INVALID_HANDLE_VALUE;
      // The file is complete and in place: a late error of the close changes nothing of it.
      ::CloseHandle(file);
    }
    return 0;
  }
};

StagedFile::StagedFile() = default;
StagedFile::StagedFile(StagedFile&& other) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&& other) noexcept = default;
StagedFile::~StagedFile() = default;

ErrorCode StagedFile::Open(const std::string& name) {
  state_.reset();
  FileAt file;
  if (ErrorCode code = OpenFileAt(name, file)) return code;
  return Open(file);
}

ErrorCode StagedFile::Open(const FileAt& file) {
  state_.reset();
  auto state = std::make_unique<State>();
  if (ErrorCode code = FindReplaceTarget(file, state->target)) return code;
  if (ErrorCode code = state->CreateTemp()) return code;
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
  if (!::FlushFileBuffers(state.temp)) return state.Fail(LastError());
  return 0;
}

ErrorCode StagedFile::Commit() {
  if (ErrorCode code = Finish()) return code;
  std::unique_ptr<State> spent = std::move(state_);
  State& state = *spent;
  const ReplaceTarget& target = state.target;
  // The new file keeps what ReplaceFileW would keep of the old one: its attributes, its access
  // list and its creation time. It stays open until it has its name (see TakeName).
  state.Keep();
  // A name that was free at Open is taken only where it still is: a file another program made
  // there meanwhile stays as it wrote it.
  if (ErrorCode code = state.TakeName(target.name, /*replace=*/target.exists, target.exists)) {
    return state.Fail(!target.exists && IsNameTaken(code) ? kCreatedMeanwhile : code);
  }
  return 0;
}

ErrorCode StagedFile::ReadOld(std::string& bytes, bool& existed, std::size_t max_size) const {
  if (!state_) return ERROR_INVALID_HANDLE;
  existed = state_->target.exists;
  if (!existed) return 0;
  TextBuffer read;
  if (ErrorCode code = ReadWideFile(state_->target.name, read, max_size)) return code;
  bytes.assign(read.view());
  return 0;
}

void StagedFile::Discard() { state_.reset(); }

// A held folder is its name here, and each use checks again what it meets: a junction or a link
// is never entered by a walk, so a folder replaced by one since is refused.
struct Folder::Held {
  std::string name;
};

Folder::Folder() = default;
Folder::~Folder() = default;
Folder::Folder(const Folder& other) = default;
Folder& Folder::operator=(const Folder& other) = default;
Folder::Folder(Folder&& other) noexcept = default;
Folder& Folder::operator=(Folder&& other) noexcept = default;

ErrorCode Folder::Open(const std::string& name, Folder& folder) {
  if (name.empty()) return ERROR_PATH_NOT_FOUND;
  auto held = std::make_shared<Held>();
  held->name = name;
  folder.held_ = std::move(held);
  return 0;
}

ErrorCode Folder::OpenChild(const std::string& name, Folder& child,
                            const std::string* identity) const {
  if (!held_) return ERROR_INVALID_HANDLE;
  const std::string joined = JoinName(held_->name, name);
  std::wstring wide;
  if (ErrorCode code = WideName(joined, wide)) return code;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return identity != nullptr ? kChangedSinceFound : LastError();
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return identity != nullptr ? kChangedSinceFound : ERROR_DIRECTORY;
  }
  if (identity != nullptr) {
    std::string now;
    if (ErrorCode code = FileIdentity(joined, now)) return code;
    if (now != *identity) return kChangedSinceFound;
  }
  auto held = std::make_shared<Held>();
  held->name = joined;
  child.held_ = std::move(held);
  return 0;
}

ErrorCode Folder::OpenParent(Folder& parent) const {
  if (!held_) return ERROR_INVALID_HANDLE;
  auto held = std::make_shared<Held>();
  held->name = JoinName(held_->name, "..");
  parent.held_ = std::move(held);
  return 0;
}

ErrorCode Folder::Identity(std::string& identity) const {
  if (!held_) return ERROR_INVALID_HANDLE;
  return FileIdentity(held_->name, identity);
}

ErrorCode Folder::FinalName(std::string& name) const {
  if (!held_) return ERROR_INVALID_HANDLE;
  name = FullFileName(held_->name);
  return name.empty() ? ERROR_PATH_NOT_FOUND : 0;
}

bool Folder::IsOpen() const { return held_ != nullptr; }

const std::string& Folder::Name() const {
  static const std::string kNone;
  return held_ ? held_->name : kNone;
}

ErrorCode ChangedSinceFoundError() { return kChangedSinceFound; }

ErrorCode OtherUsersFileError(unsigned long long owner) {
  return DetailedError(
      0, "another user's file (uid " + std::to_string(owner) + ") in a folder others may write to",
      kOtherUsersFile);
}

ErrorCode OpenFileAt(const std::string& name, FileAt& file) {
  if (name.empty()) return ERROR_PATH_NOT_FOUND;
  // The folder part keeps its separator, so that joining the two gives the name back.
  const std::size_t last = name.find_last_of("\\/:");
  const std::string folder = last == std::string::npos ? std::string() : name.substr(0, last + 1);
  file.folder = Folder();
  if (!folder.empty()) {
    if (ErrorCode code = Folder::Open(folder, file.folder)) return code;
  }
  file.name = name.substr(last == std::string::npos ? 0 : last + 1);
  file.follow_links = true;
  return 0;
}

bool IsExistingFile(const FileAt& file) {
  const std::string name = JoinName(file.folder.Name(), file.name);
  return (file.follow_links || CheckNoLink(name) == 0) && IsExistingFile(name);
}

ErrorCode ReadWholeFile(const FileAt& file, TextBuffer& bytes, std::size_t max_size) {
  const std::string name = JoinName(file.folder.Name(), file.name);
  if (!file.follow_links) {
    if (ErrorCode code = CheckNoLink(name)) return code;
  }
  return ReadWholeFile(name, bytes, max_size);
}

// Windows has no folder that keeps files to their owners while anyone may add to it.
ErrorCode ReadOwnWholeFile(const std::string& name, std::string& bytes, std::size_t max_size) {
  return ReadWholeFile(name, bytes, max_size);
}

namespace {

// The file a copy is made of, open for reading, and the copy's name, both as full wide names.
ErrorCode OpenCopySource(const std::string& name, const std::string& copy_name, HANDLE& file,
                         std::wstring& wide_copy, DWORD& attributes) {
  std::wstring wide;
  if (name.empty() || copy_name.empty()) return ERROR_PATH_NOT_FOUND;
  if (ErrorCode code = WideName(name, wide)) return code;
  if (ErrorCode code = WideName(copy_name, wide_copy)) return code;
  if (ErrorCode code = FullWideName(wide_copy)) return code;
  file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  if (::GetFileType(file) != FILE_TYPE_DISK) return kNotRegularFile;
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(file, &information)) return LastError();
  attributes = information.dwFileAttributes;
  // What stands at the copy's name is replaced by the move: a folder or a read-only file is not.
  const DWORD there = ::GetFileAttributesW(wide_copy.c_str());
  if (there == INVALID_FILE_ATTRIBUTES) {
    const ErrorCode code = LastError();
    return code == ERROR_FILE_NOT_FOUND ? 0 : code;
  }
  if ((there & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  return 0;
}

ErrorCode ProbeKeepCopyByName(const std::string& name, const std::string& copy_name) {
  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring wide_copy;
  DWORD attributes = 0;
  const ErrorCode opened = OpenCopySource(name, copy_name, file, wide_copy, attributes);
  Handle source(file);
  return opened;
}

}  // namespace

// A held folder is its name here: the copy goes beside the file by the joined name, each part
// checked again where it is used.
ErrorCode ProbeKeepCopy(const FileAt& file, const std::string& copy_name) {
  const std::string name = JoinName(file.folder.Name(), file.name);
  if (!file.follow_links) {
    if (ErrorCode code = CheckNoLink(name)) return code;
  }
  return ProbeKeepCopyByName(name, JoinName(file.folder.Name(), copy_name));
}

ErrorCode KeepCopy(const FileAt& file, const std::string& copy_name) {
  if (ErrorCode code = ProbeKeepCopy(file, copy_name)) return code;
  KeptCopy copy;
  if (ErrorCode code = copy.Make(file)) return code;
  return copy.Place(copy_name, true);
}

ErrorCode StagedFile::MakeCopy(const FileAt& file) {
  state_.reset();
  const std::string name = JoinName(file.folder.Name(), file.name);
  if (!file.follow_links) {
    if (ErrorCode code = CheckNoLink(name)) return code;
  }
  std::wstring wide;
  if (name.empty()) return ERROR_PATH_NOT_FOUND;
  if (ErrorCode code = WideName(name, wide)) return code;
  if (ErrorCode code = FullWideName(wide)) return code;
  Handle source(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (source.get() == INVALID_HANDLE_VALUE) return LastError();
  if (::GetFileType(source.get()) != FILE_TYPE_DISK) return kNotRegularFile;
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(source.get(), &information)) return LastError();
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ERROR_ACCESS_DENIED;

  auto state = std::make_unique<State>();
  state->target.name = wide;
  state->target.exists = true;
  state->target.attributes = information.dwFileAttributes;
  state->kept_attributes = kCopiedAttributes;
  state->keeps_access_and_times = false;
  if (ErrorCode code = CreateTempBeside(wide, state->temp_name, state->temp)) {
    state->temp_name.clear();
    state->temp = INVALID_HANDLE_VALUE;
    return code;
  }
  state_ = std::move(state);
  std::unique_ptr<char[]> buffer(new char[kStageBufferSize]);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(source.get(), buffer.get(), static_cast<DWORD>(kStageBufferSize), &got,
                    nullptr)) {
      const ErrorCode code = LastError();
      state_.reset();
      return code;
    }
    if (got == 0) break;
    if (ErrorCode code = Write(buffer.get(), got)) {
      state_.reset();
      return code;
    }
  }
  ErrorCode code = Finish();
  if (code == 0) code = state_->Complete();
  if (code != 0) state_.reset();
  return code;
}

ErrorCode StagedFile::Place(const std::string& name, bool replace) {
  if (!state_) return ERROR_INVALID_HANDLE;
  std::wstring wide_name;
  if (ErrorCode code = WideName(name, wide_name)) return code;
  const std::wstring target = FolderPrefix(state_->target.name) + wide_name;
  if (replace) {
    // What stands at the copy's name is replaced by the move: a folder or a read-only file is not.
    const DWORD there = ::GetFileAttributesW(target.c_str());
    if (there != INVALID_FILE_ATTRIBUTES &&
        (there & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      return ERROR_ACCESS_DENIED;
    }
  }
  // An older copy that another program holds open is left to it.
  if (ErrorCode code = state_->TakeName(target, replace, false)) return code;
  state_.reset();
  return 0;
}

bool IsNameTaken(ErrorCode code) {
  return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS || code == kCreatedMeanwhile;
}

ErrorCode ResolveOwnLinks(const FileAt& file, const Folder& tree, FileAt& resolved) {
  const std::string name = JoinName(file.folder.Name(), file.name);
  if (!file.follow_links || tree.IsOpen()) {
    const ErrorCode code = CheckNoLink(name);
    if (code == kChangedSinceFound) return file.follow_links ? kLinkLeadsOut : code;
    // A name that stands for nothing yet is made there.
    if (code != 0 && code != ERROR_FILE_NOT_FOUND) return code;
  }
  resolved = file;
  return 0;
}

ErrorCode LinkLeadsOutError() { return kLinkLeadsOut; }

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
