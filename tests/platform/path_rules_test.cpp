// The name rules of both platforms, as pure functions, on every platform.
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace orva::path_rules {
namespace {

#ifndef _WIN32
TEST(FolderWithSeparatorTest, UpToAndIncludingTheLastSlash) {
  EXPECT_EQ(FolderWithSeparator("/usr/local/bin/orva"), "/usr/local/bin/");
  EXPECT_EQ(FolderWithSeparator("/orva"), "/");
  EXPECT_EQ(FolderWithSeparator("orva"), "");
  EXPECT_EQ(FolderWithSeparator(""), "");
  EXPECT_EQ(FolderWithSeparator("/opt/a\\b:c"), "/opt/");
  EXPECT_EQ(FolderWithSeparator("/opt/dir/"), "/opt/dir/");
}
#else
TEST(FolderWithSeparatorTest, UpToAndIncludingTheLastSeparator) {
  EXPECT_EQ(FolderWithSeparator(R"(C:\Tools\orva.exe)"), R"(C:\Tools\)");
  EXPECT_EQ(FolderWithSeparator("C:orva.exe"), "C:");
  EXPECT_EQ(FolderWithSeparator("C:/a/orva.exe"), "C:/a/");
  EXPECT_EQ(FolderWithSeparator("orva.exe"), "");
}
#endif

TEST(BaseNameTest, TheNameWithoutItsFolder) {
  EXPECT_EQ(BaseName("/usr/local/bin/orva-demo-config"), "orva-demo-config");
  EXPECT_EQ(BaseName("orva.exe"), "orva.exe");
  EXPECT_EQ(BaseName("/opt/dir/"), "");
  EXPECT_EQ(BaseName(""), "");
#ifdef _WIN32
  EXPECT_EQ(BaseName(R"(C:\Tools\orva.exe)"), "orva.exe");
  EXPECT_EQ(BaseName("C:orva.exe"), "orva.exe");
#else
  EXPECT_EQ(BaseName("/opt/a\\b:c"), "a\\b:c");
#endif
}

TEST(SeparatorTest, EachPlatformsSeparators) {
  EXPECT_TRUE(posix::IsSeparator('/'));
  EXPECT_FALSE(posix::IsSeparator('\\'));
  EXPECT_FALSE(posix::IsSeparator(':'));
  EXPECT_TRUE(windows::IsSeparator('/'));
  EXPECT_TRUE(windows::IsSeparator('\\'));
  EXPECT_TRUE(windows::IsSeparator(':'));
  EXPECT_FALSE(windows::IsSeparator('.'));
}

}  // namespace
}  // namespace orva::path_rules
