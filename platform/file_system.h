// The small file layer every module writes and reads files through. One implementation per
// platform (file_system_posix.cpp, file_system_windows.cpp); names are UTF-8 on every platform.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text_buffer.h"

namespace orva::platform {

// A native error number: errno on POSIX, GetLastError() on Windows. 0 means success.
using ErrorCode = int;

// Bit 29 marks the layer's errors of its own ("not a regular file"): Windows leaves that range to
// applications and no errno value reaches it, so no system error has their numbers.
inline constexpr ErrorCode kOwnErrorBit = 0x20000000;

// The largest file ReadWholeFile accepts; a larger one fails with the platform's
// "file too large" error instead of exhausting memory. The files the tool reads are a few hundred
// KiB; the cap also bounds what is built from them, which for a document made of nothing but
// empty elements can take about ten times the file's size.
inline constexpr std::size_t kMaxReadSize = std::size_t{128} << 20;

// The system's own text for an error number (strerror, FormatMessageW), and ours for the one
// error of our own below.
std::string ErrorText(ErrorCode code);

// A name that stands for a pipe, a device or another thing that is not a plain disk file, which
// is neither read (it may never end) nor replaced. Its text is "not a regular file".
ErrorCode NotRegularFileError();

// The platform's "file too large" error, which ReadWholeFile gives for a file over its limit; a
// writer refuses with it what a reader would then refuse.
ErrorCode FileTooLargeError();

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

// Another user's file in a folder that others may write to and that keeps its files to their
// owners (a sticky folder such as /tmp): a file of neither the user nor the folder's owner, which
// its owner can rewrite after the tool wrote it, as the kernel's protected_regular rule sees it.
// Its text names the owner (the user's name, or "uid N" when there is none).
ErrorCode OtherUsersFileError(unsigned long long owner);

// The system's error beneath `code`: `code` itself for an error of the system; for an error of
// our own that stands on one (a folder that refuses a new file names the folder and keeps the
// system's reason), that one; 0 for one that stands on none.
ErrorCode SystemError(ErrorCode code);

// A folder held open. Files reached through it stay in that very folder however the names on
// its way are changed afterwards (a folder renamed, another put in its place, a link planted),
// which a name resolved again at each use cannot promise. Copies share the one open folder.
//
// Every file operation of the layer has a form that takes a FileAt, a name inside a held folder,
// beside its form that takes a whole name: IsExistingFile, ReadWholeFile, StagedFile::Open,
// ReplaceFileWhole and ProbeReplaceFile (write_probe.h). A caller that must touch several files of
// one place (a file, another one folder above, a copy kept beside either) opens the folders once
// and passes FileAt values, so that all of them land where the first look found them:
//
//   Folder folder;                       // or a folder a folder walk found
//   if (ErrorCode code = Folder::Open("/home/me/work/app", folder)) ...;
//   Folder parent;
//   if (ErrorCode code = folder.OpenParent(parent)) ...;
//   std::string old;
//   ReadWholeFile(FileAt{parent, "settings.txt"}, old);
//   ReplaceFileWhole(FileAt{parent, "settings.txt"}, new_bytes);
//
// On Windows a held folder is its full name, checked again where it is used.
class Folder {
 public:
  Folder();
  ~Folder();
  Folder(const Folder& other);
  Folder& operator=(const Folder& other);
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;

  // The folder `name` names now, each part of the name looked at on its own: a symbolic link is
  // followed, but in a sticky world-writable folder (such as /tmp) only a link of the user's or
  // of the folder owner's, as the kernel does for the last part of a name (another user's link
  // gives "Permission denied"), so that no planted link anywhere on the way redirects a write.
  static ErrorCode Open(const std::string& name, Folder& folder);
  // The folder `name` inside this one, following no link. When `identity` is given, the folder
  // must be the one that FileIdentity named so (a walk's earlier look); one moved or replaced
  // since gives ChangedSinceFoundError().
  ErrorCode OpenChild(const std::string& name, Folder& child,
                      const std::string* identity = nullptr) const;
  // The folder that holds this one, as "NAME/.." finds it.
  ErrorCode OpenParent(Folder& parent) const;
  // The same text for every name of this folder (see FileIdentity in folder_listing.h).
  ErrorCode Identity(std::string& identity) const;
  // The full name the system gives this folder now, without links.
  ErrorCode FinalName(std::string& name) const;

  bool IsOpen() const;
  // The folder's name as it was reached, for messages.
  const std::string& Name() const;

