// The reader's inner loop: one pass over the file's bytes that feeds a DocumentBuilder; line
// ends are normalised on the way. It is iterative: the builder's stack of open
// elements is the only record of nesting, so a deep file costs memory, never call depth.
//
// The text ends with the NUL byte std::string keeps after its last character, so every loop may
// stop at "\0" instead of checking the end. A NUL byte inside the file stops the loops the same
// way; whatever fault the parser finds there is reported as that NUL, so faults come in file order.
//
// Texts are decoded in place in the builder's source buffer: a reference is never shorter than
// the UTF-8 it stands for, nor a CR LF than its LF, so the decoded text fits where the written
// one was. Only text that
// uses an entity of the document type declaration is copied into the builder's extra storage.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "text_encoding.h"
#include "xml_document.h"
#include "xml_load_reasons.h"

namespace orva::xml {

// What the XML declaration says; a file without one has no version and is UTF-8.
struct XmlDeclaration {
  std::optional<std::string> version;
  encoding::Charset charset = encoding::Charset::kUtf8;
};

class XmlParser {
 public:
  // Reads `text` from byte `start` on (after any byte-order mark); `file_name` names the file
  // in load errors. `text` must outlive the parser.
  XmlParser(TextBuffer& text, std::size_t start, bool has_utf8_mark, const std::string& file_name);

  // Reads the XML declaration when the text begins with one.
  XmlDeclaration ReadDeclaration();
  // Reads everything after the declaration into `builder`, whose source is this parser's text.
  void ReadContent(DocumentBuilder& builder, bool version_1_1);

 private:
  // A run of text or an attribute value while it is scanned: where decoding has to start and
  // whether an entity of the document type declaration forces a copy.
  struct Run {
    char* first_special = nullptr;
    bool uses_entity = false;
    void Mark(char* at) {
      if (first_special == nullptr) first_special = at;
    }
  };
  struct Entity {
    std::string text;
    bool external = false;
  };

  [[noreturn]] void Fail(const char* at, LoadReason reason, std::string_view argument = {}) const;
  void NewLine(char* line_start) {
    ++line_;
    line_start_ = line_start;
  }
  TextRef Ref(const char* begin, const char* end) const {
    return TextRef{static_cast<std::uint32_t>(begin - base_),
                   static_cast<std::uint32_t>(end - begin)};
  }

  // Character-level steps.
  static char* PastLineEnd(char* cr);
  TextRef WithLineEndsAsLf(char* begin, char* end);
  bool SkipWhitespace();
  void RequireWhitespace();
  void AdvanceCharacter();
  [[noreturn]] void FailNameStart() const;
  std::string_view ReadName();
  char* ScanUntil(std::string_view terminator, LoadReason unterminated);
  char* ScanComment();

  // Markup.
  void ReadText();
  void ReadMarkupDeclaration();
  void ReadStartTag();
  void ReadAttribute();
  TextRef ReadAttributeValue();
  void ReadEndTag();
  void ReadComment();
  void ReadCData();
  void ReadProcessingInstruction(bool keep);

  // References.
  bool IsAllowedCharacter(std::uint32_t code) const;
  void ScanReference(Run& run);
  TextRef Decoded(char* begin, char* end, const Run& run, bool attribute);
  template <typename Output>
  void Decode(const char* from, const char* end, bool attribute, Output& out) const;

  // Document type declaration (xml_reader_dtd.cpp).
  void ReadDocumentType();
  void ReadExternalId();
  void ReadInternalSubset();
  void ReadEntityDeclaration();
  std::string ReadEntityValue();
  void SkipMarkupDeclaration();
  void ReadQuotedLiteral();
  const Entity& LookUpEntity(const char* at, std::string_view name) const;
  void CountExpansion(const char* at, std::size_t bytes);

  // Declaration values ("1.0", "UTF-8", "yes").
  std::string_view ReadDeclarationValue(LoadReason bad_value, const char*& value_at);

  char* base_;
  char* end_;
  const char* start_;  // after the byte-order mark
  char* p_;
  int line_ = 1;
  const char* line_start_;
  bool has_utf8_mark_;
  const std::string& file_name_;

  DocumentBuilder* builder_ = nullptr;
  bool version_1_1_ = false;
  bool root_seen_ = false;
  bool document_type_seen_ = false;
  // Above this many attributes in one start tag the duplicate check uses an ordered set, so
  // that no start tag can make loading quadratic. A hash set would be as slow as this linear
  // search for names built to collide under its hash; the ordered set's cost does not depend on
  // them.
  static constexpr std::size_t kLinearAttributeCheck = 16;
  // The current start tag's first attribute names, searched in turn.
  std::array<std::string_view, kLinearAttributeCheck> attribute_names_;
  std::size_t attribute_count_ = 0;
  // Whether the start tag being read stands as the saved form writes it: one space before each
  // attribute, `name="value"` with nothing to escape or decode, ">" or "/>" right after.
  bool tag_as_saved_ = false;
  // The spaces after the CR LF before the markup being read, when that CR LF and those spaces
  // were all the whitespace there; else -1.
  std::ptrdiff_t indent_as_saved_ = -1;
  // For each open element: whether all of it read so far stands as the saved form writes it
  // (kAsSaved), and whether it has a child yet (kHasChild).
  static constexpr std::uint8_t kAsSaved = 1;
  static constexpr std::uint8_t kHasChild = 2;
  std::vector<std::uint8_t> open_as_saved_;
  // The element around the node being read is not written as it stands.
  void NotAsSavedAround() {
    if (!open_as_saved_.empty()) open_as_saved_.back() = kHasChild;
  }
  // The names of a start tag with many attributes, filled once its list grows long; only such a
  // tag clears it.
  std::set<std::string_view> many_names_;
  std::map<std::string, Entity, std::less<>> entities_;
  std::size_t expansion_ = 0;
  std::string scratch_;
};

}  // namespace orva::xml
