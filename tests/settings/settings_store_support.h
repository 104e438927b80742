// What the settings store's tests share: the settings file's name and the bytes of its first
// save, byte and line helpers, the seven stored values as one list, and the fixture that works in
// a fresh temporary folder made the working directory, because the settings file's name has no
// folder part.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "errors.h"
#include "ini_prop_storage.h"
#include "other_user.h"
#include "platform/process_names.h"
#include "test_support.h"

namespace orva::test {

inline constexpr char kFile[] = "ORVA_MELOX.ini";

// The file a first save leaves with all seven values empty: eight lines, 99 bytes.
inline const std::string kFirstFile =
    "[ORVA_MELOX]\r\n"
    "BuildSystem=\r\n"
    "NdkPath=\r\n"
    "SdkPath=\r\n"
    "Filename=\r\n"
    "Libraries=\r\n"
    "TargetCPU=\r\n"
    "CustomOptions=\r\n";

// Seven values as a project on Windows gives them.
inline const std::vector<std::string> kSample = {"Gradle",      "C:\\ndk", "C:\\sdk", "app.so",
                                                 "C:\\a;C:\\b", "arm",     "-O2"};

// All bytes of a literal, zero bytes included (but not the terminating one).
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// The lines joined, each ended by CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::vector<std::string> StoredValuesOf(const TIniPropStorage& store) {
  std::vector<std::string> values;
  for (std::size_t i = 0; i < store.StoredValues().Count(); ++i) {
    values.push_back(store.StoredValues()[i].Value());
  }
  return values;
}

inline void SetStoredValues(TIniPropStorage& store, const std::vector<std::string>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) store.StoredValues()[i].SetValue(values[i]);
}

class InWorkingFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::CurrentDirectory();
    ASSERT_EQ(platform::SetCurrentDirectory(folder_.path().string()), 0);
  }
  void TearDown() override {
    if (test::in_ordinary_user_child) return;  // the parent goes back, to a folder it may enter
    ASSERT_EQ(platform::SetCurrentDirectory(previous_), 0);
  }

  std::filesystem::path SettingsPath() const { return folder_.path() / kFile; }
  std::string SettingsBytes() const { return ReadBytes(SettingsPath()); }
  void WriteSettings(const std::string& bytes) const { WriteBytes(SettingsPath(), bytes); }

  TempDir folder_;
  std::string previous_;
};

// The store's cases, each in its own working folder.
using SettingsStoreTest = InWorkingFolder;

// The message of the error `action` throws, or "" when it throws none.
template <typename Action>
std::string FileOpenErrorOf(Action action) {
  try {
    action();
  } catch (const FileOpenError& error) {
    return error.what();
  }
  return "";
}

}  // namespace orva::test
