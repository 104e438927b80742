// Saving a Document in the IDE's own text form (UTF-8, CR LF, two-space indent).
#pragma once

#include <string>

#include "xml_document.h"

namespace orva::xml {

// The saved form of `document`, byte for byte.
std::string SaveToString(const Document& document);

// Writes the saved form to `file_name`, replacing the file whole. Throws FileCreateError
// (`Unable to create file "NAME": REASON`); the file is then unchanged.
void Save(const Document& document, const std::string& file_name);

}  // namespace orva::xml
