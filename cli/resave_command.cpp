#include "commands.h"
#include "exit_codes.h"

#include "xml_reader.h"
#include "xml_writer.h"

namespace orva::cli {

// Loads FILE and saves it in the saved form over itself or to OUT. A failure to load or save
// travels to main as the error, whose message alone is the report.
int ResaveCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return kExitSuccess;
  }
  if (args.empty() || args.size() > 2) {
    err << kUsage;
    return kExitUsage;
  }
  xml::Document document = xml::Load(args[0]);
  xml::Save(document, args.size() == 2 ? args[1] : args[0]);
  return kExitSuccess;
}

}  // namespace orva::cli
