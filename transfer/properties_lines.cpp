// The reading rules follow java.util.Properties.load(Reader) step by step: how a line ends, which
// lines are blank or comments, when a line continues, where a key ends and how its escapes read.
#include "properties_lines.h"

#include <optional>

#include "utf8.h"

namespace orva::properties {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

std::string_view SkipBlanks(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  return text.substr(at);
}

// An odd number of backslashes at the end asks for the next line to continue this one.
bool AsksForContinuation(std::string_view content) {
  std::size_t run = 0;
  while (run < content.size() && content[content.size() - 1 - run] == '\\') ++run;
  return run % 2 == 1;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The key's escapes undone: \t \n \r \f, \uXXXX (each code unit as UTF-8), and any other
// character after a backslash as itself. False for a \u without four hexadecimal digits.
bool UnescapeKey(std::string_view raw, std::string& key) {
  key.clear();
  for (std::size_t at = 0; at < raw.size();) {
    char c = raw[at++];
    if (c != '\\' || at == raw.size()) {
      key += c;
      continue;
    }
    c = raw[at++];
    switch (c) {
      case 't':
        key += '\t';
        break;
      case 'n':
        key += '\n';
        break;
      case 'r':
        key += '\r';
        break;
      case 'f':
        key += '\f';
        break;
      case 'u': {
        if (raw.size() - at < 4) return false;
        unsigned code = 0;
        for (int digit = 0; digit < 4; ++digit) {
          const int value = HexDigit(raw[at++]);
          if (value < 0) return false;
          code = code * 16 + static_cast<unsigned>(value);
        }
        AppendUtf8(code, key);
        break;
      }
      default:
        key += c;
        break;
    }
  }
  return true;
}

// Collects a logical line's key as its pieces come in: the key ends at the first "=", ":" or
// blank that no backslash escapes, counted over the joined pieces.
class KeyScanner {
 public:
  void Feed(std::string_view piece) {
    for (char c : piece) {
      if (done_) return;
      if (!escaped_ && (c == '=' || c == ':' || IsBlank(c))) {
        done_ = true;
        return;
      }
      escaped_ = c == '\\' && !escaped_;
      raw_ += c;
    }
  }
  const std::string& Raw() const { return raw_; }

 private:
  std::string raw_;
  bool escaped_ = false;
  bool done_ = false;
};

}  // namespace

SegmentReader::Line SegmentReader::ReadLine() {
  Line line{pos_, pos_, pos_};
  const std::size_t stop = text_.find_first_of("\r\n", pos_);
  if (stop == std::string_view::npos) {
    line.content_end = line.end = text_.size();
  } else {
    line.content_end = stop;
    const bool pair = text_[stop] == '\r' && stop + 1 < text_.size() && text_[stop + 1] == '\n';
    line.end = stop + (pair ? 2 : 1);
  }
  pos_ = line.end;
  return line;
}

bool SegmentReader::Next(Segment& segment) {
  if (pos_ >= text_.size()) return false;
  segment = Segment();
  Line line = ReadLine();
  segment.begin = line.begin;
  segment.lines = 1;
  auto finish = [&](Segment::Kind kind) {
    segment.kind = kind;
    segment.end = line.end;
    segment.line_end_size = line.end - line.content_end;
    return true;
  };
  auto content = [&] {
    return SkipBlanks(text_.substr(line.begin, line.content_end - line.begin));
  };

  auto starts_nothing = [](std::string_view text) {
    return text.empty() || text[0] == '#' || text[0] == '!';
  };
  std::string_view piece = content();
  if (piece.empty()) return finish(Segment::Kind::kBlank);
  if (piece[0] == '#' || piece[0] == '!') return finish(Segment::Kind::kComment);
  // A line of one backslash continues into the next line with nothing of its own, so the reader
  // reads that line as the start of a logical line: one that starts an entry takes the backslash
  // lines in (they go with it when it is removed), while a blank line or a comment ends them as a
  // blank stretch. At the file's end they make an entry with the empty key, except after CR LF:
  // the reader looks for the end of the file only after a line's first line-end character.
  while (piece == "\\") {
    if (pos_ >= text_.size()) {
      segment.continued_at_end = true;
      const bool crlf = line.end - line.content_end == 2;
      return finish(crlf ? Segment::Kind::kBlank : Segment::Kind::kEntry);
    }
    const Line last = line;
    line = ReadLine();
    piece = content();
    if (starts_nothing(piece)) {
      pos_ = line.begin;
      line = last;
      return finish(Segment::Kind::kBlank);
    }
    ++segment.lines;
  }

  KeyScanner key;
  for (;;) {
    const bool continued = AsksForContinuation(piece);
    key.Feed(continued ? piece.substr(0, piece.size() - 1) : piece);
    if (!continued) break;
    if (pos_ >= text_.size()) {
      segment.continued_at_end = true;
      break;
    }
    line = ReadLine();
    ++segment.lines;
    // The continuation's leading blanks are not part of the value; a line with nothing else
    // ends the logical line.
    piece = content();
    if (piece.empty()) break;
  }
  segment.malformed_key = !UnescapeKey(key.Raw(), segment.key);
  return finish(Segment::Kind::kEntry);
}

std::string_view LineEndOf(std::string_view text) {
  if (text.find('\r') == std::string_view::npos && text.find('\n') != std::string_view::npos) {
    return "\n";
  }
  return "\r\n";
}

MergedFile MergeLines(std::string_view old_text, const std::vector<NewLine>& lines) {
  MergedFile merged;
  merged.content.reserve(old_text.size() + 64);
  const std::string_view line_end = LineEndOf(old_text);
  std::vector<bool> placed(lines.size(), false);

  auto line_of = [&](const Segment& segment) -> std::optional<std::size_t> {
    if (segment.kind != Segment::Kind::kEntry || segment.malformed_key) return std::nullopt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].key == segment.key) return i;
    }
    return std::nullopt;
  };
  auto old_line = [&](const Segment& segment) {
    return std::string(
        old_text.substr(segment.begin, segment.end - segment.line_end_size - segment.begin));
  };
  // `next_starts_with_lf`: the segment after this one begins with LF.
  auto put = [&](const Segment& segment, bool next_starts_with_lf) {
    const std::string_view bytes = old_text.substr(segment.begin, segment.end - segment.begin);
    const std::optional<std::size_t> index = line_of(segment);
    if (!index) {
      merged.content += bytes;
      merged.kept_lines += segment.lines;
      return;
    }
    if (placed[*index]) {
      merged.changes.push_back({LineChange::Kind::kRemoved, old_line(segment), {}});
      // Gone, it would let a lone CR before it and an LF after it run together into one CR LF,
      // which takes a line away: an empty line stays in its place (CR LF, as the file has CR).
      if (next_starts_with_lf && !merged.content.empty() && merged.content.back() == '\r') {
        merged.content += line_end;
      }
      return;
    }
    placed[*index] = true;
    // The new line keeps the old one's own line end, so an unchanged value leaves the line as it
    // was.
    std::string replacement = lines[*index].text;
    replacement += old_text.substr(segment.end - segment.line_end_size, segment.line_end_size);
    const LineChange::Kind kind =
        replacement == bytes ? LineChange::Kind::kUnchanged : LineChange::Kind::kReplaced;
    merged.changes.push_back({kind, old_line(segment), lines[*index].text});
    merged.content += replacement;
  };
  auto add_missing = [&] {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (placed[i]) continue;
      if (!merged.content.empty() && merged.content.back() != '\n' &&
          merged.content.back() != '\r') {
        merged.content += line_end;
      }
      merged.content += lines[i].text;
      merged.content += line_end;
      merged.changes.push_back({LineChange::Kind::kAdded, {}, lines[i].text});
      placed[i] = true;
    }
  };

  // Each segment is put once the next one is known, so the last one can be looked at apart.
  SegmentReader reader(old_text);
  Segment segment;
  std::optional<Segment> held;
  while (reader.Next(segment)) {
    if (held) put(*held, old_text[segment.begin] == '\n');
    held = std::move(segment);
  }
  if (held && held->continued_at_end && !line_of(*held)) {
    add_missing();
    put(*held, false);
  } else {
    if (held) put(*held, false);
    add_missing();
  }
  return merged;
}

}  // namespace orva::properties
