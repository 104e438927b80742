#include "xml_reader_parser.h"

#include <algorithm>
#include <cstring>

#include "errors.h"
#include "platform/path_rules.h"
#include "text_bytes.h"
#include "utf8.h"
#include "xml_reader_chars.h"

namespace orva::xml {

using chars::Is;
using chars::StartsWith;

namespace {

// Writes decoded text over the written text it comes from; never ahead of the reading.
struct InPlaceOutput {
  char* write;
  void Put(char c) { *write++ = c; }
  void Put(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) *write++ = bytes[i];
  }
};

struct StringOutput {
  std::string& text;
  void Put(char c) { text += c; }
  void Put(const char* bytes, std::size_t count) { text.append(bytes, count); }
};

}  // namespace

XmlParser::XmlParser(TextBuffer& text, std::size_t start, bool has_utf8_mark,
                     const std::string& file_name)
    : base_(text.data()),
      end_(text.data() + text.size()),
      start_(text.data() + start),
      p_(text.data() + start),
      line_start_(p_),
      has_utf8_mark_(has_utf8_mark),
      file_name_(file_name) {}

void XmlParser::Fail(const char* at, LoadReason reason, std::string_view argument) const {
  // No step reads past a NUL byte, so a fault found at or after one is the NUL itself. It is
  // looked for only here: a search of the whole text on every load cost more than it saved.
  const char* last = std::min<const char*>(at + 1, end_);
  if (last > start_) {
    if (const void* nul = std::memchr(start_, '\0', static_cast<std::size_t>(last - start_))) {
      at = static_cast<const char*>(nul);
      reason = LoadReason::kInvalidNulCharacter;
      argument = {};
    }
  }
  // Every caller reports a place on the current line; a place before it would be a slip, and
  // still gives a sane column.
  const std::ptrdiff_t column = at >= line_start_ ? at - line_start_ + 1 : 1;
  throw XmlReadError(path_rules::native::FileUri(file_name_), line_, static_cast<int>(column),
                     LoadReasonText(reason, argument));
}

// ---- character-level steps

// Line ends are read as XML reads them, in the same pass as the rest: a CR LF pair and a lone CR
// are each one LF. Only a stored text that holds one is rewritten, where it lies.

char* XmlParser::PastLineEnd(char* cr) { return cr[1] == '\n' ? cr + 2 : cr + 1; }

TextRef XmlParser::WithLineEndsAsLf(char* begin, char* end) {
  char* read = static_cast<char*>(std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)));
  if (read == nullptr) return Ref(begin, end);
  char* write = read;
  while (read != end) {
    if (*read == '\r') {
      *write++ = '\n';
      read = read + 1 != end && read[1] == '\n' ? read + 2 : read + 1;
    } else {
      *write++ = *read++;
    }
  }
  return Ref(begin, write);
}

bool XmlParser::SkipWhitespace() {
  char* p = p_;
  for (;;) {
    char c = *p;
    if (c == ' ' || c == '\t') {
      ++p;
    } else if (c == '\n') {
      NewLine(++p);
    } else if (c == '\r') {
      p = PastLineEnd(p);
      NewLine(p);
    } else {
      break;
    }
  }
  const bool skipped = p != p_;
  p_ = p;
  return skipped;
}

void XmlParser::RequireWhitespace() {
  if (!SkipWhitespace()) Fail(p_, LoadReason::kExpectedWhitespace);
}

// Moves past one byte (not at the end), checking that it is allowed: only control characters
// other than tab and line feed are not.
void XmlParser::AdvanceCharacter() {
  auto c = static_cast<unsigned char>(*p_);
  if (c >= 0x20 || c == '\t') {
    ++p_;
  } else if (c == '\n') {
    NewLine(++p_);
  } else if (c == '\r') {
    p_ = PastLineEnd(p_);
    NewLine(p_);
  } else {
    Fail(p_, LoadReason::kInvalidCharacter);
  }
}

