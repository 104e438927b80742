// How the companion prints file names and other text it did not write itself, so that a name
// can neither forge a line of the report nor send the terminal a control sequence.
#pragma once

#include <string>
#include <string_view>

namespace orva::cli {

// A name as it stands in a line of the report. A name of printable UTF-8 is printed as it is; a
// name that holds a control character (C0, DEL or C1) or bytes that are not UTF-8 is quoted
// the way the shell reads it back, as GNU tools show such names: between single quotes, each run
// of such bytes as $'...' with \n, \t, ... or octal escapes, and ' as '\''. So
// "a.lpi: written\nfake.lpi" prints as 'a.lpi: written'$'\n''fake.lpi'. The empty name is ''.
std::string PrintedName(std::string_view name);

// The same quoting, always between single quotes: an argument named in a usage error.
std::string QuotedArgument(std::string_view argument);

// A message that may hold names as they were given (the file layer's messages quote them in
// double quotes): printed as it is when it is printable UTF-8; otherwise each control character
// or byte that is not UTF-8 is shown with the escape that PrintedName uses inside $'...', and a
// backslash as \\, so that the message stays on its one line and reads back unambiguously.
std::string PrintedMessage(std::string_view message);

}  // namespace orva::cli
