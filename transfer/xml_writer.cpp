// The saved form: one pass over the tree through a fixed-size buffer, streamed into the new file
// that then replaces the old one whole. The walk keeps its own stack, so a tree nested a million
// deep saves like a flat one.
#include "xml_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "errors.h"
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/staged_file.h"
#include "platform/write_probe.h"
#include "saved_form_sink.h"
#include "xml_reader_chars.h"

namespace orva::xml {
namespace {

constexpr char kTooLarge[] = "the saved document would be too large";

// How a byte is written in an attribute value or in text: 0 unchanged, 1 as a hexadecimal
// reference, otherwise an index into kNamedEscapes; kLineBreakByte only in text.
enum Escape : std::uint8_t {
  kPlain = 0,
  kHexReference,
  kQuot,
  kAmp,
  kApos,
  kLt,
  kGt,
  kLineBreakByte,
};

constexpr std::array<std::string_view, 8> kNamedEscapes = {
    "", "", "&quot;", "&amp;", "&apos;", "&lt;", "&gt;", "",
};

constexpr std::array<std::uint8_t, 256> AttributeEscapes() {
  std::array<std::uint8_t, 256> table{};
  for (int byte = 0; byte < 0x20; ++byte) table[byte] = kHexReference;
  table['"'] = kQuot;
  table['&'] = kAmp;
  table['\''] = kApos;
  table['<'] = kLt;
  return table;
}

constexpr std::array<std::uint8_t, 256> TextEscapes() {
  std::array<std::uint8_t, 256> table{};
  for (int byte = 0; byte < 0x20; ++byte) table[byte] = kHexReference;
  table['\n'] = kLineBreakByte;
  table['\r'] = kLineBreakByte;
  table['&'] = kAmp;
  table['<'] = kLt;
  table['>'] = kGt;
  return table;
}

constexpr std::array<std::uint8_t, 256> kAttributeEscapes = AttributeEscapes();
constexpr std::array<std::uint8_t, 256> kTextEscapes = TextEscapes();

// The bytes of a word that the tables above escape, marked as chars::WordStops marks them: every
// one of them, and nothing before the first.
constexpr std::uint64_t AttributeStops(std::uint64_t word) {
  return chars::WordStops(word, '"', '&', '\'', '<');
}
constexpr std::uint64_t TextStops(std::uint64_t word) {
  return chars::WordStops(word, '&', '<', '>');
}

// A line break and the indentation of the deepest level that project files reach, in one piece,
// for each of the two line breaks.
constexpr std::size_t kReadyIndentDepth = 31;
template <std::size_t BreakSize>
constexpr std::array<char, BreakSize + 2 * kReadyIndentDepth> ReadyIndent() {
  std::array<char, BreakSize + 2 * kReadyIndentDepth> line{};
  line.fill(' ');
  if (BreakSize == 2) line[0] = '\r';
  line[BreakSize - 1] = '\n';
  return line;
}
constexpr auto kReadyIndentCrLf = ReadyIndent<2>();
constexpr auto kReadyIndentLf = ReadyIndent<1>();

// The bytes of a line break, and a line break followed by the indentation it starts.
struct LineBreakBytes {
  std::string_view line_break;
  std::string_view ready_indent;
};

LineBreakBytes BytesOf(LineBreak line_break) {
  if (line_break == LineBreak::kLf) {
    return {"\n", std::string_view(kReadyIndentLf.data(), kReadyIndentLf.size())};
  }
  return {"\r\n", std::string_view(kReadyIndentCrLf.data(), kReadyIndentCrLf.size())};
}

// The buffer between the walk and the file: big enough that each write to the file is cheap,
// small enough to stay in cache.
constexpr std::size_t kOutputBufferSize = std::size_t{64} << 10;
// A piece this large goes to the sink without passing through the buffer.
constexpr std::size_t kDirectPieceSize = std::size_t{16} << 10;
// Each of the two buffers of a sink that writes on a thread of its own: larger, so that the
// threads hand over a buffer seldom.
constexpr std::size_t kOverlappedBufferSize = std::size_t{512} << 10;

// The saved form's size without its escapes: a cheap lower bound walked before writing, used to
// refuse a saved form that is too large and to size the buffer in one allocation.
class SizeBound {
 public:
  explicit SizeBound(LineBreak line_break) : break_size_(BytesOf(line_break).line_break.size()) {}
  void Append(std::string_view bytes) { size_ += bytes.size(); }
  void Append(char) { ++size_; }
  void AppendLineBreak() { size_ += break_size_; }
  void Indent(std::size_t depth) { size_ += break_size_ + 2 * depth; }
  void AppendEscaped(std::string_view bytes, const std::array<std::uint8_t, 256>&) {
    size_ += bytes.size();
  }
  void AppendWithLineBreaks(std::string_view bytes) { size_ += bytes.size(); }
  void AppendCData(std::string_view text) { size_ += 12 + text.size(); }
  void StartTag(bool indent, std::size_t depth, Node element, std::string_view name, bool empty) {
    if (indent) Indent(depth);
    size_ += 1 + name.size() + (empty ? 2 : 1);
    element.ForEachAttribute([this](std::string_view attribute, std::string_view value) {
      size_ += 4 + attribute.size() + value.size();
    });
  }
  std::size_t Size() const { return size_; }

