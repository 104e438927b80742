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

std::string PropertyLine(std::string_view key, std::string_view value) {
  std::string line(key);
  line += value;
  return EscapeProperty(line) + "\r\n";
}

}  // namespace

std::string EscapeProperty(std::string_view line) {
  // Backslashes are doubled first, so the backslashes put before colons stay single.
  return ReplaceEach(ReplaceEach(line, '\\', "\\\\"), ':', "\\:");
}

void WriteSdkLocationFile(const std::string& project_file_name, std::string_view sdk_path,
                          std::string_view ndk_path) {
  const std::string path = path_rules::native::SdkLocationFilePath(project_file_name);
  const std::string content =
      PropertyLine("sdk.dir=", sdk_path) + PropertyLine("ndk.dir=", ndk_path);
  // Written beside the old file and moved over it when complete, so a failure leaves the old
  // file as it was instead of a missing or half-written one.
  if (platform::ErrorCode code = platform::ReplaceFileWhole(path, content)) {
    const int in_out_code = path_rules::native::InOutCode(code);
    if (in_out_code == path_rules::kNoInOutCode) {
      throw InOutError(in_out_code, platform::ErrorText(code));
    }
    throw InOutError(in_out_code);
  }
}

}  // namespace orva
