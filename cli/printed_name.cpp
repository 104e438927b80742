#include "printed_name.h"

#include <cstddef>

#include "utf8.h"

namespace orva::cli {
namespace {

// The length of the printable character at `i`, or 0 when the bytes there must be escaped: a
// control character of C0, DEL, one of C1 (U+0080 to U+009F, which some terminals obey as ESC
// sequences), or a byte that starts no well-formed UTF-8 sequence.
std::size_t PrintableLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x20 || lead == 0x7F) return 0;
  const std::size_t length = Utf8SequenceLength(text, i);
  if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return 0;
  return length;
}

bool IsPrintable(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = PrintableLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// The escape of one byte as the shell's $'...' and C write it.
void AppendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\v':
      out += "\\v";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      out += '\\';
      out += static_cast<char>('0' + (c >> 6));
      out += static_cast<char>('0' + ((c >> 3) & 7));
      out += static_cast<char>('0' + (c & 7));
  }
}

// 'text' in the shell's quoting, with $'...' for the bytes that cannot be shown. Inside single
// quotes the shell takes every byte as it is, so only ' itself needs the '\'' form.
std::string ShellQuoted(std::string_view text) {
  std::string out = "'";
  bool escaping = false;  // inside $'...'
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = PrintableLength(text, i);
    if (length == 0) {
      if (!escaping) out += "'$'";
      escaping = true;
      AppendEscape(out, static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    if (escaping) out += "''";
    escaping = false;
    if (text[i] == '\'') {
      out += "'\\''";
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out + "'";
}

}  // namespace

std::string PrintedName(std::string_view name) {
  if (!name.empty() && IsPrintable(name)) return std::string(name);
  return ShellQuoted(name);
}

std::string QuotedArgument(std::string_view argument) { return ShellQuoted(argument); }

std::string PrintedMessage(std::string_view message) {
  if (IsPrintable(message)) return std::string(message);
  std::string out;
  for (std::size_t i = 0; i < message.size();) {
    const std::size_t length = PrintableLength(message, i);
    if (length == 0) {
      AppendEscape(out, static_cast<unsigned char>(message[i]));
      ++i;
    } else {
      if (message[i] == '\\') out += '\\';
      out.append(message.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace orva::cli
