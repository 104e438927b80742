// Wrong usage, as GNU tools report it: one line "orva-transfer: REASON", then a pointer to
// --help, and exit code 2. The reason travels as a UsageError to main, which prints it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "commands.h"

namespace orva::cli {

class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& reason) : std::runtime_error(reason) {}
};

// The two lines of a usage error, on `err`.
void ReportUsageError(std::ostream& err, std::string_view reason);

// True when `arg` reads as an option: "-" followed by anything. A lone "-" is an operand.
bool IsOptionLike(std::string_view arg);

// Throws the reason for an option that the command does not know: "unrecognized option
// '--bogus'", or for a single letter "invalid option -- 'x'".
[[noreturn]] void ThrowUnknownOption(std::string_view arg);

// True when args[i] is the option `name` with its value, given as "NAME VALUE" (`i` then steps
// on to the value) or as "NAME=VALUE"; sets `value`. "NAME" as the last argument is a
// UsageError: "missing operand after 'NAME'".
bool OptionValue(const Arguments& args, std::size_t& i, std::string_view name, std::string& value);

// A command's arguments split into operands and the options it names in `flags`, which take no
// value: options may stand anywhere up to "--", after which everything is an operand.
struct SimpleCall {
  bool help = false;  // -h or --help was given: the caller shows its usage and ends
  Arguments flags;    // the flags given, in their order
  Arguments operands;
};
SimpleCall ParseSimpleCall(const Arguments& args, std::initializer_list<std::string_view> flags);

// Throws "missing WHAT operand" when there are fewer than `least` operands and "extra operand
// 'X'" (X the first one too many) when there are more than `most`.
void CheckOperandCount(const Arguments& operands, std::size_t least, std::size_t most,
                       std::string_view what);

}  // namespace orva::cli
