// Loading a project file: the whole file is read, checked at the byte level (byte-order mark,
// ISO-8859-1 turned into UTF-8), then parsed in place by XmlParser, which also reads the line
// ends.
#include "xml_reader.h"

#include <cstring>

#include "errors.h"
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/path_rules.h"
#include "text_bytes.h"
#include "text_encoding.h"
#include "utf8.h"
#include "xml_load_reasons.h"
#include "xml_reader_parser.h"

namespace orva::xml {
namespace {

[[noreturn]] void FailAt(const std::string& file_name, int line, int pos, LoadReason reason,
                         std::string_view argument = {}) {
  throw XmlReadError(path_rules::native::FileUri(file_name), line, pos,
                     LoadReasonText(reason, argument));
}

}  // namespace

Document Load(const std::string& file_name) {
  TextBuffer bytes;
  if (platform::ErrorCode error = platform::ReadWholeFile(file_name, bytes)) {
    throw FileOpenError(file_name, platform::ErrorText(error));
  }
  return Parse(std::move(bytes), file_name);
}

Document Load(const platform::FileAt& file, const std::string& file_name, std::string* bytes_read) {
  TextBuffer bytes;
  if (platform::ErrorCode error = platform::ReadWholeFile(file, bytes)) {
    throw FileOpenError(file_name, platform::ErrorText(error));
  }
  if (bytes_read != nullptr) bytes_read->assign(bytes.view());
  return Parse(std::move(bytes), file_name);
}

Document Parse(TextBuffer bytes, const std::string& file_name) {
  const ByteOrderMark mark = DetectByteOrderMark(bytes.view());
  // UTF-16 would be the only encoding that is not a superset of ASCII; no project file uses it.
  if (mark == ByteOrderMark::kUtf16LittleEndian || mark == ByteOrderMark::kUtf16BigEndian) {
    FailAt(file_name, 1, 1, LoadReason::kEncodingNotSupported, "UTF-16");
  }
  const std::size_t start = ByteOrderMarkBytes(mark).size();
  const bool has_utf8_mark = mark == ByteOrderMark::kUtf8;
  // A file whose every line end is LF alone is saved with LF again; any CR keeps the IDE's CR LF,
  // and so does a file without any line end. The parser reads each CR LF and lone CR as an LF.
  const bool any_carriage_return = std::memchr(bytes.data(), '\r', bytes.size()) != nullptr;
  const bool lf_only = !any_carriage_return && bytes.size() != 0 &&
                       std::memchr(bytes.data(), '\n', bytes.size()) != nullptr;

  // The declaration is ASCII in every accepted encoding, so it can be read before converting.
  XmlDeclaration declaration = XmlParser(bytes, start, has_utf8_mark, file_name).ReadDeclaration();
  if (declaration.charset == encoding::Charset::kLatin1) {
    bytes = TextBuffer(Latin1ToUtf8(bytes.view()));
  }

  DocumentBuilder builder(std::move(bytes));
  XmlParser parser(builder.Source(), start, has_utf8_mark, file_name);
  parser.ReadDeclaration();
  builder.SetVersion(declaration.version);
  builder.SetSavedLineBreak(lf_only ? LineBreak::kLf : LineBreak::kCrLf);
  parser.ReadContent(builder, declaration.version == "1.1");
  return builder.Finish();
}

Document Parse(std::string_view bytes, const std::string& file_name) {
  return Parse(TextBuffer(bytes), file_name);
}

}  // namespace orva::xml
