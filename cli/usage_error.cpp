/*
 * Turns command-line mistakes into UsageError exceptions, and prints a reason together with the
 * pointer to the help.
 */
#include "usage_error.h"

#include "messages.h"
#include "printed_name.h"

namespace orva::cli {

void ReportUsageError(TextStream& err, std::string_view reason) {
  Say(err, reason);
  err << "Try 'orva-transfer --help' for more information.\n";
}

bool IsOptionLike(std::string_view arg) { return arg.size() >= 2 && arg[0] == '-'; }

void ThrowUnknownOption(std::string_view arg) {
  // Only one letter after one dash counts as a short option: "-x" is reported as 'x', but "-xy"
  // and "--" are quoted whole.
  if (arg.size() == 2 && arg[1] != '-') {
    throw UsageError("invalid option -- " + QuotedArgument(arg.substr(1)));
  }
  throw UsageError("unrecognized option " + QuotedArgument(arg));
}

void CheckOperandCount(const Arguments& operands, std::size_t least, std::size_t most,
                       std::string_view what) {
  if (operands.size() < least) throw UsageError("missing " + std::string(what) + " operand");
  // With most = 2 and three operands, operands[2] is the third, the first one too many.
  if (operands.size() > most) throw UsageError("extra operand " + QuotedArgument(operands[most]));
}

}  // namespace orva::cli
