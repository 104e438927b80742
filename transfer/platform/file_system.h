// The small file layer every module writes and reads files through. One implementation per
// platform (file_system_posix.cpp, file_system_windows.cpp); names are UTF-8 on every platform.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "text_buffer.h"

namespace orva::platform {

// A native error number: errno on POSIX, GetLastError() on Windows. 0 means success.
using ErrorCode = int;

// The largest file ReadWholeFile accepts; a larger one fails with the platform's
// "file too large" error instead of exhausting memory. Real project files are a few hundred
// KiB; the cap also bounds a loaded document, which for a file made of nothing but empty
// elements can take about ten times the file's size.
inline constexpr std::size_t kMaxReadSize = std::size_t{128} << 20;

// The system's own text for an error number (strerror, FormatMessageW), and ours for the one
// error of our own below.
std::string ErrorText(ErrorCode code);

// A name that stands for a pipe, a device or another thing that is not a plain disk file, which
// is neither read (it may never end) nor replaced. Its text is "not a regular file".
ErrorCode NotRegularFileError();

// True when `name` is an existing file; a folder of that name does not count.
bool IsExistingFile(const std::string& name);

// Reads the whole file into `bytes`, a buffer that is not zero-filled first; a file larger than
// `max_size` fails with the "file too large" error. While it reads, other programs may read the
// file but not write it (where the platform can say so).
ErrorCode ReadWholeFile(const std::string& name, TextBuffer& bytes,
                        std::size_t max_size = kMaxReadSize);

// The same into a string, which an error leaves as it was.
inline ErrorCode ReadWholeFile(const std::string& name, std::string& bytes,
                               std::size_t max_size = kMaxReadSize) {
  TextBuffer read;
  const ErrorCode code = ReadWholeFile(name, read, max_size);
  if (code == 0) bytes.assign(read.view());
  return code;
}

// A whole-file replacement written piece by piece. Open checks that the file may be replaced
// and makes the new file beside it, readable by its owner only until Commit gives it its final
// mode; the new content goes there through a fixed-size buffer, so nothing is held whole in
// memory. Commit moves it over the old file, so the name always holds either its old or its new
// content. Dropping the object unused, or after a failure, removes the new file again.
//
// The old file's permissions are kept and a symbolic link keeps pointing at the rewritten file;
// in a sticky world-writable folder (such as /tmp) a link is followed only when it belongs to
// the user or to the folder's owner, as the kernel does for open(). A read-only file (no write
// permission for anyone, like the Windows read-only attribute), a folder and anything that is not
// a plain file are refused with an error and stay as they are.
//
// When the folder refuses the new file or the move over the old one (a read-only folder, another
// user's file in a sticky folder) but the file itself may be written, the content is kept until
// Commit and then written into the file in place; the disk space is claimed first, so a disk
// that is too full fails before the old content changes.
class StagedFile {
 public:
  StagedFile();
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  ~StagedFile();

  ErrorCode Open(const std::string& name);
  ErrorCode Write(const char* data, std::size_t size);
  // Everything written so far is on disk in the new file (or held for the in-place write):
  // after this only the move over the old file, or the in-place write, is left.
  ErrorCode Finish();
  // Finishes if need be and puts the new content in place; afterwards the object is spent.
  ErrorCode Commit();
  // Removes the new file; the old one stays as it was.
  void Discard();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Replaces the file `name` whole with `bytes` through a StagedFile.
inline ErrorCode ReplaceFileWhole(const std::string& name, std::string_view bytes) {
  StagedFile file;
  if (ErrorCode code = file.Open(name)) return code;
  if (ErrorCode code = file.Write(bytes.data(), bytes.size())) return code;
  return file.Commit();
}

// The full file name of the running executable.
std::string ExecutableFileName();

// The process's working directory, and a way to change it (for the open-file dialog, which
// works in its initial folder and then puts the old one back).
std::string CurrentDirectory();
ErrorCode SetCurrentDirectory(const std::string& folder);

// `name` as a full file name, a relative one taken from the current folder now, so that it names
// the same file after the current folder changes. "" when the current folder is gone.
std::string FullFileName(const std::string& name);

}  // namespace orva::platform
