#include "messages.h"

#include <string>

namespace orva::cli {

void Say(TextStream& stream, std::string_view text) { stream << "orva-transfer: " << text << '\n'; }

bool Delivered(TextStream& out, TextStream& err, std::string_view what) {
  if (out.Flush()) return true;
  Say(err, std::string(what) + " could not be written out");
  return false;
}

}  // namespace orva::cli