// A name had to begin at p_; the reason names the character found there (0 at the end). A line
// end is the LF that every line end reads as.
void XmlParser::FailNameStart() const {
  const auto c = static_cast<unsigned char>(*p_ == '\r' ? '\n' : *p_);
  Fail(p_, LoadReason::kNameStartsWithInvalidCharacter, std::to_string(c));
}

std::string_view XmlParser::ReadName() {
  char* const start = p_;
  if (!Is(*start, chars::kNameStart)) FailNameStart();
  // A local cursor: a store through p_ could change the bytes read, as far as the compiler
  // knows, so stepping p_ itself would store and load it at every byte.
  char* p = start;
  do {
    ++p;
  } while (Is(*p, chars::kNameChar));
  p_ = p;
  return std::string_view(start, static_cast<std::size_t>(p - start));
}

// Moves to the next `terminator`, checking every character on the way; returns where the
// terminator starts, or fails with `unterminated` at the end of the text.
char* XmlParser::ScanUntil(std::string_view terminator, LoadReason unterminated) {
  const char first = terminator.front();
  for (;;) {
    p_ = chars::SkipUntilByte(p_, end_, first);
    const char c = *p_;
    if (c == first) {
      if (StartsWith(p_, terminator)) return p_;
      ++p_;
    } else {
      if (c == '\0') Fail(p_, unterminated);
      AdvanceCharacter();  // a tab, a line feed, or a control character that fails
    }
  }
}

// Moves to the "-->" that ends a comment and returns where it starts. "--" may not stand inside
// a comment: one not followed by ">" is a fault.
char* XmlParser::ScanComment() {
  for (;;) {
    p_ = chars::SkipUntilByte(p_, end_, '-');
    const char c = *p_;
    if (c == '-') {
      if (p_[1] == '-') {
        if (p_[2] != '>') Fail(p_ + 2, LoadReason::kExpectedCharacter, ">");
        return p_;
      }
      ++p_;
    } else {
      if (c == '\0') Fail(p_, LoadReason::kUnterminatedComment);
      AdvanceCharacter();  // a tab, a line feed, or a control character that fails
    }
  }
}

// ---- content

void XmlParser::ReadContent(DocumentBuilder& builder, bool version_1_1) {
  builder_ = &builder;
  version_1_1_ = version_1_1;
  for (;;) {
    ReadText();
    if (*p_ == '\0') break;
    char* lt = p_;  // at "<"
    switch (lt[1]) {
      case '/':
        ReadEndTag();
        break;
      case '?':
        NotAsSavedAround();
        ReadProcessingInstruction(true);
        break;
      case '!':
        NotAsSavedAround();
        ReadMarkupDeclaration();
        break;
      default:
        ReadStartTag();
        break;
    }
  }
  if (p_ != end_) Fail(p_, LoadReason::kInvalidNulCharacter);
  if (builder_->Depth() > 0) {
    Fail(p_, LoadReason::kEndTagMissing, builder_->OpenElementName());
  }
  if (!root_seen_) Fail(p_, LoadReason::kRootElementMissing);
}

// Character data up to the next markup: dropped when it is only whitespace, else one text node.
void XmlParser::ReadText() {
  char* start = p_;
  // The saved form's line break and indentation before a tag: the line break, then its spaces,
  // the first seven in one word; how many tells whether the tag stands where the saved form puts
  // it. Whatever else there is, SkipWhitespace reads.
  indent_as_saved_ = -1;
  if (start[0] == '\r' && start[1] == '\n') {
    char* line = start + 2;
    NewLine(line);
    char* p = line;
    if (end_ - line >= 8) {
      std::uint64_t word;
      std::memcpy(&word, line, sizeof word);
      p += chars::PlainBytesBefore(word ^ (chars::kOnes * ' '));
    }
    while (*p == ' ') ++p;
    if (!Is(*p, chars::kWhitespace)) indent_as_saved_ = p - line;
    p_ = p;
  }
  SkipWhitespace();
  if (*p_ == '<' || *p_ == '\0') return;
  if (builder_->Depth() == 0) Fail(p_, LoadReason::kIllegalAtDocumentLevel);
  NotAsSavedAround();
  Run run;
  // The whitespace the text begins with is kept, line ends and all.
  if (void* cr = std::memchr(start, '\r', static_cast<std::size_t>(p_ - start))) {
    run.Mark(static_cast<char*>(cr));
  }
  char* p = p_;
  for (;;) {
    p = chars::SkipPlainText(p, end_);
    const char c = *p;
    if (c == '<' || c == '\0') break;
    if (c == '\n') {
      NewLine(++p);
      continue;
    }
    if (c == '\r') {
      run.Mark(p);
      p = PastLineEnd(p);
      NewLine(p);
      continue;
    }
    p_ = p;
    if (c == '&') {
      run.Mark(p_);
      ScanReference(run);
    } else if (c == ']') {
      if (p_[1] == ']' && p_[2] == '>') Fail(p_, LoadReason::kCDataEndInText);
      ++p_;
    } else {
      Fail(p_, LoadReason::kInvalidCharacter);
    }
    p = p_;
  }
  p_ = p;
  builder_->AddText(Decoded(start, p, run, false));
}

