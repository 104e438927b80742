#include "messages.h"

#include <string>

namespace orva::cli {

// In one piece: standard error is unbuffered, and a line written in parts may be split by what
// another program writes there meanwhile.
void Say(TextStream& stream, std::string_view text) {
  std::string line = "orva-transfer: ";
  line.append(text);
  line += '\n';
  stream << line;
}

bool Delivered(TextStream& out, TextStream& err, std::string_view what) {
  if (out.Flush()) return true;
  Say(err, std::string(what) + " could not be written out");
  return false;
}

}  // namespace orva::cli
