// The settings file read and written whole: no save makes a file larger than reading accepts,
// and nothing but a regular file is read.
#include "settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "errors.h"
#include "ini_file.h"
#include "ini_prop_storage.h"
#include "platform/error_code.h"
#include "settings_store_support.h"
#include "test_support.h"

#ifdef __linux__
#include <sys/stat.h>
#endif

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::FileOpenErrorOf;
using test::kFile;
using test::kFirstFile;
using test::SettingsStoreTest;

TEST_F(SettingsStoreTest, WritingAFileLargerThanReadingAcceptsIsRefused) {
  WriteSettings(kFirstFile);
  IniFile model;
  model.WriteString("ORVA_MELOX", "Libraries", std::string(kMaxSettingsFileSize, 'x'));
  try {
    WriteSettingsFile(SettingsPath().string(), model, kFile);
    FAIL() << "no error";
  } catch (const FileCreateError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Unable to create file \"ORVA_MELOX.ini\": " +
                  platform::ErrorText(test::native_error::kFileTooLarge));
  }
  EXPECT_EQ(SettingsBytes(), kFirstFile);
}

#ifdef __linux__
// A pipe or a device in place of the settings file is refused at once, never waited on.
TEST_F(SettingsStoreTest, PipeOrDeviceIsNotARegularFile) {
  ASSERT_EQ(::mkfifo(SettingsPath().c_str(), 0600), 0);
  TIniPropStorage store;
  EXPECT_EQ(FileOpenErrorOf([&] { store.Restore(); }),
            "Unable to open file \"ORVA_MELOX.ini\": not a regular file");
  EXPECT_EQ(FileOpenErrorOf([&] { ReadSettingsFile("/dev/zero"); }),
            "Unable to open file \"/dev/zero\": not a regular file");
  EXPECT_TRUE(fs::is_fifo(SettingsPath()));
}
#endif

}  // namespace
}  // namespace orva
