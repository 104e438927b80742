#include "command_options.h"
#include "commands.h"
#include "exit_codes.h"
#include "usage_error.h"

#include "xml_reader.h"
#include "xml_writer.h"

namespace orva::cli {

// Loads FILE and saves it in the saved form over itself or to OUT. A failure to load or save
// travels to main as the error, whose message names the file.
int ResaveCommand(const Arguments& args, TextStream& out, TextStream& /*err*/) {
  // An option-looking OUT is a mistyped option more often than a file name: it must follow "--".
  Arguments files;
  OptionReader reader(args, kResaveOptions);
  for (OptionItem item; reader.Next(item, files);) {
    switch (item.As<ResaveOption>()) {
      case ResaveOption::kHelp:
        out << ResaveUsage();
        return kExitSuccess;
    }
  }
  CheckOperandCount(files, 1, 2, "file");
  xml::Document document = xml::Load(files[0]);
  xml::Save(document, files.size() == 2 ? files[1] : files[0]);
  return kExitSuccess;
}

}  // namespace orva::cli
