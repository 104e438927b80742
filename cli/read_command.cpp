#include "commands.h"

namespace orva::cli {

int ReadCommand(const Arguments&, std::ostream&, std::ostream& err) {
  err << "orva-transfer: 'read' is not available yet\n";
  return 2;
}

}  // namespace orva::cli
