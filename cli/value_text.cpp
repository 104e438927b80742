/*
 * Turns raw value bytes into text for a listing, a message or JSON. ListingText escapes byte by
 * byte and QuotedText adds quotes around its result, while JsonString works on whole UTF-8
 * sequences.
 */
#include "value_text.h"

#include <cstddef>

#include "utf8.h"

namespace orva::cli {

std::string ListingText(std::string_view value) {
  std::string text;
  for (char c : value) {
    switch (c) {
      case '\\':
        text += "\\\\";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\r':
        text += "\\r";
        break;
      default:
        text += c;
    }
  }
  return text;
}

std::string QuotedText(std::string_view value) {
  std::string text = "\"";
  for (char c : ListingText(value)) {
    if (c == '"') text += '\\';
    text += c;
  }
  return text + "\"";
}

// `lossy` is set but never cleared, so one flag, started as false, can gather several calls.
std::string JsonString(std::string_view value, bool& lossy) {
  static const char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  while (!value.empty()) {
    unsigned char c = static_cast<unsigned char>(value[0]);
    std::size_t length = Utf8SequenceLength(value, 0);
    if (length == 0) {
      json += "\\ufffd";
      lossy = true;
      value.remove_prefix(1);
      continue;
    }
    if (length > 1) {
      json.append(value.substr(0, length));
    } else if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\r') {
      json += "\\r";
    } else if (c == '\t') {
      json += "\\t";
    } else if (c < 0x20) {
      json += "\\u00";
      json += kHex[c >> 4];
      json += kHex[c & 15];
    } else {
      json += static_cast<char>(c);
    }
    value.remove_prefix(length);
  }
  return json + "\"";
}

}  // namespace orva::cli
