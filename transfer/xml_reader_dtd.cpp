// The document type declaration. It is kept whole as one node, so saving writes it back; of its
// internal subset only general entities are used: an internal one is expanded where the text
// refers to it, as plain character data. Nothing outside the file is ever opened: an external
// DTD is only kept as written, and a reference to an external or unparsed entity is a load
// error. Parameter entity references are refused rather than half-supported.
#include <cstring>

#include "utf8.h"
#include "xml_reader_chars.h"
#include "xml_reader_parser.h"

namespace orva::xml {

using chars::Is;
using chars::StartsWith;

namespace {

// Entities may expand to this many bytes in all, counting their own definitions: far more than
// any real project needs, and small enough that a file of nested entities fails at once.
constexpr std::size_t kMaxEntityExpansion = std::size_t{1} << 20;

}  // namespace

void XmlParser::ReadDocumentType() {
  // Only one, before the root element: "<!DOCTYPE" anywhere else has been refused already.
  if (document_type_seen_) Fail(p_, LoadReason::kDocumentTypeNotAllowed);
  document_type_seen_ = true;
  p_ += 9;  // "<!DOCTYPE"
  if (!Is(*p_, chars::kWhitespace)) Fail(p_, LoadReason::kExpectedWhitespace);
  // The declaration as saved: after "<!DOCTYPE " (or its line end).
  char* text_start = *p_ == '\r' ? PastLineEnd(p_) : p_ + 1;
  SkipWhitespace();
  std::string_view name = ReadName();
  const bool spaced = SkipWhitespace();
  if (StartsWith(p_, "SYSTEM") || StartsWith(p_, "PUBLIC")) {
    if (!spaced) Fail(p_, LoadReason::kExpectedWhitespace);
    ReadExternalId();
    SkipWhitespace();
  }
  if (*p_ == '[') {
    ++p_;
    ReadInternalSubset();
    SkipWhitespace();
  }
  if (*p_ == '\0') Fail(p_, LoadReason::kUnterminatedDocumentType);
  if (*p_ != '>') Fail(p_, LoadReason::kExpectedCharacter, ">");
  // The name lies inside the text, whose line ends may move it: it is kept apart then.
  TextRef name_ref = Ref(name.data(), name.data() + name.size());
  if (std::memchr(text_start, '\r', static_cast<std::size_t>(p_ - text_start)) != nullptr) {
    name_ref = builder_->Store(name);
  }
  builder_->AddDocumentType(name_ref, WithLineEndsAsLf(text_start, p_));
  ++p_;
}

// "SYSTEM 'uri'" or "PUBLIC 'id' 'uri'": read, never followed.
void XmlParser::ReadExternalId() {
  const bool is_public = StartsWith(p_, "PUBLIC");
  p_ += 6;
  RequireWhitespace();
  ReadQuotedLiteral();
  if (is_public) {
    RequireWhitespace();
    ReadQuotedLiteral();
  }
}

void XmlParser::ReadInternalSubset() {
  for (;;) {
    SkipWhitespace();
    const char c = *p_;
    if (c == ']') {
      ++p_;
      return;
    }
    if (c == '\0') Fail(p_, LoadReason::kUnterminatedDocumentType);
    if (c == '%') Fail(p_, LoadReason::kParameterEntityReference);
    if (StartsWith(p_, "<!--")) {
      p_ += 4;
      p_ = ScanComment() + 3;
    } else if (StartsWith(p_, "<?")) {
      ReadProcessingInstruction(false);
    } else if (StartsWith(p_, "<!ENTITY")) {
      ReadEntityDeclaration();
    } else if (StartsWith(p_, "<!ELEMENT") || StartsWith(p_, "<!ATTLIST") ||
               StartsWith(p_, "<!NOTATION")) {
      SkipMarkupDeclaration();
    } else {
      Fail(p_, LoadReason::kInvalidMarkupDeclaration);
    }
  }
}

// <!ENTITY name "value">, <!ENTITY name SYSTEM "uri" [NDATA n]> or the same with "%".
void XmlParser::ReadEntityDeclaration() {
  p_ += 8;  // "<!ENTITY"
  RequireWhitespace();
  bool parameter = false;
  if (*p_ == '%') {
    parameter = true;
    ++p_;
    RequireWhitespace();
  }
  std::string_view name = ReadName();
  RequireWhitespace();
  Entity entity;
  if (*p_ == '"' || *p_ == '\'') {
    entity.text = ReadEntityValue();
  } else if (StartsWith(p_, "SYSTEM") || StartsWith(p_, "PUBLIC")) {
    ReadExternalId();
    entity.external = true;
    if (SkipWhitespace() && !parameter && StartsWith(p_, "NDATA")) {
      p_ += 5;
      RequireWhitespace();
      ReadName();
    }
  } else {
    Fail(p_, LoadReason::kExpectedQuote);
  }
  SkipWhitespace();
  if (*p_ == '\0') Fail(p_, LoadReason::kUnterminatedDocumentType);
  if (*p_ != '>') Fail(p_, LoadReason::kExpectedCharacter, ">");
  ++p_;
  // The first declaration of a name binds; the five predefined entities keep their meaning.
  if (!parameter && !chars::PredefinedEntity(name)) {
    entities_.try_emplace(std::string(name), std::move(entity));
  }
}

// The replacement text, with its references resolved now: a character reference gives its
// character, an entity reference the text of an entity declared before this one (so an entity
// can never refer to itself).
std::string XmlParser::ReadEntityValue() {
  const char quote = *p_++;
  std::string value;
  for (;;) {
    const char c = *p_;
    if (c == quote) {
      ++p_;
      return value;
    }
    if (c == '\0') Fail(p_, LoadReason::kLiteralNotClosed);
    if (c == '%') Fail(p_, LoadReason::kParameterEntityReference);
    if (c == '\r') {
      AdvanceCharacter();
      value += '\n';
      continue;
    }
    if (c != '&') {
      char* start = p_;
      AdvanceCharacter();
      value.append(start, p_);
      continue;
    }
    char* amp = p_;
    if (amp[1] == '#') {
      std::uint32_t code = 0;
      const char* after = chars::ParseCharacterReference(amp, code);
      if (after == nullptr || !IsAllowedCharacter(code)) {
        Fail(amp, LoadReason::kInvalidCharacterReference);
      }
      char bytes[4];
      value.append(bytes, EncodeUtf8(code, bytes));
      p_ = const_cast<char*>(after);
      continue;
    }
    ++p_;
    std::string_view name = ReadName();
    if (*p_ != ';') Fail(p_, LoadReason::kExpectedCharacter, ";");
    ++p_;
    if (std::optional<char> predefined = chars::PredefinedEntity(name)) {
      value += *predefined;
      continue;
    }
    const std::string& text = LookUpEntity(amp, name).text;
    CountExpansion(amp, text.size());
    value += text;
  }
}

// <!ELEMENT ...>, <!ATTLIST ...>, <!NOTATION ...>: checked for their end, otherwise unused.
void XmlParser::SkipMarkupDeclaration() {
  p_ += 2;
  for (;;) {
    const char c = *p_;
    if (c == '>') {
      ++p_;
      return;
    }
    if (c == '"' || c == '\'') {
      ReadQuotedLiteral();
      continue;
    }
    if (c == '%') Fail(p_, LoadReason::kParameterEntityReference);
    if (c == '<') Fail(p_, LoadReason::kInvalidMarkupDeclaration);
    if (c == '\0') Fail(p_, LoadReason::kUnterminatedDocumentType);
    AdvanceCharacter();
  }
}

void XmlParser::ReadQuotedLiteral() {
  const char quote = *p_;
  if (quote != '"' && quote != '\'') Fail(p_, LoadReason::kExpectedQuote);
  ++p_;
  for (;;) {
    const char c = *p_;
    if (c == quote) {
      ++p_;
      return;
    }
    if (c == '\0') Fail(p_, LoadReason::kLiteralNotClosed);
    AdvanceCharacter();
  }
}

const XmlParser::Entity& XmlParser::LookUpEntity(const char* at, std::string_view name) const {
  auto found = entities_.find(name);
  if (found == entities_.end()) Fail(at, LoadReason::kUndefinedEntity, name);
  if (found->second.external) Fail(at, LoadReason::kExternalEntity, name);
  return found->second;
}

void XmlParser::CountExpansion(const char* at, std::size_t bytes) {
  expansion_ += bytes;
  if (expansion_ > kMaxEntityExpansion) Fail(at, LoadReason::kEntityExpansionLimit);
}

}  // namespace orva::xml