// "<!": a comment anywhere; in an element a CDATA section, at document level the document type.
void XmlParser::ReadMarkupDeclaration() {
  const char* lt = p_;
  if (lt[2] == '-') {
    if (lt[3] != '-') Fail(lt + 2, LoadReason::kExpectedCharacter, "--");
    ReadComment();
  } else if (builder_->Depth() > 0) {
    if (lt[2] != '[') Fail(lt, LoadReason::kMarkupDeclarationNotAllowed);
    if (!StartsWith(lt + 2, "[CDATA[")) Fail(lt + 2, LoadReason::kExpectedCharacter, "[CDATA[");
    ReadCData();
  } else {
    if (!StartsWith(lt + 2, "DOCTYPE")) Fail(lt + 2, LoadReason::kExpectedCharacter, "DOCTYPE");
    if (root_seen_) Fail(lt, LoadReason::kMarkupDeclarationNotAllowed);
    ReadDocumentType();
  }
}

void XmlParser::ReadStartTag() {
  char* lt = p_;
  if (builder_->Depth() == 0) {
    if (root_seen_) Fail(lt, LoadReason::kOnlyOneTopLevelElement);
    root_seen_ = true;
  }
  // The saved form puts an element on a line of its own, indented by its depth.
  if (!open_as_saved_.empty()) {
    open_as_saved_.back() |= kHasChild;
    if (indent_as_saved_ != static_cast<std::ptrdiff_t>(2 * builder_->Depth())) {
      open_as_saved_.back() &= ~kAsSaved;
    }
  }
  ++p_;
  if (Is(*p_, chars::kWhitespace)) Fail(p_, LoadReason::kWhitespaceNotAllowed);
  std::string_view name = ReadName();
  builder_->OpenElement(Ref(name.data(), name.data() + name.size()));
  attribute_count_ = 0;
  tag_as_saved_ = true;
  for (;;) {
    const char* before = p_;
    const bool spaced = SkipWhitespace();
    const char c = *p_;
    if (c == '>' || c == '/') {
      if (c == '/' && p_[1] != '>') Fail(p_ + 1, LoadReason::kExpectedCharacter, ">");
      const bool as_saved = tag_as_saved_ && !spaced;
      if (c == '>') {
        if (as_saved) builder_->MarkStartTagAsSaved();
        open_as_saved_.push_back(as_saved ? kAsSaved : 0);
        ++p_;
      } else {
        if (as_saved) {
          builder_->MarkSubtreeAsSaved();
        } else {
          NotAsSavedAround();
        }
        p_ += 2;
        builder_->CloseElement();
      }
      return;
    }
    // After the name or a value comes whitespace, even at the end of the text.
    if (!spaced) Fail(p_, LoadReason::kExpectedWhitespace);
    if (p_ != before + 1 || *before != ' ') tag_as_saved_ = false;
    ReadAttribute();
  }
}

