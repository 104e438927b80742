#include "platform/error_details.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace orva::platform {
namespace {

// Beside kOwnErrorBit: the rest of the code is an index into the table.
constexpr ErrorCode kDetailBit = 0x10000000;
// Far more than one run meets (a text per refusing folder and per other user); past it a refusal
// is still reported, without its detail.
constexpr std::size_t kMaxDetails = 1 << 16;

struct Detail {
  std::string text;
  ErrorCode system;
};

struct DetailTable {
  std::mutex lock;
  std::vector<Detail> details;
  std::map<std::pair<std::string, ErrorCode>, ErrorCode> codes;
};

DetailTable& Table() {
  static DetailTable table;
  return table;
}

}  // namespace

ErrorCode DetailedError(ErrorCode system, const std::string& text, ErrorCode fallback) {
  DetailTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.codes.find({text, system});
  if (found != table.codes.end()) return found->second;
  if (table.details.size() == kMaxDetails) return fallback;
  const ErrorCode code = kOwnErrorBit | kDetailBit | static_cast<ErrorCode>(table.details.size());
  table.details.push_back({text, system});
  table.codes.emplace(std::make_pair(text, system), code);
  return code;
}

bool FindDetail(ErrorCode code, std::string& text, ErrorCode& system) {
  constexpr ErrorCode kMarks = kOwnErrorBit | kDetailBit;
  if ((code & kMarks) != kMarks) return false;
  DetailTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  const auto index = static_cast<std::size_t>(code & ~kMarks);
  if (index >= table.details.size()) return false;
  text = table.details[index].text;
  system = table.details[index].system;
  return true;
}

ErrorCode FolderRefusedError(const std::string& folder, const char* what, ErrorCode system,
                             const std::string& system_text) {
  return DetailedError(system, "the folder \"" + folder + "\" " + what + ": " + system_text,
                       system);
}

ErrorCode SystemError(ErrorCode code) {
  std::string text;
  ErrorCode system = 0;
  if (FindDetail(code, text, system)) return system;
  return (code & kOwnErrorBit) != 0 ? 0 : code;
}

}  // namespace orva::platform
