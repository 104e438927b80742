// The spellings of options that GNU tools accept besides the full one, turned into the full one
// before a command reads its arguments: a long option shortened while it names just one
// ("--verb" is "--verbose", "--fr=x" is "--from=x"), and single letters bundled ("-bS.old" is
// "-b -S .old").
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "commands.h"

namespace orva::cli {

enum class OptionValueKind : std::uint8_t {
  kNone,      // a flag
  kRequired,  // "--name VALUE" or "--name=VALUE"; a letter takes the rest of its word, or the
              // next argument
  kOptional,  // only as "--name=VALUE"
};

struct OptionSpelling {
  std::string_view long_name;  // without "--"; empty for a letter alone
  char letter = 0;             // 0 for a long option alone
  OptionValueKind value = OptionValueKind::kNone;
};

// `args` with every option in its full spelling. Values stay as they are, also those that begin
// with "-", and so does everything after "--". A shortened name that fits more than one option
// is a UsageError ("option '--s' is ambiguous; possibilities: '--settings' '--suffix'"), and so is
// a value given to a flag ("option '--verbose' doesn't allow an argument"); what fits none is
// left for the command to refuse in its own words.
Arguments SpelledOut(const Arguments& args, std::span<const OptionSpelling> options);

}  // namespace orva::cli
