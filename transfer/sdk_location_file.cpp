#include "sdk_location_file.h"

#include "errors.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"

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

std::string PropertyLine(std::string_view key, std::string_view value) {
  return std::string(key) + EscapePropertyValue(value) + "\r\n";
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

SdkLocationFile SdkLocationFileFor(const std::string& project_file_name, std::string_view sdk_path,
                                   std::string_view ndk_path) {
  return {path_rules::native::SdkLocationFilePath(project_file_name),
          PropertyLine("sdk.dir=", sdk_path) + PropertyLine("ndk.dir=", ndk_path)};
}

void WriteSdkLocationFile(const std::string& project_file_name, std::string_view sdk_path,
                          std::string_view ndk_path) {
  const auto [path, content] = SdkLocationFileFor(project_file_name, sdk_path, ndk_path);
  // Written beside the old file and moved over it when complete, so a failure leaves the old
  // file as it was instead of a missing or half-written one.
  if (platform::ErrorCode code = platform::ReplaceFileWhole(path, content)) {
    throw SdkLocationFileError(code);
  }
}

InOutError SdkLocationFileError(int native_error) {
  const InOutErrorCode code = path_rules::native::InOutCode(native_error);
  if (code == InOutErrorCode::kNone) return InOutError(code, platform::ErrorText(native_error));
  return InOutError(code);
}

}  // namespace orva