 private:
  std::size_t break_size_;
  std::size_t size_ = 0;
};

// The output buffer: a fixed-size block handed to the sink whenever it is full. Writes go
// through a raw cursor, so the many small pieces of a large document cost one capacity check
// each. Nothing beyond `max_size` bytes in all reaches the sink.
class Output {
 public:
  // A sink that writes while the walk goes on gets two buffers in turn: one is filled while the
  // other is written.
  Output(Sink& sink, std::size_t max_size, LineBreak line_break)
      : sink_(sink),
        max_size_(max_size),
        bytes_(BytesOf(line_break)),
        buffer_size_(sink.Overlaps() ? kOverlappedBufferSize : kOutputBufferSize),
        buffers_(new char[(sink.Overlaps() ? 2 : 1) * buffer_size_]) {
    buffer_ = buffers_.get();
    cursor_ = buffer_;
    end_ = cursor_ + buffer_size_;
  }
  ~Output() { sink_.Drain(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Append(std::string_view bytes) {
    const std::size_t size = bytes.size();
    if (end_ - cursor_ < static_cast<std::ptrdiff_t>(size)) {
      Flush();
      // A piece larger than the whole buffer goes to the sink as it is.
      if (size > buffer_size_) return Put(bytes);
    } else if (size >= kDirectPieceSize) {
      // So does a large one (a whole element copied from the file): copying it into the buffer
      // would only cost one more pass over its bytes and, for a small file, the buffer's first
      // touch.
      Flush();
      return Put(bytes);
    }
    cursor_ = Copy(cursor_, bytes);
  }
  void Append(char byte) {
    if (cursor_ == end_) Flush();
    *cursor_++ = byte;
  }
  void AppendLineBreak() { Append(bytes_.line_break); }
  // A line break followed by two spaces per level; a deep one fills the buffer in turns.
  void Indent(std::size_t depth) {
    // The usual depths are one copy of a ready line start.
    if (depth <= kReadyIndentDepth) {
      return Append(bytes_.ready_indent.substr(0, bytes_.line_break.size() + 2 * depth));
    }
    AppendLineBreak();
    for (std::size_t spaces = 2 * depth; spaces > 0;) {
      if (cursor_ == end_) Flush();
      const std::size_t part = std::min(spaces, static_cast<std::size_t>(end_ - cursor_));
      std::memset(cursor_, ' ', part);
      cursor_ += part;
      spaces -= part;
    }
  }

  // Writes `bytes` under an escaping table: runs of plain bytes are copied whole.
  void AppendEscaped(std::string_view bytes, const std::array<std::uint8_t, 256>& table) {
    const char* const data = bytes.data();
    const char* const end = data + bytes.size();
    const char* run_start = data;
    for (const char* p = data; p != end;) {
      p = NextEscape(p, end, table);
      if (p == end) break;
      const auto byte = static_cast<unsigned char>(*p);
      Append(std::string_view(run_start, static_cast<std::size_t>(p - run_start)));
      run_start = ++p;
      switch (table[byte]) {
        case kHexReference:
          HexReference(byte);
          break;
        case kLineBreakByte:
          AppendLineBreak();
          // A CR LF pair is one line break.
          if (byte == '\r' && p != end && *p == '\n') run_start = ++p;
          break;
        default:
          Append(kNamedEscapes[table[byte]]);
          break;
      }
    }
    Append(std::string_view(run_start, static_cast<std::size_t>(end - run_start)));
  }

  // Comments, processing-instruction data and document types: every LF, CR LF and lone CR
  // becomes the line break, all other bytes stay.
  void AppendWithLineBreaks(std::string_view bytes) {
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char byte = bytes[i];
      if (byte != '\n' && byte != '\r') continue;
      Append(bytes.substr(run_start, i - run_start));
      AppendLineBreak();
      if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      run_start = i + 1;
    }
    Append(bytes.substr(run_start));
  }

  // CDATA text with every "]]>" split over two sections, so none ends early.
  void AppendCData(std::string_view text) {
    Append("<![CDATA[");
    for (std::size_t split = text.find("]]>"); split != std::string_view::npos;
         split = text.find("]]>")) {
      Append(text.substr(0, split));
      Append("]]]]><![CDATA[>");
      text.remove_prefix(split + 3);
    }
    Append(text);
    Append("]]>");
  }

  // The start tag of an element, "<name a="v">" or "<name a="v"/>", after a line break and its
  // indentation when `indent`. Nearly every tag fits in the buffer even with every value byte
  // escaped to six; such a tag is written in one piece, with one check of room instead of one
  // per part.
  void StartTag(bool indent, std::size_t depth, Node element, std::string_view name, bool empty) {
    // A tag the file already held in its saved form is copied whole.
    if (const std::string_view as_saved = element.StartTagAsSaved();
        !as_saved.empty() && depth <= kReadyIndentDepth) {
      const std::size_t indent_size = indent ? bytes_.line_break.size() + 2 * depth : 0;
      if (MakeRoom(indent_size + as_saved.size() + 2)) {
        char* at = cursor_;
        if (indent) at = Copy(at, bytes_.ready_indent.substr(0, indent_size));
        std::memcpy(at, as_saved.data(), as_saved.size());
        at += as_saved.size();
        if (empty) *at++ = '/';
        *at++ = '>';
        cursor_ = at;
        return;
      }
    }
    std::size_t longest = 3 + name.size() + (indent ? bytes_.line_break.size() + 2 * depth : 0);
    element.ForEachAttributeLength([&longest](std::size_t attribute, std::size_t value) {
      longest += 4 + attribute + 6 * value;
    });
    if (depth > kReadyIndentDepth || !MakeRoom(longest)) {
      if (indent) Indent(depth);
      Append('<');
      Append(name);
      element.ForEachAttribute([this](std::string_view attribute, std::string_view value) {
        Append(' ');
        Append(attribute);
        Append("=\"");
        AppendEscaped(value, kAttributeEscapes);
        Append('"');
      });
      Append(empty ? std::string_view("/>") : std::string_view(">"));
      return;
    }
    // A local cursor: stores through a char pointer could otherwise change the member's.
    char* at = cursor_;
    if (indent) at = Copy(at, bytes_.ready_indent.substr(0, bytes_.line_break.size() + 2 * depth));
    *at++ = '<';
    at = Copy(at, name);
    element.ForEachAttribute([&at](std::string_view attribute, std::string_view value) {
      *at++ = ' ';
      at = Copy(at, attribute);
      *at++ = '=';
      *at++ = '"';
      at = CopyAttributeValue(at, value);
      *at++ = '"';
    });
    if (empty) *at++ = '/';
    *at++ = '>';
    cursor_ = at;
  }

  // Hands what the buffer holds to the sink.
  void Flush() {
    Put(std::string_view(buffer_, static_cast<std::size_t>(cursor_ - buffer_)));
    if (sink_.Overlaps()) {
      // The other buffer is free once every piece but the one just put is written.
      buffer_ = buffer_ == buffers_.get() ? buffers_.get() + buffer_size_ : buffers_.get();
      end_ = buffer_ + buffer_size_;
      sink_.Settle(1);
    }
    cursor_ = buffer_;
  }

 private:
  // "&#x" + uppercase hexadecimal without leading zeros + ";", in `reference`; its length.
  static std::size_t HexReferenceBytes(unsigned char byte, char (&reference)[6]) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::size_t length = 0;
    reference[length++] = '&';
    reference[length++] = '#';
    reference[length++] = 'x';
    if (byte >= 0x10) reference[length++] = kDigits[byte >> 4];
    reference[length++] = kDigits[byte & 0xF];
    reference[length++] = ';';
    return length;
  }
  void HexReference(unsigned char byte) {
    char reference[6];
    Append(std::string_view(reference, HexReferenceBytes(byte, reference)));
  }