void XmlParser::ReadAttribute() {
  char* name_at = p_;
  std::string_view name = ReadName();
  bool duplicate;
  if (attribute_count_ < kLinearAttributeCheck) {
    const auto names_end = attribute_names_.begin() + attribute_count_;
    duplicate = std::find(attribute_names_.begin(), names_end, name) != names_end;
    attribute_names_[attribute_count_++] = name;
    if (attribute_count_ == kLinearAttributeCheck && !duplicate) {
      many_names_.clear();
      many_names_.insert(attribute_names_.begin(), attribute_names_.end());
    }
  } else {
    duplicate = !many_names_.insert(name).second;
  }
  if (duplicate) Fail(name_at, LoadReason::kDuplicateAttribute);
  // Whitespace around "=" is allowed but rare: looked for only when "=" or the quote is not there.
  if (*p_ != '=') {
    tag_as_saved_ = false;
    SkipWhitespace();
    if (*p_ != '=') Fail(p_, LoadReason::kExpectedEquals);
  }
  ++p_;
  if (*p_ != '"') {
    tag_as_saved_ = false;  // whitespace, or a value in single quotes
    SkipWhitespace();
  }
  TextRef value = ReadAttributeValue();
  builder_->AddAttribute(Ref(name.data(), name.data() + name.size()), value);
}

// A quoted value. A tab or line break written as such becomes a space; one from a reference
// stays what it is.
TextRef XmlParser::ReadAttributeValue() {
  const char quote = *p_;
  if (quote != '"' && quote != '\'') Fail(p_, LoadReason::kExpectedQuote);
  char* start = ++p_;
  Run run;
  char* p = p_;
  for (;;) {
    p = chars::SkipPlainValue(p, end_);
    const char c = *p;
    if (c == quote) break;
    // Whatever else stops the run is written otherwise than it stands, when it is kept at all.
    tag_as_saved_ = false;
    if (c == '"' || c == '\'') {
      ++p;
      continue;
    }
    if (c == '\t' || c == '\n' || c == '\r') {
      run.Mark(p);
      p = c == '\r' ? PastLineEnd(p) : p + 1;
      if (c != '\t') NewLine(p);
      continue;
    }
    p_ = p;
    if (c == '&') {
      run.Mark(p_);
      ScanReference(run);
    } else if (c == '<') {
      Fail(p_, LoadReason::kLessThanInAttribute);
    } else if (c == '\0') {
      Fail(p_, LoadReason::kLiteralNotClosed);
    } else {
      Fail(p_, LoadReason::kInvalidCharacter);
    }
    p = p_;
  }
  p_ = p + 1;
  return Decoded(start, p, run, true);
}

void XmlParser::ReadEndTag() {
  char* lt = p_;
  if (builder_->Depth() == 0) Fail(lt, LoadReason::kEndTagNotAllowed);
  // Saved as it stands: children, all saved as they stand, and the end tag on a line of its own.
  bool as_saved = open_as_saved_.back() == (kAsSaved | kHasChild) &&
                  indent_as_saved_ == static_cast<std::ptrdiff_t>(2 * (builder_->Depth() - 1));
  open_as_saved_.pop_back();
  p_ += 2;
  if (Is(*p_, chars::kWhitespace)) Fail(p_, LoadReason::kWhitespaceNotAllowed);
  if (!Is(*p_, chars::kNameStart)) FailNameStart();
  const std::string_view open = builder_->OpenElementName();
  const bool matches = static_cast<std::size_t>(end_ - p_) >= open.size() &&
                       std::equal(open.begin(), open.end(), p_) &&
                       !Is(p_[open.size()], chars::kNameChar);
  if (!matches) Fail(p_, LoadReason::kUnmatchingEndTag, open);
  p_ += open.size();
  if (*p_ != '>') {
    as_saved = false;
    SkipWhitespace();
    if (*p_ != '>') Fail(p_, LoadReason::kExpectedCharacter, ">");
  }
  ++p_;
  if (as_saved) {
    builder_->MarkSubtreeAsSaved();
  } else {
    NotAsSavedAround();
  }
  builder_->CloseElement();
}

