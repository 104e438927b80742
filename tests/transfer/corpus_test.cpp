// Real project files through load and save: files already in the saved form come back byte for
// byte; files in other forms settle after one save. Then the same promise over mutated inputs:
// whatever loads saves, and what was saved loads to the same tree and saves to the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "errors.h"
#include "load_save_check.h"
#include "test_support.h"
#include "xml_document.h"
#include "xml_reader.h"
#include "xml_writer.h"

namespace orva::xml {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> CorpusFiles(const char* folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(ORVA_CORPUS_DIR) / folder, error)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A test name may hold only letters, digits and underscores.
std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// The first place two byte strings differ, with a little context, for a readable failure.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  std::size_t from = at < 40 ? 0 : at - 40;
  return "first difference at byte " + std::to_string(at) + "\n  saved:    ..." +
         actual.substr(from, 80) + "\n  expected: ..." + expected.substr(from, 80);
}

// A text node's content as it reads back: the saved form writes a CR (from a reference) as a
// line break, which loads as LF.
std::string AsReadBack(const Node& node) {
  std::string text(node.Text());
  if (node.Kind() != NodeKind::kText) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Two trees are the same when every node has the same kind, names, texts, attributes in order
// and children in order. Walked with an explicit stack, like the writer.
::testing::AssertionResult SameTree(const Document& a, const Document& b) {
  // A file without a declaration is saved with version 1.0.
  if (a.Version().value_or("1.0") != b.Version().value_or("1.0")) {
    return ::testing::AssertionFailure() << "versions differ";
  }
  std::vector<std::pair<Node, Node>> pending = {{a.AsNode(), b.AsNode()}};
  while (!pending.empty()) {
    auto [x, y] = pending.back();
    pending.pop_back();
    if (x.Kind() != y.Kind() || x.NodeName() != y.NodeName() || AsReadBack(x) != AsReadBack(y) ||
        x.AttributeCount() != y.AttributeCount() || x.ChildCount() != y.ChildCount()) {
      return ::testing::AssertionFailure()
             << "nodes differ: <" << x.NodeName() << "> \"" << x.Text() << "\" (" << x.ChildCount()
             << " children) vs <" << y.NodeName() << "> \"" << y.Text() << "\" (" << y.ChildCount()
             << " children)";
    }
    for (std::size_t i = 0; i < x.AttributeCount(); ++i) {
      if (x.AttributeAt(i).Name() != y.AttributeAt(i).Name() ||
          x.AttributeAt(i).Value() != y.AttributeAt(i).Value()) {
        return ::testing::AssertionFailure()
               << "attribute " << i << " of <" << x.NodeName()
               << "> differs: " << x.AttributeAt(i).Name() << "=\"" << x.AttributeAt(i).Value()
               << "\" vs " << y.AttributeAt(i).Name() << "=\"" << y.AttributeAt(i).Value() << "\"";
      }
    }
    for (std::size_t i = 0; i < x.ChildCount(); ++i) pending.emplace_back(x.Child(i), y.Child(i));
  }
  return ::testing::AssertionSuccess();
}

// ---- saved-form/: load and save give the file's own bytes, LF line ends kept as LF; the same
// file with CR LF line ends gives its own bytes too

class SavedFormFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SavedFormFileTest, SavesToItsOwnBytes) {
  const fs::path file = fs::path(ORVA_CORPUS_DIR) / "saved-form" / GetParam();
  const std::string expected = test::ReadBytes(file);
  const std::string saved = SaveToString(Load(file.string()));
  EXPECT_TRUE(saved == expected) << FirstDifference(saved, expected);
}

TEST_P(SavedFormFileTest, WithCrLfSavesToItsOwnBytes) {
  const fs::path file = fs::path(ORVA_CORPUS_DIR) / "saved-form" / GetParam();
  const std::string expected = test::WithCrLf(test::ReadBytes(file));
  const std::string saved = SaveToString(Parse(expected, GetParam()));
  EXPECT_TRUE(saved == expected) << FirstDifference(saved, expected);
}

INSTANTIATE_TEST_SUITE_P(Corpus, SavedFormFileTest, ::testing::ValuesIn(CorpusFiles("saved-form")),
                         TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SavedFormFileTest);

// ---- other-forms/: they load; their saved form is stable and holds the same tree

class OtherFormFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(OtherFormFileTest, SavedFormIsStable) {
  const fs::path file = fs::path(ORVA_CORPUS_DIR) / "other-forms" / GetParam();
  const Document loaded = Load(file.string());
  const std::string saved = SaveToString(loaded);
  const Document reloaded = Parse(saved, "saved.lpi");
  EXPECT_TRUE(SameTree(loaded, reloaded));
  const std::string saved_again = SaveToString(reloaded);
  EXPECT_TRUE(saved_again == saved) << FirstDifference(saved_again, saved);
}

INSTANTIATE_TEST_SUITE_P(Corpus, OtherFormFileTest, ::testing::ValuesIn(CorpusFiles("other-forms")),
                         TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OtherFormFileTest);

