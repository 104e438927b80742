// The companion's own lines: every error, warning and count it says begins with its name, as GNU
// tools' messages do, and a report that did not reach its reader is said once.
#pragma once

#include <string_view>
#include "text_stream.h"

namespace orva::cli {

// One line on `stream`: "orva-transfer: " and `text`, ended. Names in `text` are printed with
// PrintedName and messages of other layers with PrintedMessage (printed_name.h) by the caller.
void Say(TextStream& stream, std::string_view text);

// Flushes the report `out` and tells whether it reached its reader; when it did not (a full
// disk, a closed pipe), says once on `err` that `what` ("the report") could not be written out.
bool Delivered(TextStream& out, TextStream& err, std::string_view what);

}  // namespace orva::cli
