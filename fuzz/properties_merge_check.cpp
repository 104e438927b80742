#include "properties_merge_check.h"

#include <cstddef>

#include "properties_lines.h"
#include "sdk_location_file.h"
#include "utf8.h"

namespace orva::fuzz {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

// Properties.LineReader.readLine, step by step: the next logical line with its continuations
// joined, their line ends and the backslashes before them dropped; false at the end.
class JavaLineReader {
 public:
  explicit JavaLineReader(std::string_view text) : text_(text) {}

  bool ReadLine(std::string& line) {
    line.clear();
    bool skip_blanks = true;
    bool appended_line_begin = false;
    bool preceding_backslash = false;
    for (;;) {
      if (at_ >= text_.size()) {
        if (line.empty()) return false;
        if (preceding_backslash) line.pop_back();
        return true;
      }
      const char c = text_[at_++];
      if (skip_blanks) {
        if (IsBlank(c)) continue;
        if (!appended_line_begin && (c == '\r' || c == '\n')) continue;
        skip_blanks = false;
        appended_line_begin = false;
      }
      if (line.empty() && (c == '#' || c == '!')) {
        // A comment runs to its line end; at the end of the text there is no line.
        for (;;) {
          if (at_ >= text_.size()) return false;
          const char b = text_[at_++];
          if (b == '\n' || b == '\r') break;
        }
        skip_blanks = true;
        continue;
      }
      if (c != '\n' && c != '\r') {
        line += c;
        preceding_backslash = c == '\\' ? !preceding_backslash : false;
        continue;
      }
      if (line.empty()) {
        skip_blanks = true;
        continue;
      }
      // The end of the text is looked for after the line end's first character only.
      if (at_ >= text_.size()) {
        if (preceding_backslash) line.pop_back();
        return true;
      }
      if (!preceding_backslash) return true;
      line.pop_back();
      skip_blanks = true;
      appended_line_begin = true;
      preceding_backslash = false;
      if (c == '\r') {
        if (at_ >= text_.size()) return true;
        if (text_[at_] == '\n') ++at_;
      }
    }
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Properties.loadConvert. False for a malformed \uXXXX; `out` then ends with the rest as it
// stands.
bool LoadConvert(std::string_view raw, std::string& out) {
  out.clear();
  for (std::size_t at = 0; at < raw.size();) {
    char c = raw[at++];
    if (c != '\\') {
      out += c;
      continue;
    }
    // The line reader leaves no unescaped backslash at a line's end, and a key ends only after
    // an even run, so a character always follows.
    if (at >= raw.size()) {
      out += c;
      break;
    }
    c = raw[at++];
    if (c != 'u') {
      out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c == 'f' ? '\f' : c;
      continue;
    }
    if (raw.size() - at < 4) {
      out += raw.substr(at - 2);
      return false;
    }
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      const char d = raw[at + i];
      unsigned digit;
      if (d >= '0' && d <= '9') {
        digit = d - '0';
      } else if (d >= 'a' && d <= 'f') {
        digit = d - 'a' + 10;
      } else if (d >= 'A' && d <= 'F') {
        digit = d - 'A' + 10;
      } else {
        out += raw.substr(at - 2);
        return false;
      }
      code = code * 16 + digit;
    }
    at += 4;
    AppendUtf8(code, out);
  }
  return true;
}

std::string Show(std::string_view bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    if (c == '\\') {
      shown += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kDigits[c >> 4];
      shown += kDigits[c & 0x0F];
    }
  }
  return shown;
}

std::string ShowEntries(const std::vector<JavaEntry>& entries) {
  std::string shown;
  for (const JavaEntry& entry : entries) {
    shown += "  [" + Show(entry.key) + (entry.malformed_key ? "]!" : "]") + " = [" +
             Show(entry.value) + (entry.malformed_value ? "]!" : "]") + "\n";
  }
  return shown;
}

// The entries' keys by the merge's own reader, as JavaEntry with empty values.
std::vector<JavaEntry> KeysByTheMergesReader(std::string_view text) {
  std::vector<JavaEntry> keys;
  properties::SegmentReader reader(text);
  properties::Segment segment;
  while (reader.Next(segment)) {
    if (segment.kind != properties::Segment::Kind::kEntry) continue;
    JavaEntry entry;
    entry.malformed_key = segment.malformed_key;
    // A malformed key's text is not comparable: the two readers keep different parts of it.
    if (!segment.malformed_key) entry.key = segment.key;
    keys.push_back(std::move(entry));
  }
  return keys;
}

std::vector<JavaEntry> KeysOf(std::vector<JavaEntry> entries) {
  for (JavaEntry& entry : entries) {
    entry.value.clear();
    entry.malformed_value = false;
    if (entry.malformed_key) entry.key.clear();
  }
  return entries;
}

bool IsNewKey(const JavaEntry& entry) {
  return !entry.malformed_key && (entry.key == "sdk.dir" || entry.key == "ndk.dir");
}

// The segments that are not the two keys' logical lines, each as its bytes, in their order.
std::vector<std::string> OtherSegments(std::string_view text) {
  std::vector<std::string> others;
  properties::SegmentReader reader(text);
  properties::Segment segment;
  while (reader.Next(segment)) {
    const bool new_key = segment.kind == properties::Segment::Kind::kEntry &&
                         !segment.malformed_key &&
                         (segment.key == "sdk.dir" || segment.key == "ndk.dir");
    if (!new_key) others.emplace_back(text.substr(segment.begin, segment.end - segment.begin));
  }
  return others;
}

// True when the merged file's other segments are the old file's, byte for byte and in their
// order, but for two things the merge may do: put a line end after the old last line, and leave
// an empty CR LF line where a removed line lay between a lone CR and an LF.
bool KeepsOtherSegments(const std::vector<std::string>& old_others,
                        const std::vector<std::string>& new_others, std::string_view line_end) {
  std::size_t i = 0;
  for (const std::string& segment : new_others) {
    if (i < old_others.size() && segment == old_others[i]) {
      ++i;
    } else if (i + 1 == old_others.size() && segment == old_others[i] + std::string(line_end)) {
      ++i;
    } else if (segment != "\r\n") {
      return false;
    }
  }
  return i == old_others.size();
}

std::string ShowSegments(const std::vector<std::string>& segments) {
  std::string shown;
  for (const std::string& segment : segments) shown += "  [" + Show(segment) + "]\n";
  return shown;
}

}  // namespace

