// The yardstick for `orva-transfer resave`: loads a project file with pugixml and writes the same
// saved form (CR LF, two-space indent, the same escapes and layout) the way a careful tool
// would: through a fixed-size buffer into a new file beside the target, flushed, then renamed
// over it, and the folder flushed too, so that the new name is as durable as the tool makes it.
// Only what project files hold is handled: elements, text, comments, processing instructions
// and CDATA sections.
//
//   pugixml_resave IN OUT
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace {

// What a byte becomes in an attribute value or in text; kEnd is the NUL that ends pugixml's
// strings. The same tables the tool's writer uses, so both do the same work per byte.
enum Escape : unsigned char { kPlain, kEnd, kHex, kQuot, kAmp, kApos, kLt, kGt, kBreak };

struct Table {
  unsigned char of[256] = {};
};

constexpr Table EscapeTable(bool attribute) {
  Table table;
  for (int c = 0; c < 0x20; ++c) table.of[c] = kHex;
  table.of[0] = kEnd;
  table.of['&'] = kAmp;
  table.of['<'] = kLt;
  if (attribute) {
    table.of['"'] = kQuot;
    table.of['\''] = kApos;
  } else {
    table.of['>'] = kGt;
    table.of['\n'] = kBreak;
    table.of['\r'] = kBreak;
  }
  return table;
}

constexpr Table kAttributeEscapes = EscapeTable(true);
constexpr Table kTextEscapes = EscapeTable(false);
constexpr std::string_view kNamed[] = {"", "", "", "&quot;", "&amp;", "&apos;", "&lt;", "&gt;"};

// A line break and the deepest indentation written in one piece.
constexpr std::size_t kIndentDepth = 31;
constexpr char kIndentation[] =
    "\r\n                                                              ";
static_assert(sizeof kIndentation - 1 == 2 + 2 * kIndentDepth);

class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}

  void Append(std::string_view bytes) {
    const std::size_t size = bytes.size();
    if (size > sizeof buffer_ - used_) {
      Flush();
      if (size > sizeof buffer_) {
        WriteAll(bytes.data(), size);
        return;
      }
    }
    char* to = buffer_ + used_;
    const char* from = bytes.data();
    // Names and short values dominate; copied inline, as the tool's writer does.
    if (size >= 8 && size <= 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4 && size < 8) {
      std::memcpy(to, from, 4);
      std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size < 4) {
      if (size > 0) to[0] = from[0];
      if (size > 1) to[1] = from[1];
      if (size > 2) to[2] = from[2];
    } else {
      std::memcpy(to, from, size);
    }
    used_ += size;
  }
  void Append(char byte) {
    if (used_ == sizeof buffer_) Flush();
    buffer_[used_++] = byte;
  }
  void Indent(std::size_t depth) {
    if (depth <= kIndentDepth) return Append(std::string_view(kIndentation, 2 + 2 * depth));
    Append("\r\n");
    for (std::size_t i = 0; i < depth; ++i) Append("  ");
  }

  // Plain runs are copied whole; the NUL that ends the string ends the scan.
  void AppendEscaped(const char* text, const Table& table) {
    const char* run = text;
    for (const char* p = text;; ++p) {
      const unsigned char escape = table.of[static_cast<unsigned char>(*p)];
      if (escape == kPlain) continue;
      Append(std::string_view(run, static_cast<std::size_t>(p - run)));
      if (escape == kEnd) return;
      run = p + 1;
      if (escape == kBreak) {
        Append("\r\n");
        if (*p == '\r' && p[1] == '\n') run = ++p + 1;
      } else if (escape == kHex) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        const auto c = static_cast<unsigned char>(*p);
        char reference[6] = {'&', '#', 'x'};
        std::size_t length = 3;
        if (c >= 0x10) reference[length++] = kDigits[c >> 4];
        reference[length++] = kDigits[c & 0xF];
        reference[length++] = ';';
        Append(std::string_view(reference, length));
      } else {
        Append(kNamed[escape]);
      }
    }
  }

  // Line ends are LF after loading; each one is written as CR LF.
  void AppendWithLineBreaks(const char* text) {
    for (const char* line = text;;) {
      const char* end = std::strchr(line, '\n');
      if (end == nullptr) {
        Append(line);
        return;
      }
      Append(std::string_view(line, static_cast<std::size_t>(end - line)));
      Append("\r\n");
      line = end + 1;
    }
  }

  bool Flush() {
    WriteAll(buffer_, used_);
    used_ = 0;
    return ok_;
  }

 private:
  void WriteAll(const char* data, std::size_t size) {
    while (size > 0 && ok_) {
      ssize_t written = ::write(fd_, data, size);
      if (written <= 0) {
        ok_ = false;
        return;
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }

  int fd_;
  bool ok_ = true;
  std::size_t used_ = 0;
  char buffer_[64 * 1024];
};

bool IsTextLike(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// The same layout rules as the tool's writer: a node starts on a new line unless text came just
// before it (or, for an element's first child, unless that child is text itself); an end tag
// starts on a new line unless the element's last child is text.
void WriteNode(Output& out, pugi::xml_node node, std::size_t depth, bool inside_text) {
  switch (node.type()) {
    case pugi::node_element: {
      if (!inside_text) out.Indent(depth);
      out.Append('<');
      out.Append(node.name());
      for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
           attribute = attribute.next_attribute()) {
        out.Append(' ');
        out.Append(attribute.name());
        out.Append("=\"");
        out.AppendEscaped(attribute.value(), kAttributeEscapes);
        out.Append('"');
      }
      if (!node.first_child()) {
        out.Append("/>");
        return;
      }
      out.Append('>');
      bool text = IsTextLike(node.first_child());
      for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        WriteNode(out, child, depth + 1, text);
        text = IsTextLike(child);
      }
      if (!text) out.Indent(depth);
      out.Append("</");
      out.Append(node.name());
      out.Append('>');
      return;
    }
    case pugi::node_pcdata:
      out.AppendEscaped(node.value(), kTextEscapes);
      return;
    case pugi::node_comment:
      if (!inside_text) out.Indent(depth);
      out.Append("<!--");
      out.AppendWithLineBreaks(node.value());
      out.Append("-->");
      return;
    case pugi::node_pi:
      if (!inside_text) out.Indent(depth);
      out.Append("<?");
      out.Append(node.name());
      if (*node.value() != '\0') {
        out.Append(' ');
        out.AppendWithLineBreaks(node.value());
      }
      out.Append("?>");
      return;
    case pugi::node_cdata:
      if (!inside_text) out.Indent(depth);
      out.Append("<![CDATA[");
      out.Append(node.value());
      out.Append("]]>");
      return;
    default:
      return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pugixml_resave IN OUT\n");
    return 2;
  }
  pugi::xml_document document;
  pugi::xml_parse_result result = document.load_file(argv[1], pugi::parse_full);
  if (!result) {
    std::fprintf(stderr, "%s: %s at %td\n", argv[1], result.description(), result.offset);
    return 1;
  }
  const std::string target = argv[2];
  const std::string temp = target + ".pugixml.tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::perror(temp.c_str());
    return 1;
  }
  Output out(fd);
  pugi::xml_node declaration = document.first_child();
  const char* version = declaration.type() == pugi::node_declaration
                            ? declaration.attribute("version").as_string("1.0")
                            : "1.0";
  out.Append("<?xml version=\"");
  out.Append(version);
  out.Append("\" encoding=\"UTF-8\"?>");
  for (pugi::xml_node child : document.children()) {
    if (child.type() != pugi::node_declaration) WriteNode(out, child, 0, false);
  }
  out.Append("\r\n");
  const bool written = out.Flush() && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::perror(target.c_str());
    ::unlink(temp.c_str());
    return 1;
  }
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0 || ::fsync(folder_fd) != 0) {
    std::perror(folder.c_str());
    return 1;
  }
  ::close(folder_fd);
  return 0;
}