 private:
  friend struct FolderAccess;  // the platform's own files reach the open folder
  struct Held;
  std::shared_ptr<const Held> held_;
};

// The file `name` (no folder part) in a held folder. `follow_links`: a symbolic link of that name
// is followed by the rule of Folder::Open; without it a link there is refused with
// ChangedSinceFoundError(), for a file a walk found as a plain file.
struct FileAt {
  Folder folder;
  std::string name;
  bool follow_links = true;
};

// A folder or file that a walk found, or that a write checked before it began, and that is no
// longer there as it was found: moved, or replaced by another or by a link. Its text is "moved or
// replaced since it was found".
ErrorCode ChangedSinceFoundError();

// The FileAt of a whole name: its folder held open by Folder::Open, and the name's last part.
ErrorCode OpenFileAt(const std::string& name, FileAt& file);

bool IsExistingFile(const FileAt& file);
ErrorCode ReadWholeFile(const FileAt& file, TextBuffer& bytes, std::size_t max_size = kMaxReadSize);
inline ErrorCode ReadWholeFile(const FileAt& file, std::string& bytes,
                               std::size_t max_size = kMaxReadSize) {
  TextBuffer read;
  const ErrorCode code = ReadWholeFile(file, read, max_size);
  if (code == 0) bytes.assign(read.view());
  return code;
}

// ReadWholeFile for a file whose content the tool takes on its own, unasked (the settings file in
// the start folder): another user's file in a sticky world-writable folder, which that user may
// have put there, is refused with OtherUsersFileError. Links are followed as by Folder::Open.
ErrorCode ReadOwnWholeFile(const std::string& name, std::string& bytes,
                           std::size_t max_size = kMaxReadSize);

// A whole-file replacement written piece by piece. Open checks that the file may be replaced
// and makes the new file beside it, readable by its owner only until its content is complete;
// the new content goes there through a fixed-size buffer, so nothing is held whole in memory.
// Commit moves it over the old file, so the name always holds either its old or its new content.
// Dropping the object unused, or after a failure, removes the new file again. Where the file system
// can, the new file has no name at all until Commit, so that a process killed while writing leaves
// nothing behind. Open first removes what a process killed before its final move left under the
// first temporary names of this file (see leftovers_posix.h; on Windows eight names fixed for the
// file's name, and only a file that no one has open), and Commit takes a name that was free at
// Open only where it still is: a file another program made there meanwhile stays, and Commit
// gives an error whose text says so.
//
// The old file's permissions, its owner and group (where the user may give them), and the
// extended attributes any user may set ("user.*") are kept, and a symbolic link keeps pointing at
// the rewritten file; every part of the name is looked at as Folder::Open does. Hard links to the
// old file keep the old content: a new file takes the name.
//
// Refused before anything is written, each leaving the file as it is: a read-only file (no write
// permission for anyone, like the Windows read-only attribute), one the user may not write, a
// folder, anything that is not a plain file, another user's file in a sticky folder
// (OtherUsersFileError), a file the system keeps from being replaced (immutable, append-only), and
// a folder that refuses the new file or the move over the old one (read-only, append-only): such a
// refusal names the folder, and SystemError gives the system's reason.
class StagedFile {
 public:
  StagedFile();
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  ~StagedFile();

  ErrorCode Open(const std::string& name);
  ErrorCode Open(const FileAt& file);
  ErrorCode Write(const char* data, std::size_t size);
  // Everything written so far is on disk in the new file (on POSIX with the old file's owner,
  // attributes and mode, given before the one sync that makes them durable with it): after this
  // only the move over the old file is left.
  ErrorCode Finish();
  // Finishes if need be and puts the new content in place; afterwards the object is spent.
  ErrorCode Commit();
  // Removes the new file; the old one stays as it was.
  void Discard();

  // The bytes of the file that Commit replaces, as Open found it; `existed` is false (and `bytes`
  // untouched) when there was none. Only that very file is read: one put in its place since
  // fails with an error of its own. Larger than `max_size` fails with "file too large".
  ErrorCode ReadOld(std::string& bytes, bool& existed, std::size_t max_size = kMaxReadSize) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Replaces the file whole with `bytes` through a StagedFile.
ErrorCode ReplaceFileWhole(const std::string& name, std::string_view bytes);
ErrorCode ReplaceFileWhole(const FileAt& file, std::string_view bytes);

// Keeps the bytes the file `file` stands for now under `copy_name`, a name in the same held folder
// (a copy kept beside the file before it is replaced): a new file there gets the bytes and, once
// complete, the file's permissions, group and user attributes (and its owner, where the process
// may give it), and is then moved over `copy_name`, which thus holds its old content or the whole
// copy. What stands at `copy_name` is replaced, never followed, and only when it is a
// plain file or a link of the user's own or of the file's owner: a folder, anything else that is
// not a plain file, and another user's file or link are refused. The file must be a plain file.
ErrorCode KeepCopy(const FileAt& file, const std::string& copy_name);

// The error KeepCopy would give before writing a byte, or 0. Nothing is created or changed.
ErrorCode ProbeKeepCopy(const FileAt& file, const std::string& copy_name);

// KeepCopy in two steps, so that several copies can all be complete before any of them takes
// the place of an older one. Make copies the bytes the file `file` stands for into a new file in
// its folder, with the file's permissions, group and user attributes (and its owner, where the
// process may give it), on disk but without its name: none at all where the file system allows,
// else a temporary one. Place gives it `copy_name`, a name beside the file: over what stands
// there when `replace` (refused as KeepCopy refuses it), or, without `replace`, only where
// nothing stands, in one step that no other process can come between; a name taken gives an
// error for which IsNameTaken is true, and the copy stays ready for another name. Dropped
// unplaced, the copy goes again.
class KeptCopy {
 public:
  KeptCopy();
  KeptCopy(KeptCopy&& other) noexcept;
  KeptCopy& operator=(KeptCopy&& other) noexcept;
  ~KeptCopy();

  ErrorCode Make(const FileAt& file);
  ErrorCode Place(const std::string& copy_name, bool replace);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// True for the error of a name that something already stands at.
bool IsNameTaken(ErrorCode code);

// The rule for a file that a write touches by a name it did not choose itself: a symbolic link
// at the name is followed only when it is the user's own (run as root: root's own), and, when
// `tree` is open (a folder the user named for a walk), only to a file inside that folder.
// `resolved` is then the file the name finally stands for, or would stand for once made, with
// no link left to follow: what it names can then not be swapped for a link unseen. Another
// user's link gives an error naming its owner, one that leads out of `tree`
// LinkLeadsOutError(); without `follow_links` any link gives ChangedSinceFoundError(). On
// Windows, where a link's owner is not looked at, a walk follows no link here.
ErrorCode ResolveOwnLinks(const FileAt& file, const Folder& tree, FileAt& resolved);

// A link that leads out of the folder a walk was given. Its text is "a link that leads out of
// the folder named".
ErrorCode LinkLeadsOutError();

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