TEST(CorpusTest, CorpusIsThere) {
  if (!fs::exists(ORVA_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " << ORVA_CORPUS_DIR;
  EXPECT_FALSE(CorpusFiles("saved-form").empty());
  EXPECT_FALSE(CorpusFiles("other-forms").empty());
}

// ---- the round trip over mutated inputs

// What loads saves; the saved text loads to the same tree and saves to the same bytes.
// Returns false when `bytes` does not load (the mutation broke it), which is fine.
bool CheckRoundTrip(const std::string& bytes, const std::string& label) {
  std::optional<Document> loaded;
  try {
    loaded = Parse(bytes, "mutant.lpi");
  } catch (const XmlReadError&) {
    return false;
  }
  const std::string saved = SaveToString(*loaded);
  // Start tags copied whole from the file must give what the tree's records give.
  const std::string built = SaveToString(fuzz::CopiedTree(*loaded));
  EXPECT_TRUE(built == saved) << label << ": " << FirstDifference(built, saved);
  // A text of only spaces and line breaks (from references) is saved as those bytes, which the
  // next load drops as layout: such documents are left out of the stability check.
  if (fuzz::HasBlankText(*loaded)) return true;
  std::optional<Document> reloaded;
  try {
    reloaded = Parse(saved, "saved.lpi");
  } catch (const XmlReadError& error) {
    ADD_FAILURE() << label << ": the saved form does not load: " << error.what() << "\n"
                  << saved.substr(0, 2000);
    return true;
  }
  EXPECT_TRUE(SameTree(*loaded, *reloaded)) << label;
  const std::string saved_again = SaveToString(*reloaded);
  EXPECT_TRUE(saved_again == saved) << label << ": " << FirstDifference(saved_again, saved);
  return true;
}

// Pieces that exercise the escaping and layout rules when dropped into a file.
const char* const kPieces[] = {
    "&amp;",
    "&lt;",
    "&gt;",
    "&apos;",
    "&quot;",
    "&#10;",
    "&#13;",
    "&#9;",
    "&#x20;",
    "&#xE9;",
    "&#31;",
    "\t",
    "\n",
    "\r",
    "\r\n",
    " ",
    "'",
    "\"",
    ">",
    "]]>",
    "<!-- c -->",
    "<?p d?>",
    "<![CDATA[x]]>",
    "<![CDATA[a]]]]><![CDATA[>b]]>",
    "<a/>",
    "<b x=\"1\">t</b>",
    "text",
    "\xC5\xBC\xE4\xB8\xAD",
    "&#x1F;",
    "<!--\n-->",
    "<?p\r\nd?>",
    "\x7F",
};

std::string Mutate(std::string bytes, std::mt19937& random) {
  const int mutations = 1 + static_cast<int>(random() % 4);
  for (int m = 0; m < mutations && !bytes.empty(); ++m) {
    const std::size_t at = random() % bytes.size();
    switch (random() % 5) {
      case 0:
      case 1:
        bytes.insert(at, kPieces[random() % (sizeof kPieces / sizeof kPieces[0])]);
        break;
      case 2:
        bytes.erase(at, 1 + random() % 8);
        break;
      case 3:
        bytes[at] = static_cast<char>(random() % 256);
        break;
      case 4: {
        // Copy a stretch elsewhere: duplicated elements, attributes, half tags.
        const std::size_t length = std::min<std::size_t>(1 + random() % 64, bytes.size() - at);
        const std::string stretch = bytes.substr(at, length);
        bytes.insert(random() % bytes.size(), stretch);
        break;
      }
    }
  }
  return bytes;
}

TEST(RoundTripTest, CorpusFilesAndTheirSavedForms) {
  for (const char* folder : {"saved-form", "other-forms"}) {
    for (const std::string& name : CorpusFiles(folder)) {
      const std::string bytes = test::ReadBytes(fs::path(ORVA_CORPUS_DIR) / folder / name);
      EXPECT_TRUE(CheckRoundTrip(bytes, name)) << name << " does not load";
    }
  }
}

// Small hand-made documents that load, each aimed at one rule of the saved form.
TEST(RoundTripTest, HandMadeDocuments) {
  const char* const documents[] = {
      "<r a='&#10;&#9;&#13;' b=\"x\ty\r\nz\"/>",
      "<r>one<b/>two<c>three</c><![CDATA[x]]><!--c--><?p?></r>",
      "<?xml version=\"1.1\"?><r>&#x1;&#x1F;</r>",
      "<!--top--><?pi data?>\n<r>\r\n  <a>\r</a>\r\n</r>\n<!--end-->",
      "<r><![CDATA[]]]]><![CDATA[>]]><![CDATA[\r\n]]></r>",
      "<r>a&#13;&#10;b&#13;c</r>",
      "<r>\xC5\xBC\xE4\xB8\xAD &amp; &lt;&gt; ' \"</r>",
      "<!DOCTYPE r [\n<!ENTITY e \"v\">\n]>\n<r>&e;</r>",
      "<!DOCTYPE r SYSTEM \"r.dtd\"><r/>",
  };
  for (const char* document : documents) {
    EXPECT_TRUE(CheckRoundTrip(document, document)) << document << " does not load";
  }
}

TEST(RoundTripTest, MutatedCorpusFiles) {
  std::vector<std::string> seeds;
  for (const char* folder : {"saved-form", "other-forms"}) {
    for (const std::string& name : CorpusFiles(folder)) {
      std::string bytes = test::ReadBytes(fs::path(ORVA_CORPUS_DIR) / folder / name);
      // Small files keep the many mutants quick.
      if (bytes.size() <= 8000) seeds.push_back(std::move(bytes));
    }
  }
  if (seeds.empty()) GTEST_SKIP() << "no corpus at " << ORVA_CORPUS_DIR;
  std::mt19937 random(20261222);
  int loaded = 0;
  for (int i = 0; i < 3000 && !HasFailure(); ++i) {
    const std::string mutant = Mutate(seeds[i % seeds.size()], random);
    if (CheckRoundTrip(mutant, "mutant " + std::to_string(i))) ++loaded;
  }
  // The mutations must leave enough files loadable for the check to mean something.
  EXPECT_GT(loaded, 300);
}

}  // namespace
}  // namespace orva::xml
