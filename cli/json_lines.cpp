#include "json_lines.h"

#include <cstddef>

#include "utf8.h"

namespace orva::cli::json {
namespace {

void AppendUnicodeEscape(std::string& out, unsigned code) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 15];
}

// The code point of the well-formed sequence of `length` bytes at the start of `text`.
unsigned CodePoint(std::string_view text, std::size_t length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if (length == 1) return byte(0);
  unsigned code = byte(0) & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (byte(k) & 0x3Fu);
  return code;
}

}  // namespace

std::string String(std::string_view text, bool& lossy) {
  std::string out = "\"";
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text, 0);
    if (length == 0) {
      out += "\\ufffd";
      lossy = true;
      text.remove_prefix(1);
      continue;
    }
    const unsigned code = CodePoint(text, length);
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code == '\n') {
      out += "\\n";
    } else if (code == '\r') {
      out += "\\r";
    } else if (code == '\t') {
      out += "\\t";
    } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029) {
      // U+2028 and U+2029 end a line for some readers of JSON Lines (JavaScript's, Python's
      // str.splitlines), C1 controls start terminal sequences.
      AppendUnicodeEscape(out, code);
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out + "\"";
}

std::string Base64(std::string_view bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    out += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return out;
}

void Object::Name(std::string_view name) {
  if (!fields_.empty()) fields_ += ", ";
  bool lossy = false;
  fields_ += String(name, lossy);
  fields_ += ": ";
}

Object& Object::Text(std::string_view name, std::string_view bytes) {
  bool lossy = false;
  Name(name);
  fields_ += String(bytes, lossy);
  if (lossy) {
    Name(std::string(name) + "_base64");
    fields_ += '"' + Base64(bytes) + '"';
  }
  return *this;
}

Object& Object::TextOrNull(std::string_view name, const std::optional<std::string_view>& bytes) {
  if (!bytes) return Null(name);
  return Text(name, *bytes);
}

Object& Object::Bool(std::string_view name, bool value) {
  Name(name);
  fields_ += value ? "true" : "false";
  return *this;
}

Object& Object::Number(std::string_view name, std::int64_t value) {
  Name(name);
  fields_ += std::to_string(value);
  return *this;
}

Object& Object::Null(std::string_view name) {
  Name(name);
  fields_ += "null";
  return *this;
}

Object& Object::Json(std::string_view name, std::string_view json) {
  Name(name);
  fields_ += json;
  return *this;
}

Array& Array::Add(std::string_view json) {
  if (!items_.empty()) items_ += ", ";
  items_ += json;
  return *this;
}

}  // namespace orva::cli::json
