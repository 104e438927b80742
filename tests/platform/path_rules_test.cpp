// The name rules of both platforms, as pure functions, on every platform.
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

constexpr std::size_t kNone = std::string_view::npos;

// Whether a folder's entry `name` begins with the name of the file `start`, and where it goes on:
// byte for byte on POSIX, letter case aside on Windows (the numbered backups of "DEMO.LPI" are
// those of "demo.lpi" there).
TEST(SameNameStartTest, EachPlatformsLetterCase) {
  struct Case {
    const char* what;
    std::string name;
    std::string start;
    std::size_t posix;
    std::size_t windows;
  };
  const std::vector<Case> cases = {
      {"same bytes", "demo.lpi.~1~", "demo.lpi", 8, 8},
      {"ASCII case", "demo.lpi.~1~", "DEMO.LPI", kNone, 8},
      {"Latin-1 case", "D\xC3\xA9mo.lpi.~1~", "D\xC3\x89MO.LPI", kNone, 9},
      {"Latin Extended-A case",
       "\xC5\x82\xC3\xB3"
       "d\xC5\xBA.lpi",
       "\xC5\x81\xC3\x93"
       "D\xC5\xB9.LPI",
       kNone, 11},
      {"Cyrillic case", "\xD0\xB4\xD0\xB5\xD0\xBC\xD0\xBE.lpi.~2~",
       "\xD0\x94\xD0\x95\xD0\x9C\xD0\x9E.LPI", kNone, 12},
      {"Greek case", "\xCE\xB4\xCE\xAE\xCE\xBC\xCE\xBF.lpi", "\xCE\x94\xCE\x89\xCE\x9C\xCE\x9F.lpi",
       kNone, 12},
      {"fullwidth case", "\xEF\xBD\x81.lpi", "\xEF\xBC\xA1.lpi", kNone, 7},
      // Different lengths in UTF-8: the place after the start is the entry's own.
      {"longer in the entry", "\xE2\xB1\xA5x.lpi", "\xC8\xBAX", kNone, 4},
      {"shorter in the entry", "\xC8\xBAx.lpi", "\xE2\xB1\xA5X", kNone, 3},
      // No single upper case: the sharp s is not "SS", and a letter is no other letter.
      {"sharp s",
       "stra\xC3\x9F"
       "e.lpi",
       "STRASSE.LPI", kNone, kNone},
      {"other letter", "demo.lpi.~1~", "demo.lpx", kNone, kNone},
      {"E acute is no E", "D\xC3\xA9mo.lpi", "DEmo.lpi", kNone, kNone},
      // Outside the Basic Multilingual Plane the system's table folds nothing.
      {"emoji",
       "\xF0\x9F\x98\x80"
       "a.lpi",
       "\xF0\x9F\x98\x80"
       "A",
       kNone, 5},
      {"Deseret keeps its case", "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", kNone, kNone},
      // A byte that starts no character equals only itself.
      {"stray byte", "x\xFF.lpi", "X\xFF", kNone, 2},
      {"other stray byte", "x\xFF.lpi", "x\xFE", kNone, kNone},
      {"cut character", "x\xC3", "X\xC3", kNone, 2},
      {"entry too short", "demo", "demo.lpi", kNone, kNone},
      {"empty start", "demo.lpi", "", 0, 0},
      {"both empty", "", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(posix::SameNameStart(c.name, c.start), c.posix);
    EXPECT_EQ(windows::SameNameStart(c.name, c.start), c.windows);
  }
}

// Windows drops the dots and spaces that end a name (only at the end); POSIX keeps every byte.
TEST(StoredNameTest, TrailingDotsAndSpacesOnWindowsOnly) {
  struct Case {
    std::string name;
    std::string windows;
  };
  const std::vector<Case> cases = {
      {".lpi.", ".lpi"}, {".lpi ", ".lpi"}, {"a.lpi. . ", "a.lpi"}, {".", ""},          {" ", ""},
      {". .", ""},       {"~", "~"},        {"a. b", "a. b"},       {" .bak", " .bak"}, {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(posix::StoredName(c.name), c.name);
    EXPECT_EQ(windows::StoredName(c.name), c.windows);
  }
}

}  // namespace
}  // namespace orva::path_rules
