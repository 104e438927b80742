// orva-transfer read [--json] PROJECT: the seven values a project file holds.
#include <string>
#include <string_view>

#include "commands.h"
#include "configuration_table.h"
#include "configuration_transfer.h"

namespace orva::cli {
namespace {

// One value on one line: a line feed shows as "\n", a carriage return as "\r" and a backslash as
// "\\", so every line stands for exactly one value. All other bytes go out as they are.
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

// A JSON string. A byte that is not part of well-formed UTF-8 cannot be carried by JSON text; it
// is written as U+FFFD and reported through `lossy`.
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

}  // namespace

int ReadCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  bool json = false;
  std::string project;
  int names = 0;
  for (const std::string& arg : args) {
    if (arg == "--json") {
      json = true;
    } else {
      project = arg;
      ++names;
    }
  }
  if (names != 1) {
    err << kUsage;
    return 2;
  }

  ConfigurationTable table;
  if (!ReadConfiguration(project, table)) {
    err << "orva-transfer: \"" << project << "\" is not an existing file\n";
    return 1;
  }

  if (!json) {
    for (int row = kFirstRow; row <= kLastRow; ++row) {
      out << table.Key(row) << '=' << ListingText(table.Value(row)) << '\n';
    }
    return 0;
  }
  bool lossy = false;
  out << '{';
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    if (row != kFirstRow) out << ", ";
    out << JsonString(table.Key(row), lossy) << ": " << JsonString(table.Value(row), lossy);
  }
  out << "}\n";
  if (lossy) {
    err << "orva-transfer: bytes that are not UTF-8 were written as U+FFFD\n";
  }
  return 0;
}

}  // namespace orva::cli
