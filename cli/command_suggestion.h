// The commands a mistyped one may have meant, as git suggests them.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace orva::cli {

// The edit distance from `a` to `b`: the fewest single-byte insertions, deletions, substitutions
// and swaps of two neighbouring bytes that turn one into the other, ASCII letters compared
// without their case (each part of the text edited once: optimal string alignment).
std::size_t EditDistance(std::string_view a, std::string_view b);

// Those of `commands` nearest to `typed`, in their order, when they are near enough to be a typo
// of it: at most 2 edits, and fewer than half as many as the shorter of the two has bytes (so
// "raed" is "read", "redo" is nothing). Empty when none is.
std::vector<std::string_view> SimilarCommands(std::string_view typed,
                                              std::span<const std::string_view> commands);

}  // namespace orva::cli