  // Copies `bytes` to `to`, where there is room, and returns the end of the copy. Names and
  // short values dominate; copying them inline spares a library call each.
  static char* Copy(char* to, std::string_view bytes) {
    const std::size_t size = bytes.size();
    const char* from = bytes.data();
    if (size >= 8 && size <= 16) {
      std::uint64_t head;
      std::uint64_t tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + size - 8, 8);
      std::memcpy(to, &head, 8);
      std::memcpy(to + size - 8, &tail, 8);
    } else if (size >= 4 && size < 8) {
      std::uint32_t head;
      std::uint32_t tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + size - 4, 4);
      std::memcpy(to, &head, 4);
      std::memcpy(to + size - 4, &tail, 4);
    } else if (size < 4) {
      if (size > 0) to[0] = from[0];
      if (size > 1) to[1] = from[1];
      if (size > 2) to[2] = from[2];
    } else {
      std::memcpy(to, from, size);
    }
    return to + size;
  }

  // AppendEscaped's attribute value, copied to `to`, where there is room for six bytes a byte.
  // Eight bytes a step are stored as they are read; of a word that holds a byte to escape only
  // the bytes before it count. The room allows the store: eight bytes remain to be copied.
  static char* CopyAttributeValue(char* to, std::string_view bytes) {
    const char* from = bytes.data();
    const char* const end = from + bytes.size();
    while (from != end) {
      if (end - from >= 8) {
        std::uint64_t word;
        std::memcpy(&word, from, sizeof word);
        std::memcpy(to, &word, sizeof word);
        const std::uint64_t stops = AttributeStops(word);
        if (stops == 0) {
          from += 8;
          to += 8;
          continue;
        }
        const std::size_t plain = chars::PlainBytesBefore(stops);
        from += plain;
        to += plain;
      }
      const auto byte = static_cast<unsigned char>(*from++);
      const std::uint8_t escape = kAttributeEscapes[byte];
      if (escape == kPlain) {
        *to++ = static_cast<char>(byte);
      } else if (escape == kHexReference) {
        char reference[6];
        to = Copy(to, std::string_view(reference, HexReferenceBytes(byte, reference)));
      } else {
        to = Copy(to, kNamedEscapes[escape]);
      }
    }
    return to;
  }

