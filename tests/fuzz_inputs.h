// The inputs a fuzz target's regression test replays: the target's seed corpus in fuzz/ and the
// inputs it once failed on, kept in tests/data/fuzz/TARGET/ (fuzz/run.sh says so when one turns
// up).
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orva::test {

struct FuzzInputs {
  std::vector<std::filesystem::path> corpus;
  std::vector<std::filesystem::path> kept;
  std::vector<std::filesystem::path> All() const {
    std::vector<std::filesystem::path> all = corpus;
    all.insert(all.end(), kept.begin(), kept.end());
    return all;
  }
};

// The files of `folder` in name order, without the README that says what they are for; none
// when it is not there.
inline std::vector<std::filesystem::path> InputFilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// `target`'s inputs: fuzz/CORPUS and tests/data/fuzz/TARGET/.
inline FuzzInputs FuzzInputsOf(const std::string& target, const std::string& corpus) {
  return {InputFilesIn(std::filesystem::path(ORVA_FUZZ_DIR) / corpus),
          InputFilesIn(std::filesystem::path(ORVA_TEST_DATA_DIR) / "fuzz" / target)};
}

}  // namespace orva::test