std::vector<JavaEntry> ReadAsJava(std::string_view text) {
  std::vector<JavaEntry> entries;
  JavaLineReader reader(text);
  std::string line;
  while (reader.ReadLine(line)) {
    // Properties.load0: the key ends at the first unescaped "=", ":" or blank; blanks and one
    // "=" or ":" after it are skipped.
    std::size_t key_end = 0;
    std::size_t value_start = line.size();
    bool has_separator = false;
    bool preceding_backslash = false;
    for (; key_end < line.size(); ++key_end) {
      const char c = line[key_end];
      if ((c == '=' || c == ':') && !preceding_backslash) {
        value_start = key_end + 1;
        has_separator = true;
        break;
      }
      if (IsBlank(c) && !preceding_backslash) {
        value_start = key_end + 1;
        break;
      }
      preceding_backslash = c == '\\' ? !preceding_backslash : false;
    }
    for (; value_start < line.size(); ++value_start) {
      const char c = line[value_start];
      if (IsBlank(c)) continue;
      if (!has_separator && (c == '=' || c == ':')) {
        has_separator = true;
        continue;
      }
      break;
    }
    JavaEntry entry;
    const std::string_view view(line);
    entry.malformed_key = !LoadConvert(view.substr(0, key_end), entry.key);
    entry.malformed_value = !LoadConvert(view.substr(value_start), entry.value);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string PropertiesMergeFault(std::string_view input) {
  std::string_view sdk = "/opt/sdk";
  std::string_view ndk = "C:\\ndk r1";
  std::string_view old_text = input;
  const std::size_t first = input.find('\0');
  const std::size_t second = first == std::string_view::npos ? first : input.find('\0', first + 1);
  if (second != std::string_view::npos) {
    sdk = input.substr(0, first);
    ndk = input.substr(first + 1, second - first - 1);
    old_text = input.substr(second + 1);
  }
  const std::string about =
      "sdk [" + Show(sdk) + "] ndk [" + Show(ndk) + "]\nold file [" + Show(old_text) + "]\n";

  const properties::MergedFile merged = MergeSdkLocationFile(old_text, sdk, ndk);
  const std::string& text = merged.content;
  const std::string shown = about + "merged file [" + Show(text) + "]\n";

  const std::vector<JavaEntry> old_entries = ReadAsJava(old_text);
  const std::vector<JavaEntry> new_entries = ReadAsJava(text);
  if (KeysByTheMergesReader(old_text) != KeysOf(old_entries)) {
    return "the merge's reader finds other entries in the old file than Java's rules\n" + about +
           "Java's rules:\n" + ShowEntries(old_entries) + "the merge's reader:\n" +
           ShowEntries(KeysByTheMergesReader(old_text));
  }
  if (KeysByTheMergesReader(text) != KeysOf(new_entries)) {
    return "the merge's reader finds other entries in the merged file than Java's rules\n" + shown +
           "Java's rules:\n" + ShowEntries(new_entries) + "the merge's reader:\n" +
           ShowEntries(KeysByTheMergesReader(text));
  }

  std::vector<JavaEntry> expected;
  for (const JavaEntry& entry : old_entries) {
    if (!IsNewKey(entry)) expected.push_back(entry);
  }
  std::vector<JavaEntry> others;
  std::vector<JavaEntry> sdk_entries;
  std::vector<JavaEntry> ndk_entries;
  for (const JavaEntry& entry : new_entries) {
    if (!IsNewKey(entry)) {
      others.push_back(entry);
    } else {
      (entry.key == "sdk.dir" ? sdk_entries : ndk_entries).push_back(entry);
    }
  }
  const JavaEntry sdk_entry{"sdk.dir", std::string(sdk)};
  const JavaEntry ndk_entry{"ndk.dir", std::string(ndk)};
  if (others != expected || sdk_entries != std::vector<JavaEntry>{sdk_entry} ||
      ndk_entries != std::vector<JavaEntry>{ndk_entry}) {
    return "the merged file's entries are not the old ones with the two new paths\n" + shown +
           "old entries:\n" + ShowEntries(old_entries) + "merged entries:\n" +
           ShowEntries(new_entries);
  }

  const std::vector<std::string> old_others = OtherSegments(old_text);
  const std::vector<std::string> new_others = OtherSegments(text);
  if (!KeepsOtherSegments(old_others, new_others, properties::LineEndOf(old_text))) {
    return "the merge changed lines outside the two keys' lines\n" + shown + "old:\n" +
           ShowSegments(old_others) + "new:\n" + ShowSegments(new_others);
  }

  const properties::MergedFile again = MergeSdkLocationFile(text, sdk, ndk);
  if (again.content != text) {
    return "merging the merged file again changed it\n" + shown + "again [" + Show(again.content) +
           "]\n";
  }
  if (again.changes.size() != 2 ||
      again.changes[0].kind != properties::LineChange::Kind::kUnchanged ||
      again.changes[1].kind != properties::LineChange::Kind::kUnchanged) {
    return "merging the merged file again reports changes\n" + shown;
  }
  return {};
}

}  // namespace orva::fuzz
