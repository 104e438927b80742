#include "commands.h"
#include "exit_codes.h"
#include "option_spelling.h"
#include "usage_error.h"

#include "xml_reader.h"
#include "xml_writer.h"

namespace orva::cli {

constexpr OptionSpelling kResaveOptions[] = {{"help", 'h'}};

// Loads FILE and saves it in the saved form over itself or to OUT. A failure to load or save
// travels to main as the error, whose message names the file.
int ResaveCommand(const Arguments& args, std::ostream& out, std::ostream& /*err*/) {
  // An option-looking OUT is a mistyped option more often than a file name: it must follow "--".
  const SimpleCall call = ParseSimpleCall(SpelledOut(args, kResaveOptions), {});
  if (call.help) {
    out << kResaveUsage;
    return kExitSuccess;
  }
  CheckOperandCount(call.operands, 1, 2, "file");
  const Arguments& files = call.operands;
  xml::Document document = xml::Load(files[0]);
  xml::Save(document, files.size() == 2 ? files[1] : files[0]);
  return kExitSuccess;
}

}  // namespace orva::cli
