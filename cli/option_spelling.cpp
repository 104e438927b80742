#include "option_spelling.h"

#include <string>

#include "printed_name.h"
#include "usage_error.h"

namespace orva::cli {
namespace {

const OptionSpelling* FindLetter(std::span<const OptionSpelling> options, char letter) {
  for (const OptionSpelling& option : options) {
    if (option.letter == letter) return &option;
  }
  return nullptr;
}

// The option a long name (without "--") stands for: the one of that very name, else the only
// one it begins; null when it begins none. Throws when it begins more than one.
const OptionSpelling* FindLong(std::span<const OptionSpelling> options, std::string_view name) {
  const OptionSpelling* found = nullptr;
  std::string possibilities;
  int count = 0;
  for (const OptionSpelling& option : options) {
    if (option.long_name.empty()) continue;
    if (option.long_name == name) return &option;
    if (!option.long_name.starts_with(name)) continue;
    found = &option;
    ++count;
    possibilities += " '--" + std::string(option.long_name) + "'";
  }
  if (count > 1) {
    throw UsageError("option " + QuotedArgument("--" + std::string(name)) +
                     " is ambiguous; possibilities:" + possibilities);
  }
  return found;
}

}  // namespace

Arguments SpelledOut(const Arguments& args, std::span<const OptionSpelling> options) {
  Arguments out;
  out.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      out.insert(out.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    if (!IsOptionLike(arg)) {
      out.push_back(arg);
      continue;
    }
    // The next argument is a value, taken whatever it looks like.
    auto take_next_value = [&] {
      if (i + 1 < args.size()) out.push_back(args[++i]);
    };
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      const std::string_view name = std::string_view(arg).substr(2, equals - 2);
      const OptionSpelling* option = name.empty() ? nullptr : FindLong(options, name);
      if (option == nullptr) {
        out.push_back(arg);
        continue;
      }
      const std::string full = "--" + std::string(option->long_name);
      if (option->value == OptionValueKind::kNone && equals != std::string::npos) {
        throw UsageError("option " + QuotedArgument(full) + " doesn't allow an argument");
      }
      out.push_back(full + (equals == std::string::npos ? std::string() : arg.substr(equals)));
      if (option->value == OptionValueKind::kRequired && equals == std::string::npos) {
        take_next_value();
      }
      continue;
    }
    // Letters: each flag stands for itself; one that takes a value takes the rest of the word,
    // or else the next argument. An unknown letter is left for the command to refuse.
    for (std::size_t at = 1; at < arg.size(); ++at) {
      const OptionSpelling* option = FindLetter(options, arg[at]);
      out.push_back(std::string{'-', arg[at]});
      if (option == nullptr || option->value != OptionValueKind::kRequired) continue;
      if (at + 1 < arg.size()) {
        out.push_back(arg.substr(at + 1));
      } else {
        take_next_value();
      }
      break;
    }
  }
  return out;
}

}  // namespace orva::cli
