// Small helpers shared by the tests: a temporary folder that always cleans up, whole-file reads
// and writes of exact bytes, and the files of the tests' own data.
#pragma once

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"

namespace orva {
// Failures show an input/output error code as its number rather than its bytes.
inline void PrintTo(InOutErrorCode code, std::ostream* os) { *os << static_cast<int>(code); }
}  // namespace orva

namespace orva::test {

// The tool's names are UTF-8 std::strings. std::filesystem reads a plain std::string in the
// ANSI code page on Windows, so names cross over as char8_t (the same bytes on POSIX).
inline std::filesystem::path Utf8Path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8Name(const std::filesystem::path& path) {
  std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / ("orva-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    // Give back write permission first, so read-only fixtures can be removed too.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  // The full name of `relative` inside the folder, as a UTF-8 string.
  std::string File(const std::string& relative) const {
    return Utf8Name(path_ / Utf8Path(relative));
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same for a UTF-8 name, as TempDir::File gives it.
inline std::string ReadBytes(const std::string& file) { return ReadBytes(Utf8Path(file)); }
inline std::string ReadBytes(const char* file) { return ReadBytes(Utf8Path(file)); }

// Every name below `root` with its kind and bytes (a link's target), for checking that a user's
// files are byte for byte as they were.
inline std::map<std::string, std::string> Contents(const std::filesystem::path& root) {
  std::map<std::string, std::string> contents;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = std::filesystem::relative(item.path(), root).string();
    if (item.is_symlink()) {
      contents[name] = "link " + std::filesystem::read_symlink(item.path()).string();
    } else if (item.is_directory()) {
      contents[name] = "folder";
    } else {
      contents[name] = "file " + ReadBytes(item.path());
    }
  }
  return contents;
}
// Every name below `root` and `root` itself ("") with its kind, bytes (a link's target) and
// modification time, for checking that something wrote nothing: a check that made and removed a
// temporary file would still change its folder's time. Names have "/" between their parts on
// every platform, as the tests name them.
struct SnapshotEntry {
  std::string kind;
  std::string content;
  std::filesystem::file_time_type modified;
  bool operator==(const SnapshotEntry&) const = default;
};
using Snapshot = std::map<std::string, SnapshotEntry>;

inline Snapshot TakeSnapshot(const std::filesystem::path& root) {
  Snapshot snapshot;
  snapshot[""] = {"folder", "", std::filesystem::last_write_time(root)};
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    const std::u8string relative = std::filesystem::relative(item.path(), root).generic_u8string();
    const std::string name(relative.begin(), relative.end());
    if (item.is_symlink()) {
      snapshot[name] = {"link", Utf8Name(std::filesystem::read_symlink(item.path())), {}};
    } else if (item.is_directory()) {
      snapshot[name] = {"folder", "", item.last_write_time()};
    } else {
      snapshot[name] = {"file", ReadBytes(item.path()), item.last_write_time()};
    }
  }
  return snapshot;
}

inline void WriteBytes(const std::string& file, const std::string& bytes) {
  WriteBytes(Utf8Path(file), bytes);
}
inline void WriteBytes(const char* file, const std::string& bytes) {
  WriteBytes(Utf8Path(file), bytes);
}

// `bytes` with every CR LF as LF alone, and the other way round: the two line ends a saved form
// may have.
inline std::string WithLf(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out += bytes[i];
  }
  return out;
}
inline std::string WithCrLf(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
    out += bytes[i];
  }
  return out;
}

// The names in `folder` as the system holds them, in UTF-8, sorted: to see that a write leaves
// no stray file beside the ones it names.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(Utf8Name(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A file of the tests' own data, tests/data/`folder`/`name`: the projects and demos of the
// transfer by default, the reader's files in "xml".
std::filesystem::path Fixture(const std::string& name, const std::string& folder = "transfer");

// True for a POSIX process running as root.
bool RunningAsRoot();
// True when permission bits refuse this process nothing (root, and Windows, which has none), so
// cases that rely on a refusal cannot fail there.
bool PermissionsIgnored();

#ifdef _WIN32
// A Unix symbolic link `name` in `folder` to `target` (a relative name), made with the system's
// own ln and removed with its rm when it goes: under Wine a Windows program starts a Unix one as
// it starts its own. Wine shows a link to a file as the very file it stands for, with no sign of
// a link, and removing it the Windows way would remove that file. Not made where there is no such
// program (Windows itself). Plain ASCII names only.
class UnixLink {
 public:
  UnixLink(const std::filesystem::path& folder, const std::string& target, const std::string& name);
  UnixLink(const UnixLink&) = delete;
  UnixLink& operator=(const UnixLink&) = delete;
  ~UnixLink();
  bool made() const { return made_; }

 private:
  std::filesystem::path folder_;
  std::string name_;
  bool made_ = false;
};
#endif

#ifdef _WIN32
// Gives the file `name` in `folder` to the Unix user `uid` with the system's own chown, as
// UnixLink makes its link; false where that cannot be done (Windows itself, or not run by root
// under Wine). Plain ASCII names only.
bool GiveToUnixUser(const std::filesystem::path& folder, const std::string& name, unsigned uid);
#endif

// Native error numbers that tests expect, named once for both platforms (errno on POSIX,
// GetLastError() values on Windows).
namespace native_error {
#ifdef _WIN32
inline constexpr int kFileNotFound = 2;    // ERROR_FILE_NOT_FOUND
inline constexpr int kFolderInPlace = 5;   // ERROR_ACCESS_DENIED: a folder opened as a file
inline constexpr int kFileTooLarge = 223;  // ERROR_FILE_TOO_LARGE
#else
inline constexpr int kFileNotFound = ENOENT;
inline constexpr int kFolderInPlace = EISDIR;
inline constexpr int kFileTooLarge = EFBIG;
#endif
}  // namespace native_error

}  // namespace orva::test
