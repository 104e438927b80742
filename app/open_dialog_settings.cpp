/*
 * Splits the filter at each bar, then pairs neighbouring parts: "A|*.a|B" gives (A, *.a).
 */
#include "open_dialog_settings.h"

namespace orva {

std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& filter) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const auto bar = filter.find('|', start);
    // The last part runs to the end; an empty filter yields one part and no pair.
    parts.push_back(filter.substr(start, bar == std::string::npos ? bar : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
  return pairs;
}

}  // namespace orva
