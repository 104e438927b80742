#include "ini_file.h"

#include <utility>

#include "text_bytes.h"

namespace orva {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlankByte(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankByte(text.back())) text.remove_suffix(1);
  return text;
}

// The file's lines, trimmed, without the empty ones. CR LF, LF and CR all end a line; since
// empty lines go anyway, splitting at every CR and every LF gives the same result.
std::vector<std::string_view> NonEmptyLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    std::string_view line = Trim(text.substr(0, end));
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool IsSectionLine(std::string_view line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

bool IsCommentLine(std::string_view line) { return line.front() == ';'; }

}  // namespace

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

IniFile IniFile::Parse(std::string_view bytes) {
  IniFile file;
  file.encoding_ = DetectEncoding(bytes);
  const std::string text = DecodeText(bytes, file.encoding_);

  Section* current = nullptr;
  for (std::string_view line : NonEmptyLines(text)) {
    if (IsSectionLine(line)) {
      file.sections_.push_back({std::string(line.substr(1, line.size() - 2)), false, {}});
      current = &file.sections_.back();
      continue;
    }
    if (current == nullptr) {
      // Before the first section only a comment is kept: it opens the leading block, and the
      // lines after it belong to that block until the first section line.
      if (!IsCommentLine(line)) continue;
      file.sections_.push_back({std::string(line), true, {}});
      current = &file.sections_.back();
      continue;
    }
    Line entry;
    if (IsCommentLine(line)) {
      entry.is_comment = true;
      entry.value = line;
    } else if (std::size_t equals = line.find('='); equals == std::string_view::npos) {
      entry.value = line;
    } else {
      entry.key = Trim(line.substr(0, equals));
      entry.value = Trim(line.substr(equals + 1));
    }
    current->lines.push_back(std::move(entry));
  }
  return file;
}

std::string IniFile::Serialise() const {
  std::string text;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const Section& section = sections_[i];
    if (section.is_leading_block) {
      text += section.name;
    } else {
      text += '[';
      text += section.name;
      text += ']';
    }
    text += kLineEnd;
    for (const Line& line : section.lines) {
      if (!line.is_comment) {
        text += line.key;
        text += '=';
      }
      text += line.value;
      text += kLineEnd;
    }
    if (!section.is_leading_block && i + 1 < sections_.size()) text += kLineEnd;
  }
  return EncodeText(text, encoding_);
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  for (const Section& section : sections_) {
    if (!section.is_leading_block && EqualsIgnoringAsciiCase(section.name, name)) return &section;
  }
  return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

std::optional<std::string> IniFile::FindValue(std::string_view section_name,
                                              std::string_view key) const {
  const Section* section = FindSection(section_name);
  if (section == nullptr) return std::nullopt;
  for (const Line& line : section->lines) {
    if (!line.is_comment && EqualsIgnoringAsciiCase(line.key, key)) return line.value;
  }
  return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view default_value) const {
  std::optional<std::string> value = FindValue(section, key);
  return value ? StripQuotes(*value) : std::string(default_value);
}

void IniFile::WriteString(std::string_view section_name, std::string_view key,
                          std::string_view value) {
  Section* section = FindSection(section_name);
  if (section == nullptr) {
    sections_.push_back({std::string(section_name), false, {}});
    section = &sections_.back();
  }
  for (Line& line : section->lines) {
    if (!line.is_comment && EqualsIgnoringAsciiCase(line.key, key)) {
      line.value = value;
      return;
    }
  }
  section->lines.push_back({false, std::string(key), std::string(value)});
}

}  // namespace orva
