#include "stored_text.h"

#include "ini_file.h"

namespace orva {
namespace {

bool NeedsEscapedForm(std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos) return true;
  while (!value.empty() && IsBlankByte(value.front())) value.remove_prefix(1);
  return value.starts_with(kEscapedValueMarker);
}

// True when the file's read rules (trimming, then one pair of outer quotes off) would not give
// `value` back as it is.
bool ReadRulesWouldChange(std::string_view value) {
  if (value.empty()) return false;
  return IsBlankByte(value.front()) || IsBlankByte(value.back()) || StripQuotes(value) != value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Escape(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(kEscapedValueMarker);
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto byte = static_cast<unsigned char>(value[i]);
    bool last = i + 1 == value.size();
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || (byte == ' ' && last)) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

// Undoes Escape(). A backslash that starts no known escape (a hand-edited file) stays as it is.
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    char next = text[i + 1];
    if (next == '\\' || next == 'r' || next == 'n' || next == 't') {
      out += next == '\\' ? '\\' : next == 'r' ? '\r' : next == 'n' ? '\n' : '\t';
      ++i;
    } else if (next == 'x' && i + 3 < text.size() && HexDigit(text[i + 2]) >= 0 &&
               HexDigit(text[i + 3]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 3;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string EncodeStoredText(std::string_view value) {
  if (NeedsEscapedForm(value)) return Escape(value);
  // The wrapped text begins and ends with a quote, so trimming leaves it alone and the quote
  // rule takes off exactly the pair added here.
  if (ReadRulesWouldChange(value)) return '"' + std::string(value) + '"';
  return std::string(value);
}

std::string DecodeStoredText(std::string_view stored) {
  if (stored.starts_with(kEscapedValueMarker)) {
    return Unescape(stored.substr(kEscapedValueMarker.size()));
  }
  return StripQuotes(stored);
}

}  // namespace orva
