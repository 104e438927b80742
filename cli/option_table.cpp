#include "option_table.h"

#include "printed_name.h"
#include "usage_error.h"

namespace orva::cli {
namespace {

const Option* FindLetter(std::span<const Option> options, char letter) {
  for (const Option& option : options) {
    if (option.letter == letter) return &option;
  }
  return nullptr;
}

// The option a long name (without "--") stands for: the one of that very name, else the only
// one it begins; null when it begins none. Throws when it begins more than one.
const Option* FindLong(std::span<const Option> options, std::string_view name) {
  const Option* found = nullptr;
  std::string possibilities;
  int count = 0;
  for (const Option& option : options) {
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

std::vector<OptionReader::Word> OptionReader::Spell(const Arguments& args,
                                                    std::span<const Option> options) {
  std::vector<Word> out;
  out.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      for (; i < args.size(); ++i) out.emplace_back(args[i]);
      break;
    }
    if (!IsOptionLike(arg)) {
      out.emplace_back(arg);
      continue;
    }
    // The next argument is a value, taken whatever it looks like.
    auto take_next_value = [&] {
      if (i + 1 < args.size()) out.emplace_back(args[++i]);
    };
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      const std::string_view name = std::string_view(arg).substr(2, equals - 2);
      const Option* option = name.empty() ? nullptr : FindLong(options, name);
      if (option == nullptr) {
        out.emplace_back(arg);
        continue;
      }
      const std::string full = "--" + std::string(option->long_name);
      if (option->value == OptionValueKind::kNone && equals != std::string::npos) {
        throw UsageError("option " + QuotedArgument(full) + " doesn't allow an argument");
      }
      if (equals == std::string::npos) {
        out.emplace_back(full, option);
        if (option->value == OptionValueKind::kRequired) take_next_value();
      } else {
        out.emplace_back(full + arg.substr(equals), option, arg.substr(equals + 1));
      }
      continue;
    }
    // Letters: each flag stands for itself; one that takes a value takes the rest of the word,
    // or else the next argument. An unknown letter is left for Next to refuse.
    for (std::size_t at = 1; at < arg.size(); ++at) {
      const Option* option = FindLetter(options, arg[at]);
      out.emplace_back(std::string{'-', arg[at]}, option);
      if (option == nullptr || option->value != OptionValueKind::kRequired) continue;
      if (at + 1 < arg.size()) {
        out.emplace_back(arg.substr(at + 1));
      } else {
        take_next_value();
      }
      break;
    }
  }
  return out;
}

OptionReader::OptionReader(const Arguments& args, std::span<const Option> options)
    : words_(Spell(args, options)) {}

bool OptionReader::Next(OptionItem& item, Arguments& operands) {
  while (at_ < words_.size()) {
    const Word& word = words_[at_++];
    if (options_ended_ || !IsOptionLike(word.text)) {
      operands.push_back(word.text);
      continue;
    }
    if (word.text == "--") {
      options_ended_ = true;
      continue;
    }
    if (word.option == nullptr) ThrowUnknownOption(word.text);
    item = {word.option->id, word.value};
    if (word.option->value == OptionValueKind::kRequired && !word.value) {
      if (at_ == words_.size()) {
        throw UsageError("missing operand after " + QuotedArgument(word.text));
      }
      item.value = words_[at_++].text;
    }
    return true;
  }
  return false;
}

Arguments SpelledOut(const Arguments& args, std::span<const Option> options) {
  Arguments out;
  for (OptionReader::Word& word : OptionReader::Spell(args, options)) {
    out.push_back(std::move(word.text));
  }
  return out;
}

std::string OptionLines(std::span<const Option> options, std::size_t column) {
  std::string lines;
  for (const Option& option : options) {
    std::string spelling = option.letter != 0 ? std::string{' ', ' ', '-', option.letter} : "    ";
    if (!option.long_name.empty()) {
      spelling += option.letter != 0 ? ", --" : "  --";
      spelling += option.long_name;
      spelling += option.argument;
    }
    lines += spelling;
    if (spelling.size() + 2 > column) {
      lines += '\n';
      spelling.clear();
    }
    lines += std::string(column - spelling.size(), ' ');
    for (const char c : option.help) {
      lines += c;
      if (c == '\n') lines += std::string(column + 2, ' ');
    }
    lines += '\n';
  }
  return lines;
}

}  // namespace orva::cli