  // The first byte from `p` on that `table` escapes, or `end`: eight bytes a step while eight
  // remain.
  static const char* NextEscape(const char* p, const char* end,
                                const std::array<std::uint8_t, 256>& table) {
    const bool text = &table == &kTextEscapes;
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t stops = text ? TextStops(word) : AttributeStops(word);
      if (stops == 0) {
        p += 8;
        continue;
      }
      p += chars::PlainBytesBefore(stops);
      if (table[static_cast<unsigned char>(*p)] != kPlain) return p;
      ++p;
    }
    while (p != end && table[static_cast<unsigned char>(*p)] == kPlain) ++p;
    return p;
  }

  // Room for `size` more bytes in the buffer, handing its content to the sink first if need be;
  // false when even an empty buffer is too small.
  bool MakeRoom(std::size_t size) {
    if (static_cast<std::size_t>(end_ - cursor_) >= size) return true;
    Flush();
    return size <= buffer_size_;
  }

  void Put(std::string_view bytes) {
    if (bytes.size() > max_size_ - put_) throw std::length_error(kTooLarge);
    put_ += bytes.size();
    sink_.Put(bytes);
  }

  Sink& sink_;
  const std::size_t max_size_;
  const LineBreakBytes bytes_;
  std::size_t put_ = 0;  // bytes handed to the sink so far
  const std::size_t buffer_size_;
  std::unique_ptr<char[]> buffers_;
  char* buffer_ = nullptr;  // the one being filled
  char* cursor_ = nullptr;
  char* end_ = nullptr;
};