void XmlParser::ReadComment() {
  char* start = p_ += 4;
  char* stop = ScanComment();
  builder_->AddComment(WithLineEndsAsLf(start, stop));
  p_ = stop + 3;
}

void XmlParser::ReadCData() {
  char* start = p_ += 9;
  char* stop = ScanUntil("]]>", LoadReason::kUnterminatedCData);
  builder_->AddCData(WithLineEndsAsLf(start, stop));
  p_ = stop + 3;
}

// "<?target data?>". Inside a document type declaration (`keep` false) it is only checked.
void XmlParser::ReadProcessingInstruction(bool keep) {
  char* lt = p_;
  p_ += 2;
  if (Is(*p_, chars::kWhitespace)) Fail(p_, LoadReason::kWhitespaceNotAllowed);
  std::string_view target = ReadName();
  if (target == "xml") Fail(lt, LoadReason::kXmlDeclarationNotAllowed);
  if (EqualsIgnoringAsciiCase(target, "xml")) Fail(lt, LoadReason::kUppercaseXmlDeclaration);
  TextRef data;
  if (StartsWith(p_, "?>")) {
    p_ += 2;
  } else {
    RequireWhitespace();
    char* start = p_;
    char* stop = ScanUntil("?>", LoadReason::kUnterminatedProcessingInstruction);
    // Only a kept one is rewritten: one inside a document type is part of that one's text.
    data = keep ? WithLineEndsAsLf(start, stop) : Ref(start, stop);
    p_ = stop + 2;
  }
  if (keep) {
    builder_->AddProcessingInstruction(Ref(target.data(), target.data() + target.size()), data);
  }
}

// ---- references

// Any code the IDE's reader takes, surrogates and U+FFFE/U+FFFF included: their three-byte forms
// are stored as they are.
bool XmlParser::IsAllowedCharacter(std::uint32_t code) const {
  if (code >= 0x20 && code <= 0x10FFFF) return true;
  if (code == 0x9 || code == 0xA || code == 0xD) return true;
  // XML 1.1 allows the other control characters when they are written as references.
  return version_1_1_ && code >= 0x1 && code < 0x20;
}

// Checks the reference at "&" and moves past it; decoding comes later, once the whole run is
// known to be good, so a fault is always reported before the text is touched.
void XmlParser::ScanReference(Run& run) {
  char* amp = p_;
  if (amp[1] == '#') {
    std::uint32_t code = 0;
    const char* after = chars::ParseCharacterReference(amp, code);
    if (after == nullptr || !IsAllowedCharacter(code)) {
      Fail(amp, LoadReason::kInvalidCharacterReference);
    }
    p_ = const_cast<char*>(after);
    return;
  }
  ++p_;
  std::string_view name = ReadName();
  if (*p_ != ';') Fail(p_, LoadReason::kExpectedCharacter, ";");
  ++p_;
  if (chars::PredefinedEntity(name)) return;
  CountExpansion(amp, LookUpEntity(amp, name).text.size());
  run.uses_entity = true;
}

TextRef XmlParser::Decoded(char* begin, char* end, const Run& run, bool attribute) {
  if (run.first_special == nullptr) return Ref(begin, end);
  if (run.uses_entity) {
    scratch_.assign(begin, run.first_special);
    StringOutput out{scratch_};
    Decode(run.first_special, end, attribute, out);
    return builder_->Store(scratch_);
  }
  InPlaceOutput out{run.first_special};
  Decode(run.first_special, end, attribute, out);
  return Ref(begin, out.write);
}

