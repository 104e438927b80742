// Every reason a project file can fail to load for, with its one text. A text may hold "%s",
// which the reader fills with a name, an encoding, what it expected, or a character's code.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace orva::xml {

enum class LoadReason : std::size_t {
  kRootElementMissing,
  kOnlyOneTopLevelElement,
  kIllegalAtDocumentLevel,
  kEndTagMissing,
  kUnmatchingEndTag,
  kExpectedCharacter,
  kExpectedEquals,
  kExpectedWhitespace,
  kExpectedQuote,
  kLiteralNotClosed,
  kDuplicateAttribute,
  kLessThanInAttribute,
  kInvalidCharacter,
  kInvalidNulCharacter,
  kInvalidCharacterReference,
  kUndefinedEntity,
  kUnterminatedComment,
  kUnterminatedCData,
  kUnterminatedProcessingInstruction,
  kEndTagNotAllowed,
  kCDataEndInText,
  kXmlDeclarationNotAllowed,
  kIllegalVersion,
  kIllegalEncodingName,
  kEncodingNotSupported,
  kWhitespaceNotAllowed,
  kNameStartsWithInvalidCharacter,
  kMarkupDeclarationNotAllowed,
  kInvalidStandalone,
  kUppercaseXmlDeclaration,
  // Faults of forms that project files do not use.
  kEncodingContradictsByteOrderMark,
  kDocumentTypeNotAllowed,
  kUnterminatedDocumentType,
  kInvalidMarkupDeclaration,
  kParameterEntityReference,
  kExternalEntity,
  kEntityExpansionLimit,
  kCount,
};

inline constexpr std::array<std::string_view, static_cast<std::size_t>(LoadReason::kCount)>
    kLoadReasonTexts = {
        "Root element is missing",
        "Only one top-level element allowed",
        "Illegal at document level",
        "End-tag is missing for '%s'",
        "Unmatching element end tag (expected \"</%s>\")",
        "Expected \"%s\"",
        "Expected \"=\"",
        "Expected whitespace",
        "Expected single or double quote",
        "Literal has no closing quote",
        "Duplicate attribute",
        "Character '<' is not allowed in attribute value",
        "Invalid character",
        "Invalid #0 character",
        "Invalid character reference",
        "Reference to undefined entity '%s'",
        "Unterminated comment",
        "Unterminated CDATA section",
        "Unterminated processing instruction",
        "End-tag is not allowed here",
        "Literal ']]>' is not allowed in text",
        "XML declaration is not allowed here",
        "Illegal version number",
        "Illegal encoding name",
        "Encoding '%s' is not supported",
        "Whitespace is not allowed here",
        "Name starts with invalid character %s",
        "Markup declaration is not allowed here",
        "Only \"yes\" or \"no\" are permitted as values of \"standalone\"",
        "'xml' is a reserved word; it must be lowercase",
        "Encoding '%s' contradicts the byte-order mark",
        "Document type declaration is not allowed here",
        "Unterminated document type declaration",
        "Invalid markup declaration",
        "Parameter entity references are not supported",
        "External entity '%s' is not supported",
        "Entity expansion exceeds its limit",
};
// A reason without its text would leave the last entry empty.
static_assert(!kLoadReasonTexts.back().empty(), "every load reason needs its text");

// The reason's text with "%s" replaced by `argument`.
inline std::string LoadReasonText(LoadReason reason, std::string_view argument = {}) {
  std::string_view text = kLoadReasonTexts[static_cast<std::size_t>(reason)];
  std::string result(text);
  if (std::size_t at = result.find("%s"); at != std::string::npos) {
    result.replace(at, 2, argument);
  }
  return result;
}

}  // namespace orva::xml
