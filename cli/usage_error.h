// Wrong usage, as GNU tools report it: one line "orva-transfer: REASON", then a pointer to
// --help, and exit code 2. The reason travels as a UsageError to main, which prints it.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include "text_stream.h"

#include "commands.h"

namespace orva::cli {

class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& reason) : std::runtime_error(reason) {}
};

// The two lines of a usage error, on `err`.
void ReportUsageError(TextStream& err, std::string_view reason);

// True when `arg` reads as an option: "-" followed by anything. A lone "-" is an operand.
bool IsOptionLike(std::string_view arg);

// Throws the reason for an option that the command does not know: "unrecognized option
// '--bogus'", or for a single letter "invalid option -- 'x'".
[[noreturn]] void ThrowUnknownOption(std::string_view arg);

// Throws "missing WHAT operand" when there are fewer than `least` operands and "extra operand
// 'X'" (X the first one too many) when there are more than `most`.
void CheckOperandCount(const Arguments& operands, std::size_t least, std::size_t most,
                       std::string_view what);

}  // namespace orva::cli
