#include "value_text.h"

#include <cstddef>

namespace orva::cli {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when its first byte
// does not begin one (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut).
std::size_t Utf8SequenceLength(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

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

std::string JsonString(std::string_view value, bool& lossy) {
  static const char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  while (!value.empty()) {
    unsigned char c = static_cast<unsigned char>(value[0]);
    std::size_t length = Utf8SequenceLength(value);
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
