// Loading a project file into a Document.
#pragma once

#include <string>

#include "xml_document.h"

namespace orva::xml {

// Loads the file `file_name`. Throws FileOpenError when it cannot be read and XmlReadError when
// it is not well-formed; a failed load leaves nothing behind.
Document Load(const std::string& file_name);

// Parses `bytes` as a whole file; `file_name` only names the file in load errors.
Document Parse(std::string bytes, const std::string& file_name);

}  // namespace orva::xml
