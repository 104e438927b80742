#include "sdk_location_file.h"

#include <utility>

#include "errors.h"
#include "in_out_codes.h"
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/write_probe.h"
#include "sdk_location_path.h"

namespace orva {
namespace {

// One pass: every `from` byte becomes `to`; what the pass inserts is not scanned again.
std::string ReplaceEach(std::string_view text, char from, std::string_view to) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c == from) {
      result += to;
    } else {
      result += c;
    }
  }
  return result;
}

// The properties escapes for the bytes a properties reader would otherwise drop or take as a
// line end: tab, form feed, LF and CR anywhere. The backslashes put in here stay single, since
// doubling has already happened.
std::string EscapeLineBreaksAndBlanks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    const char letter = c == '\t' ? 't' : c == '\f' ? 'f' : c == '\n' ? 'n' : c == '\r' ? 'r' : 0;
    if (letter != 0) {
      result += '\\';
      result += letter;
    } else {
      result += c;
    }
  }
  return result;
}

// The error for a file that may not be replaced: one that is no regular file cannot be read
// either, which names it.
[[noreturn]] void ThrowReplaceRefused(platform::ErrorCode code, const std::string& path) {
  if (code == platform::NotRegularFileError()) throw SdkLocationReadError(code, path);
  throw SdkLocationFileError(code, path);
}

}  // namespace

std::string EscapePropertyValue(std::string_view value) {
  // Backslashes are doubled first, so the backslashes put before colons stay single.
  std::string escaped =
      EscapeLineBreaksAndBlanks(ReplaceEach(ReplaceEach(value, '\\', "\\\\"), ':', "\\:"));
  // A reader skips the blanks after "=", so a leading space is kept by escaping it; the ones
  // after it are no longer leading. Tab and form feed are escaped already.
  if (escaped.starts_with(' ')) escaped.insert(0, 1, '\\');
  return escaped;
}

std::string SdkLocationFilePath(const std::string& project_file_name) {
  return sdk_location::native::SdkLocationFilePath(project_file_name);
}

std::vector<properties::NewLine> SdkLocationLines(std::string_view sdk_path,
                                                  std::string_view ndk_path) {
  return {{"sdk.dir", "sdk.dir=" + EscapePropertyValue(sdk_path)},
          {"ndk.dir", "ndk.dir=" + EscapePropertyValue(ndk_path)}};
}

properties::MergedFile MergeSdkLocationFile(std::string_view old_bytes, std::string_view sdk_path,
                                            std::string_view ndk_path) {
  // A file without any line (also one that is not there) gets the two lines with CR LF.
  return properties::MergeLines(old_bytes, SdkLocationLines(sdk_path, ndk_path));
}

SdkLocationFileWrite::SdkLocationFileWrite(const platform::FileAt& file, std::string path,
                                           std::string_view sdk_path, std::string_view ndk_path)
    : path_(std::move(path)) {
  // The new content goes beside the old file and is moved over it when complete, so a failure
  // leaves the old file as it was instead of a missing or half-written one.
  if (platform::ErrorCode code = file_.Open(file)) ThrowReplaceRefused(code, path_);
  // Its other lines are kept, so a file that cannot be read is not replaced.
  if (platform::ErrorCode code = file_.ReadOld(merge_.old_bytes, merge_.exists)) {
    throw SdkLocationReadError(code, path_);
  }
  merge_.merged = MergeSdkLocationFile(merge_.old_bytes, sdk_path, ndk_path);
}

void SdkLocationFileWrite::Commit() {
  const std::string& content = merge_.merged.content;
  platform::ErrorCode code = file_.Write(content.data(), content.size());
  if (code == 0) code = file_.Commit();
  if (code != 0) throw SdkLocationFileError(code, path_);
}

SdkLocationMerge ProbeSdkLocationFile(const platform::FileAt& file, const std::string& path,
                                      std::string_view sdk_path, std::string_view ndk_path) {
  if (platform::ErrorCode code = platform::ProbeReplaceFile(file)) ThrowReplaceRefused(code, path);
  return ReadSdkLocationFile(file, path, sdk_path, ndk_path);
}

SdkLocationMerge ReadSdkLocationFile(const platform::FileAt& file, const std::string& path,
                                     std::string_view sdk_path, std::string_view ndk_path) {
  SdkLocationMerge merge;
  merge.exists = platform::IsExistingFile(file);
  if (merge.exists) {
    if (platform::ErrorCode code = platform::ReadWholeFile(file, merge.old_bytes)) {
      throw SdkLocationReadError(code, path);
    }
  }
  merge.merged = MergeSdkLocationFile(merge.old_bytes, sdk_path, ndk_path);
  return merge;
}

void WriteSdkLocationFile(const std::string& project_file_name, std::string_view sdk_path,
                          std::string_view ndk_path) {
  const std::string path = SdkLocationFilePath(project_file_name);
  platform::FileAt file;
  if (platform::ErrorCode code = platform::OpenFileAt(path, file)) {
    throw SdkLocationFileError(code, path);
  }
  SdkLocationFileWrite(file, path, sdk_path, ndk_path).Commit();
}

InOutError SdkLocationFileError(int native_error, const std::string& path) {
  const platform::ErrorCode system = platform::SystemError(native_error);
  const InOutErrorCode code = in_out_codes::native::InOutCode(system != 0 ? system : native_error);
  if (code == InOutErrorCode::kNone) {
    return InOutError(code, platform::ErrorText(native_error), path);
  }
  return InOutError(code, InOutErrorMessage(code), path);
}

FileOpenError SdkLocationReadError(int native_error, const std::string& path) {
  return FileOpenError(path, platform::ErrorText(native_error));
}

}  // namespace orva
