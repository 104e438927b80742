#include "commands.h"
#include "xml_reader.h"
#include "xml_writer.h"

namespace orva::cli {

int ResaveCommand(const Arguments& args, std::ostream&, std::ostream& err) {
  if (args.empty() || args.size() > 2) {
    err << kUsage;
    return 2;
  }
  xml::Document document = xml::Load(args[0]);
  xml::Save(document, args.size() == 2 ? args[1] : args[0]);
  return 0;
}

}  // namespace orva::cli
