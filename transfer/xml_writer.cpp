// placeholder until written
#include "xml_writer.h"
#include "errors.h"
namespace orva::xml {
std::string SaveToString(const Document&) { throw Error("not written yet"); }
void Save(const Document&, const std::string& file_name) { throw Error("not written yet: " + file_name); }
}  // namespace orva::xml
