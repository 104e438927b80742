#include "messages.h"

#include <string>

namespace orva::cli {

void Say(std::ostream& stream, std::string_view text) {
  stream << "orva-transfer: " << text << '\n';
}

bool Delivered(std::ostream& out, std::ostream& err, std::string_view what) {
  out.flush();
  if (out) return true;
  Say(err, std::string(what) + " could not be written out");
  return false;
}

}  // namespace orva::cli
