// The demo's local.properties: where its Android build finds the SDK and the NDK.
#pragma once

#include <string>
#include <string_view>

#include "errors.h"

namespace orva {

// Writes "sdk.dir=" and "ndk.dir=" lines, properties-escaped, into local.properties one folder
// above the folder of `project_file_name`. Throws InOutError with the file system's code.
void WriteSdkLocationFile(const std::string& project_file_name, std::string_view sdk_path,
                          std::string_view ndk_path);

// The error WriteSdkLocationFile raises for the file system's error `native_error`: the code of
// the input/output table with its message, or, where the table has none, InOutErrorCode::kNone
// with the system's own text.
InOutError SdkLocationFileError(int native_error);

// The file WriteSdkLocationFile writes for `project_file_name`, and the bytes it writes there.
struct SdkLocationFile {
  std::string path;
  std::string content;
};
SdkLocationFile SdkLocationFileFor(const std::string& project_file_name, std::string_view sdk_path,
                                   std::string_view ndk_path);

// A path as it stands after "sdk.dir=" or "ndk.dir=": "\" -> "\\", then ":" -> "\:", then tab,
// form feed, LF and CR -> "\t", "\f", "\n", "\r" and a leading space -> "\ ", so a properties
// reader gives back the path exactly. The two key prefixes need no escaping.
std::string EscapePropertyValue(std::string_view value);

}  // namespace orva
