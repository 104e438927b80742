// placeholder until written
#include "xml_reader.h"
#include "errors.h"
namespace orva::xml {
Document Load(const std::string& file_name) { throw Error("not written yet: " + file_name); }
Document Parse(std::string, const std::string& file_name) { throw Error("not written yet: " + file_name); }
}  // namespace orva::xml
