// The settings file as a model: sections in file order, each with its entries and comments in
// file order. Parse() builds it from a file's bytes, Serialise() gives the bytes of the whole
// file again. Lookups ignore the case of A-Z and take the first match; writes keep the key as the
// file spells it. Values are held as UTF-8 whatever the file's encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ini_encoding.h"

namespace orva {

class IniFile {
 public:
  // An empty model, as for a file that does not exist yet (UTF-8 without a mark).
  IniFile() = default;

  // The model of a file's bytes. Any bytes give a model; nothing here fails.
  static IniFile Parse(std::string_view bytes);

  // The whole file: sections, one empty line between them, CR LF after every line, in the
  // encoding the file was read in (with its byte-order mark).
  std::string Serialise() const;

  // The value of the entry as the file holds it, or nothing when the section or the entry is
  // missing.
  std::optional<std::string> FindValue(std::string_view section, std::string_view key) const;

  // The entry's value with one pair of surrounding quotes removed (see StripQuotes), or
  // `default_value` when the section or the entry is missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value) const;

  // Sets the value of the first matching entry; a missing entry is appended at the end of its
  // section, a missing section after the last one. The value is written as it is, so it must not
  // hold CR or LF (the settings store encodes such values first).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  TextEncoding Encoding() const { return encoding_; }

 private:
  struct Line {
    bool is_comment = false;
    std::string key;    // entries only
    std::string value;  // an entry's value, or a comment's whole text
  };
  struct Section {
    std::string name;
    // The comment block before the first section line: `name` is its first line, written
    // without brackets, and it is never found by name.
    bool is_leading_block = false;
    std::vector<Line> lines;
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);

  std::vector<Section> sections_;
  TextEncoding encoding_ = TextEncoding::kUtf8;
};

// The read rule for quoted values: a value of two or more characters that begins with `"` or `'`
// and ends with the same character loses those two characters; any other value is unchanged.
std::string StripQuotes(std::string_view value);

// True for the bytes 00 to 20, which reading strips from both ends of a line, a key and a value.
bool IsBlankByte(char c);

}  // namespace orva
