// A command's options in one table, each row its spelling, its value and its help, as GNU's
// long_options[] rows: the table spells a call out, the command takes what it finds with one
// switch on the rows' ids, and the help prints the rows' lines. The spellings GNU tools accept
// besides the full one are taken too: a long option shortened while it names just one ("--verb"
// is "--verbose", "--fr=x" is "--from=x"), and single letters bundled ("-bS.old" is
// "-b -S .old").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands.h"

namespace orva::cli {

enum class OptionValueKind : std::uint8_t {
  kNone,      // a flag
  kRequired,  // "--name VALUE" or "--name=VALUE"; a letter takes the rest of its word, or the
              // next argument
  kOptional,  // only as "--name=VALUE"
};

struct Option {
  // `id` is one of the command's own ids (an enum of its options), which its switch names.
  template <typename Id>
  constexpr Option(Id id, std::string_view long_name, char letter = 0,
                   OptionValueKind value = OptionValueKind::kNone, std::string_view argument = {},
                   std::string_view help = {})
      : id(static_cast<int>(id)),
        long_name(long_name),
        letter(letter),
        value(value),
        argument(argument),
        help(help) {}

  int id;
  std::string_view long_name;  // without "--"; empty for a letter alone
  char letter;                 // 0 for a long option alone
  OptionValueKind value;
  std::string_view argument;  // the value as the help shows it after the long name: " PROJECT",
                              // "=SUFFIX", "[=CONTROL]"
  std::string_view help;      // its lines, each but the last ended by '\n'
};

// One option of a call: the row it names and the value given to it.
struct OptionItem {
  int id = 0;
  std::optional<std::string> value;  // always there for a kRequired option

  template <typename Id>
  Id As() const {
    return static_cast<Id>(id);
  }
};

// Reads a call's arguments through a table. Options may stand anywhere up to "--"; everything
// after it is an operand, also a name that begins with "-".
class OptionReader {
 public:
  // Spells out the whole call first: a shortened name that fits more than one option is a
  // UsageError ("option '--s' is ambiguous; possibilities: '--settings' '--suffix'"), and so is a
  // value given to a flag ("option '--verbose' doesn't allow an argument").
  OptionReader(const Arguments& args, std::span<const Option> options);

  // The next option, with the operands met before it added to `operands`; false after the last
  // (its operands added too). An option the table does not know is a UsageError ("unrecognized
  // option '--bogus'", "invalid option -- 'x'"), and so is a value missing at the end ("missing
  // operand after '--from'").
  bool Next(OptionItem& item, Arguments& operands);

 private:
  // One argument in its full spelling, with the row it names (none for an operand, a value,
  // "--" and what names no row).
  struct Word {
    explicit Word(std::string text, const Option* option = nullptr,
                  std::optional<std::string> value = std::nullopt)
        : text(std::move(text)), option(option), value(std::move(value)) {}
    std::string text;
    const Option* option = nullptr;
    std::optional<std::string> value;  // given after "="
  };
  friend Arguments SpelledOut(const Arguments& args, std::span<const Option> options);
  static std::vector<Word> Spell(const Arguments& args, std::span<const Option> options);

  std::vector<Word> words_;
  std::size_t at_ = 0;
  bool options_ended_ = false;
};

// `args` with every option in its full spelling, as the reader takes them. Values stay as they
// are, also those that begin with "-", and so does everything after "--"; what fits no row is
// left as it is.
Arguments SpelledOut(const Arguments& args, std::span<const Option> options);

// The help's lines of the table's options, GNU's way: "  -b, --backup[=CONTROL]" (a long option
// alone indented as if it had a letter), its help from the column `column`, or on a line of its
// own below when the spelling reaches that column, and each further line of it two columns in.
std::string OptionLines(std::span<const Option> options, std::size_t column);

}  // namespace orva::cli
