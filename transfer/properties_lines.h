// The lines of a properties file as java.util.Properties reads them (Gradle reads local.properties
// so), and a merge that puts new lines in place for a few keys while every other byte stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orva::properties {

// A stretch of the file the reader takes as one unit: a blank line, a comment line, or the
// logical line of one entry (its key, its value and any continuation lines, and the lines of one
// backslash before it, which continue into it). The segments of a file follow each other without
// a gap and cover all of it.
struct Segment {
  enum class Kind : std::uint8_t { kBlank, kComment, kEntry };
  Kind kind = Kind::kBlank;
  std::size_t begin = 0;          // its first byte, leading blanks included
  std::size_t end = 0;            // past its last line end, or the file's end
  std::size_t line_end_size = 0;  // the bytes of that last line end: 0 at the file's end, 1, 2
  std::size_t lines = 0;          // the file's lines it spans
  // A segment whose last line ends in a continuation that the file does not hold: anything put
  // after it would join it (an entry's value, or lines of one backslash, which join what follows).
  bool continued_at_end = false;
  // An entry's key with its escapes undone, as UTF-8; \uXXXX that is not four hexadecimal digits
  // (which the reader refuses with the whole file) leaves `malformed_key` set.
  std::string key;
  bool malformed_key = false;
};

// Hands out the segments of `text` one at a time, so that a large file needs no list of them.
class SegmentReader {
 public:
  explicit SegmentReader(std::string_view text) : text_(text) {}
  // The next segment, or false at the end of the text.
  bool Next(Segment& segment);

 private:
  // The line starting at pos_: its content and the size of its line end (LF, CR or CR LF).
  struct Line {
    std::size_t begin;
    std::size_t content_end;
    std::size_t end;
  };
  Line ReadLine();

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The line end new lines take: LF when `text` holds line ends and every one is LF alone, else
// CR LF (also for a text without any, as a new file gets).
std::string_view LineEndOf(std::string_view text);

// A line to put in place of the key's lines: `text` is the whole line without its line end.
struct NewLine {
  std::string key;
  std::string text;
};

// What the merge did to one line of a key: in the order of the file, those removed where they
// stood and those added where they were put.
struct LineChange {
  enum class Kind : std::uint8_t { kUnchanged, kReplaced, kRemoved, kAdded };
  Kind kind = Kind::kUnchanged;
  std::string old_text;  // the old logical line without its last line end; may span lines
  std::string new_text;  // the new line without its line end
};

struct MergedFile {
  std::string content;
  std::vector<LineChange> changes;
  std::size_t kept_lines = 0;  // the lines outside the keys' lines, all kept as they were
};

// `old_text` with each new line in place: the first logical line of its key is replaced (its
// continuation lines with it, its own line end kept), later ones of that key are removed (the
// reader takes the last), and a key the file lacks is added after the last line, in the order
// given, with the file's line end, a line end put first where the last line has none. Should
// the last line be continued at the file's end, the added lines go before it, so that it keeps
// its value. A removed line between a line ending in a lone CR and one starting with LF leaves
// an empty line (CR LF), so that those two do not become one line. Every other byte stays as it
// was.
MergedFile MergeLines(std::string_view old_text, const std::vector<NewLine>& lines);

}  // namespace orva::properties