bool IsTextLike(NodeKind kind) { return kind == NodeKind::kText || kind == NodeKind::kCData; }

template <typename Out>
class Writer {
 public:
  explicit Writer(Out& out) : out_(out) {}

  void Write(const Document& document) {
    out_.Append("<?xml version=\"");
    out_.Append(document.Version() ? std::string_view(*document.Version()) : "1.0");
    out_.Append("\" encoding=\"UTF-8\"?>");
    copy_subtrees_ = document.SavedLineBreak() == LineBreak::kCrLf;
    WriteChildren(document.AsNode());
    out_.AppendLineBreak();
  }

 private:
  // An element whose children are being written.
  struct Frame {
    Node element;
    std::string_view name;  // for the end tag
    std::size_t next_child;
    std::size_t child_count;
    bool saved_inside_text;
  };

  // Writes the children of the document node, and below them the whole tree, without
  // recursion: an element with children is pushed and finished when its last child is written.
  // After each child the inside-text state tells whether that child was text-like, so the
  // first child sets it for itself and the last one decides the end tag's indent.
  void WriteChildren(Node document) {
    stack_.push_back(Frame{document, {}, 0, document.ChildCount(), inside_text_});
    while (true) {
      Frame& frame = stack_.back();
      if (frame.next_child == frame.child_count) {
        if (stack_.size() == 1) break;
        FinishElement(frame);
        stack_.pop_back();
        inside_text_ = false;  // an element was the child just written
        continue;
      }
      const bool first = frame.next_child == 0 && stack_.size() > 1;
      Node child = frame.element.Child(frame.next_child++);
      const NodeKind kind = child.Kind();
      if (first) inside_text_ = IsTextLike(kind);
      // An element the file holds as the saved form writes it is copied whole.
      if (kind == NodeKind::kElement && copy_subtrees_) {
        if (const std::string_view whole = child.SubtreeAsSaved(Depth()); !whole.empty()) {
          if (!inside_text_) out_.Indent(Depth());
          out_.Append(whole);
          inside_text_ = false;
          continue;
        }
      }
      if (kind == NodeKind::kElement) {
        const std::size_t child_count = child.ChildCount();
        StartElement(child, child_count);  // may push, which invalidates `frame`
        if (child_count != 0) continue;
      } else {
        WriteLeaf(child, kind);
      }
      inside_text_ = IsTextLike(kind);
    }
    stack_.pop_back();
  }

  void StartElement(Node element, std::size_t child_count) {
    const std::string_view name = element.NodeName();
    out_.StartTag(!inside_text_, Depth(), element, name, child_count == 0);
    if (child_count == 0) return;
    stack_.push_back(Frame{element, name, 0, child_count, inside_text_});
  }

