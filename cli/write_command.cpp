#include "commands.h"

namespace orva::cli {

int WriteCommand(const Arguments&, std::ostream&, std::ostream& err) {
  err << "orva-transfer: 'write' is not available yet\n";
  return 2;
}

}  // namespace orva::cli
