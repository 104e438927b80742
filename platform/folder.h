// Folders held open and the files reached through them, or by a whole name: whether a file is
// there, reading it whole, and the rule for the links a write meets on its way. Part of the small
// file layer every module reads and writes files through; one implementation per platform
// (file_system_posix.cpp with held_folder_posix.cpp, file_system_windows.cpp); names are UTF-8 on
// every platform.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/error_code.h"
#include "platform/text_buffer.h"

namespace orva::platform {

// The largest file ReadWholeFile accepts; a larger one fails with the platform's
// "file too large" error instead of exhausting memory. The files the tool reads are a few hundred
// KiB; the cap also bounds what is built from them, which for a document made of nothing but
// empty elements can take about ten times the file's size.
inline constexpr std::size_t kMaxReadSize = std::size_t{128} << 20;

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

// A folder held open. Files reached through it stay in that very folder however the names on
// its way are changed afterwards (a folder renamed, another put in its place, a link planted),
// which a name resolved again at each use cannot promise. Copies share the one open folder.
//
// Every file operation of the layer has a form that takes a FileAt, a name inside a held folder,
// beside its form that takes a whole name: IsExistingFile, ReadWholeFile, StagedFile::Open and
// ReplaceFileWhole (staged_file.h), and ProbeReplaceFile (write_probe.h). A caller that must touch
// several files of one place (a file, another one folder above, a copy kept beside either) opens
// the folders once and passes FileAt values, so that all of them land where the first look found
// them:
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

// The rule for a file that a write touches by a name it did not choose itself: a symbolic link
// at the name is followed only when it is the user's own (run as root: root's own), and, when
// `tree` is open (a folder the user named for a walk), only to a file inside that folder.
// `resolved` is then the file the name finally stands for, or would stand for once made, with
// no link left to follow: what it names can then not be swapped for a link unseen. Another
// user's link gives an error naming its owner, one that leads out of `tree`
// LinkLeadsOutError(); without `follow_links` any link gives ChangedSinceFoundError(). On
// Windows, where a link's owner is not looked at, a walk follows no link here.
ErrorCode ResolveOwnLinks(const FileAt& file, const Folder& tree, FileAt& resolved);

}  // namespace orva::platform