  void FinishElement(const Frame& frame) {
    // The state now says whether the last child was text-like. The depth drops with the pop
    // that follows; the end tag's indent is the element's own.
    if (!inside_text_) out_.Indent(Depth() - 1);
    inside_text_ = frame.saved_inside_text;
    out_.Append("</");
    out_.Append(frame.name);
    out_.Append('>');
  }

  void WriteLeaf(Node node, NodeKind kind) {
    switch (kind) {
      case NodeKind::kText:
        out_.AppendEscaped(node.Text(), kTextEscapes);
        break;
      case NodeKind::kComment:
        if (!inside_text_) out_.Indent(Depth());
        out_.Append("<!--");
        out_.AppendWithLineBreaks(node.Text());
        out_.Append("-->");
        break;
      case NodeKind::kProcessingInstruction:
        if (!inside_text_) out_.Indent(Depth());
        out_.Append("<?");
        out_.Append(node.NodeName());
        if (!node.Text().empty()) {
          out_.Append(' ');
          out_.AppendWithLineBreaks(node.Text());
        }
        out_.Append("?>");
        break;
      case NodeKind::kCData:
        if (!inside_text_) out_.Indent(Depth());
        out_.AppendCData(node.Text());
        break;
      case NodeKind::kDocumentType:
        out_.AppendLineBreak();
        out_.Append("<!DOCTYPE ");
        out_.AppendWithLineBreaks(node.Text());
        out_.Append('>');
        break;
      case NodeKind::kElement:
      case NodeKind::kDocument:
        break;  // elements are walked by WriteChildren; a document is never a child
    }
  }

  // Elements open around the child being written; the document's frame does not count.
  std::size_t Depth() const { return stack_.size() - 1; }

  Out& out_;
  std::vector<Frame> stack_;
  bool inside_text_ = false;
  bool copy_subtrees_ = false;  // the reader marks only texts with CR LF line breaks
};

// Refuses a document whose saved form is certainly too large before any byte is written: a deep
// tree without text grows with the square of its depth once indented.
std::size_t CheckedSizeBound(const Document& document, std::size_t max_size) {
  SizeBound bound(document.SavedLineBreak());
  Writer<SizeBound>(bound).Write(document);
  if (bound.Size() > max_size) throw std::length_error(kTooLarge);
  return bound.Size();
}

// True when the document's totals show that its saved form cannot be larger than `max_size`:
// every byte of a value or text escaped to at most six bytes, every name written twice, and
// every node given the most markup any kind has, between two line breaks indented as deep as
// the deepest nesting.
bool CertainlyFits(const Document& document, std::size_t max_size) {
  const Document::Totals totals = document.GetTotals();
  std::size_t room = max_size;
  auto take = [&room](std::size_t count, std::size_t each) {
    if (count > room / each) return false;
    room -= count * each;
    return true;
  };
  const std::size_t declaration = 64 + (document.Version() ? document.Version()->size() : 0);
  constexpr std::size_t kMostMarkup = 13;  // a document type's "\r\n<!DOCTYPE " and ">"
  return take(1, declaration) && take(totals.name_bytes, 2) && take(totals.value_bytes, 6) &&
         take(totals.text_bytes, 6) && take(totals.attributes, 4) &&
         take(totals.nodes, kMostMarkup + 2 * (2 + 2 * totals.most_open));
}

void WriteSavedForm(const Document& document, Sink& sink, std::size_t max_size) {
  Output out(sink, max_size, document.SavedLineBreak());
  Writer<Output>(out).Write(document);
  out.Flush();
  sink.Settle(0);
}

// Whether a document is large enough that writing its file on a second thread pays for the
// thread: its texts alone fill a few dozen buffers.
bool WorthOverlapping(const Document& document) {
  const Document::Totals totals = document.GetTotals();
  return totals.name_bytes + totals.value_bytes + totals.text_bytes >= 32 * kOutputBufferSize;
}

// A saved form too large is reported like the file system's own refusal of a file too large.
FileCreateError TooLargeError(const std::string& file_name) {
  return FileCreateError(file_name, "File too large");
}

}  // namespace

