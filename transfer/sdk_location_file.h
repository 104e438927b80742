// The demo's local.properties: where its Android build finds the SDK and the NDK.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "platform/folder.h"
#include "platform/staged_file.h"
#include "properties_lines.h"

namespace orva {

// Puts the "sdk.dir=" and "ndk.dir=" lines, properties-escaped, into local.properties one folder
// above the folder of `project_file_name`. A file that is not there is made of the two lines,
// each ended by CR LF; an existing one keeps every other line (see MergeSdkLocationFile). Throws
// InOutError with the file system's code when the file cannot be written, and FileOpenError
// naming the file when an existing one cannot be read (no permission, not a regular file, too
// large); the file is then as it was.
void WriteSdkLocationFile(const std::string& project_file_name, std::string_view sdk_path,
                          std::string_view ndk_path);

// What the write finds in local.properties and what it makes of it.
struct SdkLocationMerge {
  bool exists = false;            // an old file is there, which the write replaces
  std::string old_bytes;          // its bytes; empty when it is not there
  properties::MergedFile merged;  // what takes its place (MergeSdkLocationFile)
};

// The same in two steps, so that something can come between the checks and the change: made,
// it has checked that the file may be replaced and read and merged its old content, and
// changed nothing; Commit puts the new content in place. Dropped unused, it leaves the file as
// it was and nothing beside it. `file` is local.properties in a held folder (one folder above
// the project file's); `path` is its name in messages.
class SdkLocationFileWrite {
 public:
  SdkLocationFileWrite(const platform::FileAt& file, std::string path, std::string_view sdk_path,
                       std::string_view ndk_path);
  // The file's name as messages give it.
  const std::string& Path() const { return path_; }
  // True when an old file is there, which Commit replaces.
  bool ReplacesFile() const { return merge_.exists; }
  // The old file and the merge Commit puts in its place.
  const SdkLocationMerge& Merge() const { return merge_; }
  // Throws InOutError; the file is then as it was.
  void Commit();

 private:
  std::string path_;
  platform::StagedFile file_;
  SdkLocationMerge merge_;
};

// What making an SdkLocationFileWrite finds and merges, with its checks in its order and its
// errors, but foreseen (platform::ProbeReplaceFile) instead of opening the file for writing:
// nothing is created, opened for writing or changed.
SdkLocationMerge ProbeSdkLocationFile(const platform::FileAt& file, const std::string& path,
                                      std::string_view sdk_path, std::string_view ndk_path);

// What the write would find and merge, read only: no check that the file may be replaced. For a
// write that leaves a file alone when its bytes would stay as they are. Throws
// SdkLocationReadError for an existing file that cannot be read.
SdkLocationMerge ReadSdkLocationFile(const platform::FileAt& file, const std::string& path,
                                     std::string_view sdk_path, std::string_view ndk_path);

// The error the write raises for the file system's error `native_error` on the file `path`: the
// code of the input/output table with its message, or, where the table has none,
// InOutErrorCode::kNone with the system's own text. A folder's refusal counts as the system's
// reason it stands on. The message does not name the file, as the window shows it; FileName()
// does.
InOutError SdkLocationFileError(int native_error, const std::string& path = {});

// The error for an existing file that cannot be read, or that is no regular file:
// FileOpenError, which names it.
FileOpenError SdkLocationReadError(int native_error, const std::string& path);

// The file's name for `project_file_name`.
std::string SdkLocationFilePath(const std::string& project_file_name);

// The two lines as the file holds them, without line ends: "sdk.dir=" and "ndk.dir=" with the
// escaped paths, in this order.
std::vector<properties::NewLine> SdkLocationLines(std::string_view sdk_path,
                                                  std::string_view ndk_path);

// What the write makes of the file's old bytes (empty for a file that is not there): the first
// logical line of each key replaced, later ones of that key removed, a missing key added at the
// end (sdk.dir before ndk.dir), every other byte kept; new lines take the file's line end (LF
// when each of its line ends is LF alone, else CR LF).
properties::MergedFile MergeSdkLocationFile(std::string_view old_bytes, std::string_view sdk_path,
                                            std::string_view ndk_path);

// A path as it stands after "sdk.dir=" or "ndk.dir=": "\" -> "\\", then ":" -> "\:", then tab,
// form feed, LF and CR -> "\t", "\f", "\n", "\r" and a leading space -> "\ ", so a properties
// reader gives back the path exactly. The two key prefixes need no escaping.
std::string EscapePropertyValue(std::string_view value);

}  // namespace orva
