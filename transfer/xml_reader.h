// Loading a project file into a Document.
//
// Where XML leaves the reader a choice, it chose:
// - Encodings: UTF-8, with or without a byte-order mark, and ISO-8859-1 (by that name or an alias
//   such as "latin1", "l1", "ISO_8859-1", "CP819", in any case), which is converted to UTF-8; in
//   such a file, a fault's pos counts bytes of the converted text. Any other declared encoding,
//   and a UTF-16 byte-order mark, fail with "Encoding '...' is not supported".
// - Bytes from 0x80 on are taken as they stand wherever they appear, names included, whether or
//   not they form well-formed UTF-8, and saving writes them back unchanged: older editors left
//   Latin-1 letters in project files that the IDE opens. Control characters other than tab and
//   line feed fail with "Invalid character". A character reference may name any code from 0x20
//   to 0x10FFFF (surrogates, U+FFFE and U+FFFF too) and tab, LF, CR; it is stored as UTF-8.
// - A document type declaration is kept whole as one node, so saving writes it back. Internal
//   general entities are expanded as plain text (markup inside them is not parsed); an entity
//   may use only entities declared before it, and all expansion together is limited to 1 MiB.
//   Nothing outside the file is ever opened: an external DTD is kept as written but not read,
//   and a reference to an external or unparsed entity fails. Parameter entity references fail;
//   attribute defaults of <!ATTLIST> are not applied.
// - A comment ends at the first "--", which must be followed by ">".
// - XML 1.1 files may reference control characters; NEL and U+2028 are not line ends.
#pragma once

#include <string>
#include <string_view>

#include "platform/folder.h"
#include "xml_document.h"

namespace orva::xml {

// Loads the file `file_name`. Throws FileOpenError when it cannot be read and XmlReadError when
// it is not well-formed; a failed load leaves nothing behind.
Document Load(const std::string& file_name);
// The same for the file `file` of a held folder; `file_name` names it in errors. With
// `bytes_read`, the bytes as they were read are also kept there.
Document Load(const platform::FileAt& file, const std::string& file_name,
              std::string* bytes_read = nullptr);

// Parses `bytes` as a whole file; `file_name` only names the file in load errors.
Document Parse(std::string_view bytes, const std::string& file_name);
// The same for bytes the caller hands over: they become the document's text storage, uncopied.
Document Parse(TextBuffer bytes, const std::string& file_name);

}  // namespace orva::xml
