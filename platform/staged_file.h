// Files replaced whole, and copies kept beside a file before it is replaced: each new file is
// made complete beside its name and only then takes it, so that the name always holds either its
// old or its new content. Part of the small file layer every module reads and writes files
// through; one implementation per platform (file_system_posix.cpp, file_system_windows.cpp, with
// what both share in staged_file.cpp); names are UTF-8 on every platform.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/error_code.h"
#include "platform/folder.h"

namespace orva::platform {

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
  // A kept copy is a staged file that replaces nothing, made by the same steps: MakeCopy opens the
  // new file beside `file`, writes `file`'s bytes to it and finishes it with `file`'s owner,
  // attributes and mode in place of an old file's; Place then gives it a name of its own, as
  // KeptCopy::Place says.
  friend class KeptCopy;
  ErrorCode MakeCopy(const FileAt& file);
  ErrorCode Place(const std::string& name, bool replace);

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
  StagedFile copy_;
};

}  // namespace orva::platform