std::string SaveToString(const Document& document) {
  const std::size_t bound = CheckedSizeBound(document, kMaxSavedSize);
  std::string text;
  // Escapes make the text longer than the bound; a little room spares most regrowth.
  text.reserve(std::min(bound + bound / 64 + 256, kMaxSavedSize));
  StringSink sink(text);
  WriteSavedForm(document, sink, kMaxSavedSize);
  return text;
}

std::string SaveToStringFor(const Document& document, const std::string& file_name) {
  try {
    return SaveToString(document);
  } catch (const std::length_error&) {
    throw TooLargeError(file_name);
  }
}

void ProbeStage(const platform::FileAt& file, const std::string& file_name) {
  if (platform::ErrorCode code = platform::ProbeReplaceFile(file)) {
    throw FileCreateError(file_name, platform::ErrorText(code));
  }
}

StagedSave::StagedSave(platform::StagedFile file, std::string file_name)
    : file_(std::move(file)), file_name_(std::move(file_name)) {}

void StagedSave::Commit() {
  if (platform::ErrorCode code = file_.Commit()) {
    throw FileCreateError(file_name_, platform::ErrorText(code));
  }
}

namespace {

// The saved form written into the new file that `open` opens in `file`.
template <typename OpenFile>
platform::StagedFile StageWith(OpenFile&& open, const Document& document,
                               const std::string& file_name, std::size_t max_size) {
  platform::StagedFile file;
  try {
    // Most documents are far from the limit, as their totals show; only the others are walked
    // once more, to be refused before any byte is written.
    if (!CertainlyFits(document, max_size)) CheckedSizeBound(document, max_size);
    if (platform::ErrorCode code = open(file)) throw WriteFailure{code};
    std::optional<OverlappedFileSink> overlapped;
    if (WorthOverlapping(document)) {
      try {
        overlapped.emplace(file);
      } catch (const std::system_error&) {
        // No thread to be had: the walk writes the file itself.
      }
    }
    if (overlapped) {
      WriteSavedForm(document, *overlapped, max_size);
    } else {
      FileSink sink(file);
      WriteSavedForm(document, sink, max_size);
    }
    if (platform::ErrorCode code = file.Finish()) throw WriteFailure{code};
  } catch (const WriteFailure& failure) {
    throw FileCreateError(file_name, platform::ErrorText(failure.code));
  } catch (const std::length_error&) {
    throw TooLargeError(file_name);
  }
  // On every failure above `file` is dropped, which removes the new file.
  return file;
}

}  // namespace

StagedSave Stage(const Document& document, const std::string& file_name, std::size_t max_size) {
  return StagedSave(StageWith([&](platform::StagedFile& file) { return file.Open(file_name); },
                              document, file_name, max_size),
                    file_name);
}

StagedSave Stage(const Document& document, const platform::FileAt& at, const std::string& file_name,
                 std::size_t max_size) {
  return StagedSave(StageWith([&](platform::StagedFile& file) { return file.Open(at); }, document,
                              file_name, max_size),
                    file_name);
}

StagedSave StageSaved(std::string_view saved, const platform::FileAt& at,
                      const std::string& file_name) {
  platform::StagedFile file;
  platform::ErrorCode code = file.Open(at);
  // In pieces, as Stage writes them, so that no write is larger than the file layer's buffer.
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  for (std::size_t at_byte = 0; code == 0 && at_byte < saved.size(); at_byte += kPiece) {
    code = file.Write(saved.data() + at_byte, std::min(kPiece, saved.size() - at_byte));
  }
  if (code == 0) code = file.Finish();
  // On a failure `file` is dropped, which removes the new file.
  if (code != 0) throw FileCreateError(file_name, platform::ErrorText(code));
  return StagedSave(std::move(file), file_name);
}

void Save(const Document& document, const std::string& file_name, std::size_t max_size) {
  Stage(document, file_name, max_size).Commit();
}

}  // namespace orva::xml
