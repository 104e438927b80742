// The oracle of the local.properties merge, shared by its fuzz target and by the test that replays
// the fuzz corpus and the crash inputs kept in tests/data/.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orva::fuzz {

// One entry as java.util.Properties.load reads it, in the file's order; escapes undone, each
// \uXXXX as the UTF-8 of its code unit. A \u without four hexadecimal digits, for which the
// reader refuses the whole file, sets `malformed_key` or `malformed_value` and keeps the rest as
// it stands.
struct JavaEntry {
  std::string key;
  std::string value;
  bool malformed_key = false;
  bool malformed_value = false;
  bool operator==(const JavaEntry&) const = default;
};

// The entries of `text` (its bytes taken as characters) by the reader's own steps, written apart
// from transfer/'s reader so that each checks the other.
std::vector<JavaEntry> ReadAsJava(std::string_view text);

// Merges the file in `input` and checks the result; empty when all holds, else what failed.
// `input` is "SDK\0NDK\0FILE" (the two paths, then the old file's bytes); without two NUL bytes
// it is the old file, and the paths are fixed ones.
//  - The merge's reader finds the entries, and their keys, that the Java rules find, in the old
//    file and in the merged one.
//  - The merged file's entries are the old file's, in their order, without those of sdk.dir and
//    ndk.dir, plus exactly one of each with the new path as its value.
//  - Every line outside the two keys' logical lines stays, byte for byte and in its order (a
//    line end may be put after the old last line, and an empty CR LF line where a removed line
//    lay between a lone CR and an LF).
//  - Merging the merged file again gives the same bytes, and reports both lines unchanged.
std::string PropertiesMergeFault(std::string_view input);

}  // namespace orva::fuzz
