#include "usage_error.h"

#include <algorithm>

#include "printed_name.h"

namespace orva::cli {

void ReportUsageError(std::ostream& err, std::string_view reason) {
  err << "orva-transfer: " << reason << "\nTry 'orva-transfer --help' for more information.\n";
}

bool IsOptionLike(std::string_view arg) { return arg.size() >= 2 && arg[0] == '-'; }

void ThrowUnknownOption(std::string_view arg) {
  if (arg.size() == 2 && arg[1] != '-') {
    throw UsageError("invalid option -- " + QuotedArgument(arg.substr(1)));
  }
  throw UsageError("unrecognized option " + QuotedArgument(arg));
}

bool OptionValue(const Arguments& args, std::size_t& i, std::string_view name, std::string& value) {
  const std::string_view arg = args[i];
  if (arg == name) {
    if (i + 1 == args.size()) throw UsageError("missing operand after " + QuotedArgument(name));
    value = args[++i];
    return true;
  }
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

SimpleCall ParseSimpleCall(const Arguments& args, std::initializer_list<std::string_view> flags) {
  SimpleCall call;
  bool options_ended = false;
  for (const std::string& arg : args) {
    if (options_ended || !IsOptionLike(arg)) {
      call.operands.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      call.help = true;
      return call;
    } else if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
      call.flags.push_back(arg);
    } else {
      ThrowUnknownOption(arg);
    }
  }
  return call;
}

void CheckOperandCount(const Arguments& operands, std::size_t least, std::size_t most,
                       std::string_view what) {
  if (operands.size() < least) throw UsageError("missing " + std::string(what) + " operand");
  if (operands.size() > most) throw UsageError("extra operand " + QuotedArgument(operands[most]));
}

}  // namespace orva::cli