// Decodes a run that ScanReference has already checked.
template <typename Output>
void XmlParser::Decode(const char* from, const char* end, bool attribute, Output& out) const {
  const char* p = from;
  while (p != end) {
    const char c = *p;
    if (c == '&') {
      if (p[1] == '#') {
        std::uint32_t code = 0;
        p = chars::ParseCharacterReference(p, code);
        char bytes[4];
        out.Put(bytes, EncodeUtf8(code, bytes));
        continue;
      }
      const char* name = p + 1;
      const char* semicolon = std::find(name, end, ';');
      std::string_view entity_name(name, static_cast<std::size_t>(semicolon - name));
      p = semicolon + 1;
      if (std::optional<char> predefined = chars::PredefinedEntity(entity_name)) {
        out.Put(*predefined);
        continue;
      }
      const std::string& text = entities_.find(entity_name)->second.text;
      for (char e : text) out.Put(attribute && (e == '\t' || e == '\n') ? ' ' : e);
    } else if (c == '\r') {
      // A CR LF is the LF that follows it; a lone CR is an LF of its own.
      ++p;
      if (p == end || *p != '\n') out.Put(attribute ? ' ' : '\n');
    } else if (attribute && (c == '\t' || c == '\n')) {
      out.Put(' ');
      ++p;
    } else {
      out.Put(c);
      ++p;
    }
  }
}

// ---- XML declaration

XmlDeclaration XmlParser::ReadDeclaration() {
  XmlDeclaration declaration;
  if (!StartsWith(p_, "<?xml") || Is(p_[5], chars::kNameChar)) return declaration;
  p_ += 5;
  RequireWhitespace();
  if (!StartsWith(p_, "version")) Fail(p_, LoadReason::kExpectedCharacter, "version");
  p_ += 7;
  const char* at = nullptr;
  std::string_view version = ReadDeclarationValue(LoadReason::kIllegalVersion, at);
  if (version != "1.0" && version != "1.1") Fail(at, LoadReason::kIllegalVersion);
  declaration.version = std::string(version);
  bool spaced = SkipWhitespace();
  if (StartsWith(p_, "encoding")) {
    if (!spaced) Fail(p_, LoadReason::kExpectedWhitespace);
    p_ += 8;
    std::string_view name = ReadDeclarationValue(LoadReason::kIllegalEncodingName, at);
    if (name.empty()) Fail(at, LoadReason::kEncodingNotSupported, name);
    if (!encoding::IsWellFormedEncodingName(name)) Fail(at, LoadReason::kIllegalEncodingName);
    declaration.charset = encoding::CharsetNamed(name);
    if (declaration.charset == encoding::Charset::kUnknown) {
      Fail(at, LoadReason::kEncodingNotSupported, name);
    }
    if (declaration.charset != encoding::Charset::kUtf8 && has_utf8_mark_) {
      Fail(at, LoadReason::kEncodingContradictsByteOrderMark, name);
    }
    spaced = SkipWhitespace();
  }
  if (StartsWith(p_, "standalone")) {
    if (!spaced) Fail(p_, LoadReason::kExpectedWhitespace);
    p_ += 10;
    std::string_view value = ReadDeclarationValue(LoadReason::kInvalidStandalone, at);
    if (value != "yes" && value != "no") Fail(at, LoadReason::kInvalidStandalone);
    SkipWhitespace();
  }
  if (!StartsWith(p_, "?>")) {
    if (*p_ == '\0') Fail(p_, LoadReason::kUnterminatedProcessingInstruction);
    Fail(p_, LoadReason::kExpectedCharacter, "?>");
  }
  p_ += 2;
  return declaration;
}

// `= "value"` of the declaration. Its values are short ASCII words, so anything else (a line
// break included) ends the value as `bad_value`, reported where the value starts.
std::string_view XmlParser::ReadDeclarationValue(LoadReason bad_value, const char*& value_at) {
  SkipWhitespace();
  if (*p_ != '=') Fail(p_, LoadReason::kExpectedEquals);
  ++p_;
  SkipWhitespace();
  const char quote = *p_;
  if (quote != '"' && quote != '\'') Fail(p_, LoadReason::kExpectedQuote);
  char* start = ++p_;
  value_at = start;
  for (;;) {
    const char c = *p_;
    if (c == quote) break;
    if (c == '\0') Fail(p_, LoadReason::kLiteralNotClosed);
    if (!Is(c, chars::kNameChar) || static_cast<unsigned char>(c) >= 0x80) {
      Fail(start, bad_value);
    }
    ++p_;
  }
  std::string_view value(start, static_cast<std::size_t>(p_ - start));
  ++p_;
  return value;
}

}  // namespace orva::xml
