// The window's toolkit-free texts and names: the error dialog, the application title, the
// single-instance channel and its lock file, the dialog's filter, the grid's cells as drawn,
// copied and read aloud; and the program's life in the order both front ends share.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "application_logic.h"
#include "cell_text.h"
#include "error_dialog_text.h"
#include "open_dialog_settings.h"
#include "unique_instance.h"

namespace orva {
namespace {

// One row of the table below. The name becomes the test's suffix, so it must be unique and made of
// characters that googletest accepts in test names.
struct DialogTextCase {
  const char* name;
  std::string message;
  std::string expected;
};

// googletest finds this function through the namespace of its argument and uses it to print the
// parameter. Without it, a failure would show the struct as raw bytes.
void PrintTo(const DialogTextCase& dialog_case, std::ostream* out) { *out << dialog_case.name; }

class ErrorDialogTextTest : public testing::TestWithParam<DialogTextCase> {};

TEST_P(ErrorDialogTextTest, FormsTheWholeText) {
  EXPECT_EQ(ErrorDialogText(GetParam().message), GetParam().expected);
}

// Starts with two line breaks that set it apart from the message, so an empty message gives a text
// that begins with CR LF.
const std::string kTail =
    "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program.";

// Bytes that form valid UTF-8 pass through; in the other rows each high byte is taken as Latin-1
// and becomes two bytes. E4 turns into C3 A4, and the overlong pair C0 AF turns into C3 80 C2 AF.
// The full stop is added only to a message that has text and does not already end in one.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorDialogTextTest,
    testing::Values(
        DialogTextCase{"FullStopAdded", "Access denied", "Access denied." + kTail},
        DialogTextCase{"FullStopKept", "Disk Full.", "Disk Full." + kTail},
        DialogTextCase{"EmptyMessageGetsNoFullStop", "", kTail},
        DialogTextCase{"QuotedNameAtTheEnd", "Unable to open file \"a.ini\": Is a directory",
                       "Unable to open file \"a.ini\": Is a directory." + kTail},
        DialogTextCase{"Utf8Kept", "Datei \xC3\xA4.lpi", "Datei \xC3\xA4.lpi." + kTail},
        DialogTextCase{"Latin1Converted", "Datei \xE4.lpi", "Datei \xC3\xA4.lpi." + kTail},
        DialogTextCase{"TruncatedSequenceConverted", "x\xC3", "x\xC3\x83." + kTail},
        DialogTextCase{"OverlongFormConverted", "\xC0\xAF", "\xC3\x80\xC2\xAF." + kTail},
        DialogTextCase{"SurrogateConverted", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80." + kTail},
        DialogTextCase{"FourByteKept", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80." + kTail}),
    [](const testing::TestParamInfo<DialogTextCase>& info) { return info.param.name; });

// The cell's own text, and the exact bytes CopiedCellText must make of it.
struct CellTextCase {
  const char* name;
  std::string text;
  std::string copied;
};

void PrintTo(const CellTextCase& cell_case, std::ostream* out) { *out << cell_case.name; }

class CopiedCellTextTest : public testing::TestWithParam<CellTextCase> {};

TEST_P(CopiedCellTextTest, QuotesAsTheIdesGridDoes) {
  EXPECT_EQ(CopiedCellText(GetParam().text), GetParam().copied);
}

// A tab, CR or LF is what calls for outer quotes, and only then are inner quotes doubled. A quote
// followed by a line feed therefore becomes three quotes, the line feed and one quote: the opening
// quote, the doubled one, the break and the closing quote. Blanks, semicolons and quotes without a
// break change nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, CopiedCellTextTest,
    testing::Values(CellTextCase{"Plain", "/opt/android/sdk", "/opt/android/sdk"},
                    CellTextCase{"Empty", "", ""},
                    CellTextCase{"QuotesAloneStayAsTheyAre", "-dA=\"x y\" 'z'", "-dA=\"x y\" 'z'"},
                    CellTextCase{"BlanksAndSemicolons", " C:\\lib one;C:\\lib two ",
                                 " C:\\lib one;C:\\lib two "},
                    CellTextCase{"Tab", "a\tb", "\"a\tb\""},
                    CellTextCase{"LineFeed", "-dA\n-dB", "\"-dA\n-dB\""},
                    CellTextCase{"CarriageReturn", "a\rb", "\"a\rb\""},
                    CellTextCase{"CrLf", "a\r\nb", "\"a\r\nb\""},
                    CellTextCase{"InnerQuotesDoubled", "say \"hi\"\tnow",
                                 "\"say \"\"hi\"\"\tnow\""},
                    CellTextCase{"OnlyAQuoteAndABreak", "\"\n", "\"\"\"\n\""},
                    CellTextCase{"BytesBeyondAscii", "\xC5\x81\n\xFF", "\"\xC5\x81\n\xFF\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is inclusive: 4096 bytes come back whole and without an ellipsis. Line breaks are kept
// as well.
TEST(ShownCellTextTest, ShortTextsWhole) {
  for (const std::string& text : {std::string(), std::string("a\nb"), std::string(4096, 'x')}) {
    EXPECT_EQ(ShownCellText(text), text);
  }
}

TEST(ShownCellTextTest, LongTextsCutBeforeTheSequenceThatPassesTheLimitAndMarked) {
  const std::string ellipsis = "\xE2\x80\xA6";
  // Byte 4096 (the first one past the limit) falls on each byte of a four-byte sequence in turn,
  // then on the letter after it; the cut never splits the sequence.
  const std::string four = "\xF0\x9F\x98\x80";
  // With lead 4093 the sequence covers offsets 4093 to 4096, one byte too many, so all of it goes
  // and 4093 letters remain. With lead 4096 it starts right at the limit, and with 4097 one letter
  // is dropped along with it; both keep 4096 bytes.
  for (std::size_t lead = 4093; lead <= 4097; ++lead) {
    const std::string text = std::string(lead, 'a') + four + std::string(10000, 'b');
    const std::size_t kept = std::min<std::size_t>(lead, 4096);
    EXPECT_EQ(ShownCellText(text), text.substr(0, kept) + ellipsis) << "lead " << lead;
  }
  // Bytes that are not UTF-8 are cut where they are; stray continuation bytes move the cut back
  // by three at most.
  EXPECT_EQ(ShownCellText(std::string(5000, '\x80')), std::string(4093, '\x80') + ellipsis);
  // FF is not a continuation byte, so the cut stays at 4096, while the run of 80 bytes above draws
  // it back to 4093.
  EXPECT_EQ(ShownCellText(std::string(5000, '\xFF')), std::string(4096, '\xFF') + ellipsis);
  // Eight megabytes are cut just the same.
  EXPECT_EQ(ShownCellText(std::string(8 << 20, 'c')), std::string(4096, 'c') + ellipsis);
}

// The title row has texts of its own, and the other rows build theirs from the key. This relies on
// a new table having its keys filled in and its values empty.
TEST(AccessibleCellTextTest, KeyCellsReadTheKeyValueCellsKeyAndValue) {
  ConfigurationTable table;
  table.SetValue(kSdkPathRow, "/opt/android/sdk");
  table.SetValue(kNdkPathRow, std::string(5000, 'n'));
  EXPECT_EQ(AccessibleCellText(table, kKeyColumn, kTitleRow), "Key");
  EXPECT_EQ(AccessibleCellText(table, kValueColumn, kTitleRow), "Value");
  EXPECT_EQ(AccessibleCellText(table, kKeyColumn, kSdkPathRow), "SdkPath");
  EXPECT_EQ(AccessibleCellText(table, kValueColumn, kSdkPathRow), "SdkPath: /opt/android/sdk");
  // An empty value leaves the key and colon with no blank after them.
  EXPECT_EQ(AccessibleCellText(table, kValueColumn, kBuildSystemRow), "BuildSystem:");
  // The 5000-byte value is shortened by the same rule as the drawn cell, so it is read as 4096
  // letters and an ellipsis.
  EXPECT_EQ(AccessibleCellText(table, kValueColumn, kNdkPathRow),
            "NdkPath: " + ShownCellText(table.Value(kNdkPathRow)));
}

// Only the last dot of the file name starts the extension: "Orva.Demo.bin" loses ".bin" alone. The
// dot in the folder "v1.2" does not count, so "tool" stays whole.
TEST(ApplicationTitleTest, DropsFolderAndExtension) {
  EXPECT_EQ(ApplicationTitle("/usr/bin/orva-demo-config"), "orva-demo-config");
  EXPECT_EQ(ApplicationTitle("/opt/tools/Orva.Demo.bin"), "Orva.Demo");
  EXPECT_EQ(ApplicationTitle("/opt/v1.2/tool"), "tool");
  EXPECT_EQ(ApplicationTitle("tool.exe"), "tool");
}

// Unlike the title, the channel name keeps the extension. A given identifier replaces the file
// name, and the path then has no effect.
TEST(UniqueInstanceChannelNameTest, ExecutableFileNameWithExtension) {
  EXPECT_EQ(UniqueInstanceChannelName("", "/usr/bin/orva-demo-config"),
            "tuniqueinstance_orva-demo-config");
  EXPECT_EQ(UniqueInstanceChannelName("", "/opt/x/Tool.bin"), "tuniqueinstance_Tool.bin");
  EXPECT_EQ(UniqueInstanceChannelName("mine", "/opt/x/Tool.bin"), "tuniqueinstance_mine");
}

#ifndef _WIN32  // the lock file stands for the channel on POSIX only
TEST(InstanceLockFileNameTest, FoldsCaseAndEscapesEverythingUnusual) {
  using instance_channel::posix::InstanceLockFileName;
  EXPECT_EQ(InstanceLockFileName("tuniqueinstance_ORVA-Demo-Config", ":0"),
            "tuniqueinstance_orva-demo-config@%3A0.lock");
  EXPECT_EQ(InstanceLockFileName("tuniqueinstance_a b", "/run/user/1/wayland-0"),
            "tuniqueinstance_a%20b@%2Frun%2Fuser%2F1%2Fwayland-0.lock");
  // The display keeps its case: ":A" and ":a" are different displays.
  EXPECT_NE(InstanceLockFileName("x", ":A"), InstanceLockFileName("x", ":a"));
  // A name and a display that would run together stay apart.
  EXPECT_NE(InstanceLockFileName("x@y", "z"), InstanceLockFileName("x", "y@z"));
}

// The first name has 316 characters, more than the 255 bytes that common file systems allow. The
// second differs only in its last character, so merely cutting both short would make them equal.
// The repeated call checks that one name leads to the same file each time.
TEST(InstanceLockFileNameTest, VeryLongNamesStayLegalAndDistinct) {
  using instance_channel::posix::InstanceLockFileName;
  const std::string long_a = "tuniqueinstance_" + std::string(300, 'a');
  const std::string long_b = long_a + "b";
  const std::string file_a = InstanceLockFileName(long_a, ":0");
  EXPECT_LE(file_a.size(), 255u);
  EXPECT_NE(file_a, InstanceLockFileName(long_b, ":0"));
  EXPECT_EQ(file_a, InstanceLockFileName(long_a, ":0"));
}
#endif

TEST(OpenDialogSettingsTest, DefaultsOfTheTransferDialog) {
  const OpenDialogSettings settings;
  EXPECT_EQ(settings.title, "Open existing file");
  EXPECT_EQ(settings.file_name, "controls.ctpr");
  EXPECT_EQ(settings.filter_index, 1);
  EXPECT_EQ(settings.default_ext, "");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(FilterPairs(settings.filter),
            (Pairs{{"CodeTyphon Project", "*.ctpr"}, {"Lazarus Project", "*.lpi"}}));
  // A name without a pattern after it makes no pair.
  EXPECT_EQ(FilterPairs("Only a name"), Pairs{});
}

// A front end that only records what the program's life asks of it.
class RecordingApplication : public ApplicationLogic {
 public:
  // Thrown in place of ending the process, so that a test can go on after a call that must not
  // return.
  struct Halted {};

  template <class Form>
  Form* Create() {
    // The callback takes ownership of the finished form, and the caller gets a plain pointer to
    // it. When the form's constructor throws, the callback does not run, so "adopt" is not
    // recorded and MainForm() stays null.
    return CreateMainForm<Form>([this](std::unique_ptr<Form> form) {
      events.push_back("adopt");
      form_ = std::move(form);
    });
  }

  std::vector<std::string> events;
  // The reply AskErrorDialog gives; a test changes it before the error it wants answered
  // differently.
  ErrorAnswer answer = ErrorAnswer::kOk;

 protected:
  Form1Logic* MainForm() const override { return form_.get(); }
  ErrorAnswer AskErrorDialog(const std::string& /*caption*/, const std::string& text) override {
    // Keeps the text up to its first CR, which drops the fixed lines about OK and Abort. The
    // message's added full stop remains, so the expected events carry it.
    events.push_back("dialog " + text.substr(0, text.find('\r')));
    return answer;
  }
  void ShowMainFormCentred() override { events.push_back("show"); }
  void RunLoop() override { events.push_back("loop"); }
  void ProcessPendingOnce() override { events.push_back("once"); }
  void DeleteMainForm() override {
    // Recorded even when there is no form to destroy, as after a failed creation.
    events.push_back("delete");
    form_.reset();
  }
  [[noreturn]] void EndProcess() override { throw Halted{}; }

 private:
  std::unique_ptr<Form1Logic> form_;
};

// A window without components: its end of loading lets it run, its creation hooks do nothing.
class PlainForm : public Form1Logic {
 protected:
  bool RunOpenDialog() override { return false; }
  void CloseWindow() override {}
  void TerminateApplication() override {}
};

// A window whose creation fails, as when the single-instance channel cannot be opened.
class FailingForm : public PlainForm {
 public:
  // Throws after the base classes are built, so creation ends without a form to hand over.
  FailingForm() { throw std::runtime_error("Failed to create message window x"); }
};

// Each of the three variables gives the window a place to appear; unset or empty, none does.
TEST(GraphicalSessionTest, AnyDisplayOrChosenPlatformWillDo) {
  // A null pointer stands for an unset variable and "" for one set to nothing; both must count as
  // absent.
  struct Case {
    const char* display;
    const char* wayland_display;
    const char* platform;
    bool expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},
      {"", "", "", false},
      {":0", nullptr, nullptr, true},
      {nullptr, "wayland-0", nullptr, true},
      {nullptr, nullptr, "offscreen", true},
      {"", "wayland-0", "", true},
      {":1", "", nullptr, true},
  };
  for (const Case& c : cases) {
    // Null pointers are replaced before they are printed, since streaming a null character pointer
    // is undefined.
    EXPECT_EQ(HasGraphicalSession(c.display, c.wayland_display, c.platform), c.expected)
        << (c.display ? c.display : "(unset)") << " / "
        << (c.wayland_display ? c.wayland_display : "(unset)") << " / "
        << (c.platform ? c.platform : "(unset)");
  }
}

// The message opens with the bare file name but ends with the path as it was given, so the
// suggested command can be run from the same folder. An empty path falls back to
// "orva-demo-config" in both places.
TEST(GraphicalSessionTest, MessageNamesTheProgramAndHowToRunItUnderXvfb) {
  const std::string tail =
      ": no display: the window needs a graphical session, and neither DISPLAY nor "
      "WAYLAND_DISPLAY is set.\n"
      "Start it from a desktop session, or without one under a virtual X server (Xvfb):\n"
      "  xvfb-run -a ";
  EXPECT_EQ(NoGraphicalSessionMessage("build/app/orva-demo-config"),
            "orva-demo-config" + tail + "build/app/orva-demo-config\n");
  EXPECT_EQ(NoGraphicalSessionMessage("orva-demo-config"),
            "orva-demo-config" + tail + "orva-demo-config\n");
  EXPECT_EQ(NoGraphicalSessionMessage(""), "orva-demo-config" + tail + "orva-demo-config\n");
}

// The order matters: the form is adopted before it is shown, and deleted only after the loop has
// returned.
TEST(ApplicationLogicTest, ARunningCopyIsShownLoopsAndDestroysItsWindow) {
  RecordingApplication application;
  EXPECT_NE(application.Create<PlainForm>(), nullptr);
  EXPECT_TRUE(application.ShowMainForm());
  EXPECT_EQ(application.Run(), 0);
  EXPECT_EQ(application.events, (std::vector<std::string>{"adopt", "show", "loop", "delete"}));
}

// The failure is reported by dialog and leaves the application terminated, so "once" takes the
// place of "loop" and "show" is missing. Run still returns 0: the exit code does not tell of the
// failure.
TEST(ApplicationLogicTest, AWindowThatCannotBeCreatedIsReportedAndNeverShown) {
  RecordingApplication application;
  EXPECT_EQ(application.Create<FailingForm>(), nullptr);
  EXPECT_FALSE(application.ShowMainForm());
  EXPECT_TRUE(application.Terminated());
  EXPECT_EQ(application.Run(), 0);
  EXPECT_EQ(
      application.events,
      (std::vector<std::string>{"dialog Failed to create message window x.", "once", "delete"}));
}

// The Abort answer leads to EndProcess, seen here as Halted. The second error then returns quietly
// and adds no dialog, which shows that the abort is remembered after the throw.
TEST(ApplicationLogicTest, AbortEndsAtOnceAndReportsNothingMore) {
  RecordingApplication application;
  application.Create<PlainForm>();
  application.answer = ErrorAnswer::kAbort;
  EXPECT_THROW(application.ShowException("Disk Full"), RecordingApplication::Halted);
  application.ShowException("Later");
  EXPECT_EQ(application.events, (std::vector<std::string>{"adopt", "dialog Disk Full."}));
}

}  // namespace
}  // namespace orva
