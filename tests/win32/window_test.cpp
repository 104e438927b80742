// The Win32 window as a user meets it: orva-demo-config.exe run as a real process under Wine on
// a virtual X server (scripts/windows-smoke-test.sh makes it), found by its caption and driven
// from this process through its controls, the open-file dialog and the error dialog. Each case
// starts its own copies in temporary folders and checks what they show and the files they leave.
// The names are those of the Qt window's cases in tests/qt/ where the scenario is the same.
#include <gtest/gtest.h>

#include "window_driver.h"
// after windows.h, which they build on
#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

namespace orva::win32_test {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr DWORD kStartMs = 60000;  // Wine may take long to show a first window
constexpr DWORD kEndMs = 60000;
constexpr DWORD kDialogMs = 30000;

// The settings file a window saves when its grid is empty: 99 bytes.
const std::string kEmptySettings =
    "[ORVA_MELOX]\r\nBuildSystem=\r\nNdkPath=\r\nSdkPath=\r\nFilename=\r\nLibraries=\r\n"
    "TargetCPU=\r\nCustomOptions=\r\n";

const std::vector<std::wstring> kEmptyGrid = {
    L"title: Key|Value", L"row 1: BuildSystem|", L"row 2: NdkPath|",   L"row 3: SdkPath|",
    L"row 4: Filename|", L"row 5: Libraries|",   L"row 6: TargetCPU|", L"row 7: CustomOptions|"};

// What the grid shows of source.lpi (Libraries and CustomOptions aside).
const std::vector<std::wstring> kProjectInGrid = {
    L"title: Key|Value",
    L"row 1: BuildSystem|Ant",
    L"row 2: NdkPath|C:\\android\\android-ndk-r10e\\",
    L"row 3: SdkPath|C:\\Users\\\u0141ukasz\\android sdk\\",
    L"row 4: Filename|..\\libs\\arm64-v8a\\libcontrols.so",
    L"row 6: TargetCPU|aarch64"};

fs::path ThisProgram() {
  wchar_t name[MAX_PATH * 4] = {};
  ::GetModuleFileNameW(nullptr, name, static_cast<DWORD>(std::size(name)));
  return name;
}

// The window program of the same build: tests\win32\ and app\win32\ sit side by side.
fs::path WindowProgram() {
  return ThisProgram().parent_path().parent_path().parent_path() / L"app" / L"win32" /
         L"orva-demo-config.exe";
}

// The fixtures' folder, named on Wine's drive Z: (which stands for /).
fs::path Fixture(const char* name) {
  std::string folder = ORVA_TEST_DATA_DIR;
  if (!folder.empty() && folder.front() == '/') folder = "Z:" + folder;
  return fs::path(folder).make_preferred() / "transfer" / name;
}

// One run of a program in a folder of its own; ended by force if the case leaves it running.
class ProgramRun {
 public:
  ProgramRun(const fs::path& program, const fs::path& folder, bool suspended = false) {
    fs::create_directories(folder);
    std::wstring command_line = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    started_ = ::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                                suspended ? CREATE_SUSPENDED : 0, nullptr, folder.c_str(), &startup,
                                &info_) != FALSE;
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  ~ProgramRun() {
    if (!started_) return;
    if (::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(info_.hProcess, 255);
      ::WaitForSingleObject(info_.hProcess, 10000);
    }
    ::CloseHandle(info_.hThread);
    ::CloseHandle(info_.hProcess);
  }
  bool started() const { return started_; }
  void Resume() { ::ResumeThread(info_.hThread); }
  bool EndedWithin(DWORD timeout_ms) const {
    return started_ && ::WaitForSingleObject(info_.hProcess, timeout_ms) == WAIT_OBJECT_0;
  }
  // "exit code N", "still running" or "not started": what a failure shows.
  std::string Outcome() const {
    if (!started_) return "not started";
    DWORD code = 0;
    ::GetExitCodeProcess(info_.hProcess, &code);
    return code == STILL_ACTIVE ? "still running" : "exit code " + std::to_string(code);
  }

 private:
  bool started_ = false;
  PROCESS_INFORMATION info_ = {};
};

// Whether `bytes` holds `line` as one whole line ended by CR LF.
bool HoldsCrLfLine(const std::string& bytes, const std::string& line) {
  const std::string whole = line + "\r\n";
  return bytes.compare(0, whole.size(), whole) == 0 ||
         bytes.find("\n" + whole) != std::string::npos;
}

std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool Contains(const std::vector<std::wstring>& lines, const std::wstring& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool AnyContains(const std::vector<std::wstring>& texts, std::wstring_view part) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::wstring& text) { return text.find(part) != text.npos; });
}

class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy left by another run would stop every copy started here.
    ASSERT_TRUE(MainWindowCountBecomes(0, 10000)) << "a window of the tool is already open";
  }
  void TearDown() override {
    runs_.clear();
    MainWindowCountBecomes(0, 10000);
  }

  fs::path Folder(const wchar_t* name) const { return dir_.path() / name; }

  ProgramRun& Start(const fs::path& folder, const fs::path& program = WindowProgram(),
                    bool suspended = false) {
    runs_.push_back(std::make_unique<ProgramRun>(program, folder, suspended));
    return *runs_.back();
  }
  // Starts a copy in `folder` and waits for its window; null when none came.
  HWND StartWindow(const fs::path& folder, ProgramRun** run = nullptr) {
    ProgramRun& started = Start(folder);
    if (run != nullptr) *run = &started;
    return started.started() ? WaitForMainWindow(kStartMs) : nullptr;
  }

  // Button1, the dialog filled with `file`; the dialog must be gone afterwards.
  static void ReadProject(HWND window, const fs::path& file, OpenDialogSeen* seen = nullptr) {
    ASSERT_TRUE(PressButton(window, kButton1));
    const OpenDialogSeen dialog = FillOpenDialog(file.wstring(), kDialogMs);
    ASSERT_TRUE(dialog.shown) << "no open-file dialog";
    if (seen != nullptr) *seen = dialog;
    ASSERT_TRUE(DialogGone(kOpenDialogTitle, 10000)) << "the open-file dialog stayed";
  }

  // The project folder with a non-ASCII name, holding source.lpi and not_xml.lpi.
  fs::path ProjectFolder() {
    const fs::path folder = Folder(L"Projekt \u00FC");
    fs::create_directories(folder);
    fs::copy_file(Fixture("source.lpi"), folder / L"source.lpi",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(Fixture("not_xml.lpi"), folder / L"not_xml.lpi",
                  fs::copy_options::overwrite_existing);
    return folder;
  }

  static void ExpectGridShows(HWND grid, const std::vector<std::wstring>& lines) {
    const std::vector<std::wstring> shown = GridLines(grid);
    for (const std::wstring& line : lines) {
      EXPECT_TRUE(Contains(shown, line))
          << "the grid does not show " << testing::PrintToString(line) << "; it shows "
          << testing::PrintToString(shown);
    }
  }

  static void ExpectCurrentCell(HWND grid, const std::wstring& expected) {
    const CurrentCellSeen seen = LookAtCurrentCell(grid, expected);
    EXPECT_EQ(seen.drawn, expected) << "the cell(s) drawn as current";
    EXPECT_TRUE(seen.line_in_row_7) << "no line right of the key column in row 7";
    EXPECT_TRUE(seen.room_under_row_7) << "no empty space under row 7";
    EXPECT_EQ(seen.marks_under_row_7, 0) << "pixels drawn under row 7";
  }

  // The settings file in `folder`.
  static std::string Settings(const fs::path& folder) {
    return ReadBytes(folder / L"ORVA_MELOX.ini");
  }

  TempDir dir_;

 private:
  std::vector<std::unique_ptr<ProgramRun>> runs_;
};

// Client area, controls, columns and tab order: the design at 96 DPI, each place and size scaled
// on its own at `dpi`, as the window does.
void ExpectLayout(HWND window, int dpi) {
  const auto s = [dpi](int pixels) { return ::MulDiv(pixels, dpi, 96); };
  const SIZE client = ClientSize(window);
  EXPECT_EQ(client.cx, s(800));
  EXPECT_EQ(client.cy, s(303));

  HWND grid = nullptr;
  HWND status = nullptr;
  std::vector<std::wstring> tab_order;
  for (HWND child : Children(window)) {
    const std::wstring name = ClassOf(child);
    if (name == WC_LISTVIEWW) grid = child;
    if (name == STATUSCLASSNAMEW) status = child;
    if (::GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) {
      tab_order.push_back(name == WC_LISTVIEWW ? L"grid" : Text(child));
    }
  }
  const auto expect_rect = [&](HWND child, RECT expected, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_NE(child, nullptr);
    const RECT actual = RectInClient(window, child);
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
  };
  const int right = client.cx - s(2);
  expect_rect(grid, {s(2), s(2), right, s(2) + s(196)}, "grid");
  expect_rect(ChildButton(window, kButton1), {s(2), s(200), right, s(200) + s(25)}, "Button1");
  expect_rect(ChildButton(window, kButton2), {s(2), s(227), right, s(227) + s(25)}, "Button2");
  expect_rect(ChildButton(window, kButton3), {s(2), s(254), right, s(254) + s(25)}, "Button3");
  expect_rect(status, {0, s(281), client.cx, client.cy}, "status bar");
  if (status != nullptr) {
    EXPECT_EQ(::SendMessageW(status, SB_GETPARTS, 0, 0), 1) << "status bar panels";
    EXPECT_EQ(Text(status), L"Developed with CodeTyphon");
  }
  if (grid != nullptr) {
    const auto style = ::GetWindowLongPtrW(grid, GWL_STYLE);
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT) << "the grid is a report list";
    EXPECT_FALSE(style & LVS_EDITLABELS) << "the grid edits no labels";
    // The grid draws its lines and its current cell itself (LookAtCurrentCell looks at them).
    const LRESULT extended = ::SendMessageW(grid, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    EXPECT_EQ(extended & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), 0)
        << "whole-row selection or lines across the empty space";
    // The count is spelled out, not taken from the table's constants: it is what is checked.
    EXPECT_EQ(::SendMessageW(grid, LVM_GETITEMCOUNT, 0, 0), 7) << "rows under the title row";
    RECT inside;
    ::GetClientRect(grid, &inside);
    // At 96 DPI the value column is the design's 692 (the grid's 796 less its 2-pixel edges).
    const int expected_value_width = dpi == 96 ? 692 : inside.right - s(100);
    EXPECT_EQ(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 0, 0), s(100)) << "key column";
    EXPECT_EQ(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 1, 0), expected_value_width)
        << "value column";
    EXPECT_EQ(::SendMessageW(grid, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1)
        << "a row is selected as a whole";
  }
  const std::vector<std::wstring> expected_tabs = {L"grid", kButton1, kButton2, kButton3};
  EXPECT_EQ(tab_order, expected_tabs);
}

// The system's message font made `height` pixels high for the windows started while this lives
// (it goes into the set-up's registry, where a new process reads it), and given back after.
class LargerMessageFont {
 public:
  explicit LargerMessageFont(LONG height) {
    saved_.cbSize = sizeof saved_;
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof saved_, &saved_, 0)) return;
    NONCLIENTMETRICSW larger = saved_;
    larger.lfMessageFont.lfHeight = -height;
    font_ = larger.lfMessageFont;
    set_ = ::SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof larger, &larger,
                                   SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != FALSE;
  }
  LargerMessageFont(const LargerMessageFont&) = delete;
  LargerMessageFont& operator=(const LargerMessageFont&) = delete;
  ~LargerMessageFont() {
    if (set_) {
      ::SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof saved_, &saved_,
                              SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    }
  }
  bool set() const { return set_; }
  const LOGFONTW& font() const { return font_; }

 private:
  NONCLIENTMETRICSW saved_ = {};
  LOGFONTW font_ = {};
  bool set_ = false;
};

// How wide a list view of this process makes its first column to show `texts` whole in `font`:
// the measure the grid's key column must meet.
int ListViewWidthForTexts(const LOGFONTW& font, const std::vector<std::wstring>& texts) {
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&classes);
  HWND list = ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT, 0, 0, 400, 300,
                                nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (list == nullptr) return -1;
  HFONT handle = ::CreateFontIndirectW(&font);
  ::SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(handle), FALSE);
  LVCOLUMNW column = {};
  column.mask = LVCF_WIDTH;
  column.cx = 10;
  ListView_InsertColumn(list, 0, &column);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<wchar_t*>(texts[i].c_str());
    ListView_InsertItem(list, &item);
  }
  ListView_SetColumnWidth(list, 0, LVSCW_AUTOSIZE);
  const int width = ListView_GetColumnWidth(list, 0);
  ::DestroyWindow(list);
  ::DeleteObject(handle);
  return width;
}

using Unit1Test = Win32WindowTest;
using UniqueInstanceTest = Win32WindowTest;
using ScalingTest = Win32WindowTest;

TEST_F(Unit1Test, ShowsItsTexts) {
  HWND window = StartWindow(Folder(L"run"));
  ASSERT_NE(window, nullptr) << "no window with the caption " << testing::PrintToString(kCaption);
  // No settings file: the title row and the seven keys, their values empty.
  EXPECT_EQ(GridLines(GridOf(window)), kEmptyGrid);
}

TEST_F(Unit1Test, LaysOutAtDesignSize) {
  HWND window = StartWindow(Folder(L"run"));
  ASSERT_NE(window, nullptr);
  ExpectLayout(window, 96);
}

TEST_F(Unit1Test, WideningGrowsOnlyTheValueColumn) {
  HWND window = StartWindow(Folder(L"run"));
  ASSERT_NE(window, nullptr);
  RECT frame;
  ::GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  HWND grid = GridOf(window);
  ASSERT_NE(grid, nullptr);
  // Wider and taller: only the width takes, and the value column gets the extra.
  ::SetWindowPos(window, nullptr, 0, 0, width + 200, height + 150, SWP_NOMOVE | SWP_NOZORDER);
  SIZE client = ClientSize(window);
  EXPECT_EQ(client.cx, 1000);
  EXPECT_EQ(client.cy, 303);
  EXPECT_EQ(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 0, 0), 100);
  EXPECT_EQ(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 1, 0), 892);
  // Narrower and shorter than the design: held at the design's size.
  ::SetWindowPos(window, nullptr, 0, 0, width - 300, height - 100, SWP_NOMOVE | SWP_NOZORDER);
  client = ClientSize(window);
  EXPECT_EQ(client.cx, 800);
  EXPECT_EQ(client.cy, 303);
}

// In a larger system font the key column is as wide as the widest key needs, and the value
// column has the rest; at the design font it is the design's 100 (LaysOutAtDesignSize).
TEST_F(Unit1Test, KeyColumnFitsTheWidestKeyInTheFontInUse) {
  const LargerMessageFont larger(24);
  ASSERT_TRUE(larger.set()) << "the system font could not be changed";
  HWND window = StartWindow(Folder(L"run"));
  ASSERT_NE(window, nullptr);
  HWND grid = GridOf(window);
  ASSERT_NE(grid, nullptr);
  const std::vector<std::wstring> keys = {L"BuildSystem",  L"NdkPath",   L"SdkPath",
                                          L"Filename",     L"Libraries", L"TargetCPU",
                                          L"CustomOptions"};
  const int needed = ListViewWidthForTexts(larger.font(), keys);
  ASSERT_GT(needed, 100) << "the font is not large enough to test with";
  const auto key_width = static_cast<int>(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 0, 0));
  EXPECT_GE(key_width, needed);
  RECT inside;
  ::GetClientRect(grid, &inside);
  EXPECT_EQ(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 1, 0), inside.right - key_width)
      << "value column";
  // The user still cannot drag the divider.
  EXPECT_EQ(TryToEditGrid(grid).key_width_after, key_width);
}

TEST_F(Unit1Test, ArrowsAndMouseMoveTheCurrentCell) {
  HWND window = StartWindow(Folder(L"run"));
  ASSERT_NE(window, nullptr);
  HWND grid = GridOf(window);
  struct Step {
    const char* what;
    std::vector<GridStep> steps;
    const wchar_t* current;
  };
  // One after the other, each from where the one before left the current cell.
  const Step steps[] = {
      {"it starts at column 1 of row 1", {}, L"1,1"},
      {"Left, Down, Down move it to column 0 of row 3",
       {Key(VK_LEFT), Key(VK_DOWN), Key(VK_DOWN)},
       L"0,3"},
      {"Right moves it to column 1; Up stops at row 1",
       {Key(VK_RIGHT), Key(VK_UP), Key(VK_UP), Key(VK_UP), Key(VK_UP)},
       L"1,1"},
      {"End goes to row 7, Left to its key", {Key(VK_END), Key(VK_LEFT)}, L"0,7"},
      {"a click makes a cell current, Home goes to row 1", {ClickAt(1, 5), Key(VK_HOME)}, L"1,1"},
      {"a click on a key makes that cell current", {ClickAt(0, 4)}, L"0,4"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    PerformInGrid(grid, step.steps);
    ExpectCurrentCell(grid, step.current);
  }
}

TEST_F(Unit1Test, Button1ReadsTheChosenProject) {
  const fs::path project = ProjectFolder() / L"source.lpi";
  ProgramRun* run = nullptr;
  const fs::path folder = Folder(L"run");
  HWND window = StartWindow(folder, &run);
  ASSERT_NE(window, nullptr);
  OpenDialogSeen dialog;
  ASSERT_NO_FATAL_FAILURE(ReadProject(window, project, &dialog));
  // The first opening proposes "controls.ctpr" and the first file type.
  EXPECT_EQ(dialog.proposed, L"controls.ctpr");
  EXPECT_EQ(dialog.file_type, L"CodeTyphon Project");
  ExpectGridShows(GridOf(window), kProjectInGrid);

  // Exit The Program saves the grid's values.
  ASSERT_TRUE(PressButton(window, kButton3));
  ASSERT_TRUE(run->EndedWithin(kEndMs)) << run->Outcome();
  EXPECT_EQ(run->Outcome(), "exit code 0");
  const std::string settings = Settings(folder);
  EXPECT_TRUE(HoldsCrLfLine(settings, "BuildSystem=Ant")) << settings;
  EXPECT_TRUE(HoldsCrLfLine(settings, "NdkPath=C:\\android\\android-ndk-r10e\\")) << settings;
  EXPECT_TRUE(HoldsCrLfLine(settings, "SdkPath=C:\\Users\\\xC5\x81ukasz\\android sdk\\"))
      << settings;
  EXPECT_TRUE(HoldsCrLfLine(settings, "TargetCPU=aarch64")) << settings;
}

TEST_F(Unit1Test, GridIgnoresTypingDoubleClickAndDelete) {
  const fs::path project = ProjectFolder() / L"source.lpi";
  HWND window = StartWindow(Folder(L"run"));
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(ReadProject(window, project));
  HWND grid = GridOf(window);
  const std::vector<std::wstring> before = GridLines(grid);
  const EditAttempt attempt = TryToEditGrid(grid);
  EXPECT_EQ(attempt.key_width_after, attempt.key_width_before)
      << "the key column's divider dragged or double-clicked";
  EXPECT_FALSE(attempt.editor_opened) << "a cell editor opened";
  EXPECT_EQ(GridLines(grid), before);
  ExpectGridShows(grid, kProjectInGrid);
}

TEST_F(Unit1Test, Button2WritesTheDemoProject) {
  const fs::path project = ProjectFolder() / L"source.lpi";
  const fs::path demo = Folder(L"demo");
  fs::create_directories(demo / L"project");
  fs::copy_file(Fixture("demo.lpi"), demo / L"project" / L"demo.lpi");
  HWND window = StartWindow(Folder(L"run"));
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(ReadProject(window, project));

  ASSERT_TRUE(PressButton(window, kButton2));
  ASSERT_TRUE(FillOpenDialog((demo / L"project" / L"demo.lpi").wstring(), kDialogMs).shown);
  ASSERT_TRUE(DialogGone(kOpenDialogTitle, 10000)) << "the open-file dialog stayed";
  // The handler may still run when the dialog has gone.
  const fs::path properties = demo / L"local.properties";
  std::string written;
  EXPECT_TRUE(WaitUntil(
      [&] {
        written = ReadBytes(demo / L"project" / L"demo.lpi");
        return fs::exists(properties) &&
               written.find("<TargetCPU Value=\"aarch64\"/>") != std::string::npos;
      },
      10000))
      << written;
  // The demo's LF line ends are kept.
  EXPECT_NE(written.find("<Item1 Name=\"BuildSystem\" Value=\"Ant\"/>\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("<Item2 Name=\"MinSdk\" Value=\"14\"/>\n"), std::string::npos) << written;
  EXPECT_NE(written.find("<Item5 Name=\"Support\" Value=\"False\"/>\n"), std::string::npos)
      << written;
  EXPECT_EQ(written.find('\r'), std::string::npos) << written;
  const std::vector<std::string> lines = LinesOf(ReadBytes(properties));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("sdk.dir=", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("ndk.dir=", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("android-ndk-r10e"), std::string::npos) << lines[1];
}

TEST_F(Unit1Test, ErrorDialogOkLeavesTheWindowUsable) {
  const fs::path folder = ProjectFolder();
  HWND window = StartWindow(Folder(L"run"));
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(ReadProject(window, folder / L"source.lpi"));
  // Escape counts as OK.
  for (const Answer answer : {Answer::kOk, Answer::kEscape}) {
    SCOPED_TRACE(answer == Answer::kOk ? "answered with OK" : "answered with Escape");
    ASSERT_NO_FATAL_FAILURE(ReadProject(window, folder / L"not_xml.lpi"));
    const ErrorDialogSeen dialog = AnswerErrorDialog(answer, kDialogMs);
    ASSERT_TRUE(dialog.shown) << "no error dialog";
    EXPECT_TRUE(dialog.answered);
    const auto& texts = dialog.texts;
    EXPECT_TRUE(AnyContains(texts, L"(line 1 pos 1): Illegal at document level."))
        << testing::PrintToString(texts);
    EXPECT_TRUE(AnyContains(texts, L"Press OK to ignore and risk data corruption."));
    EXPECT_TRUE(AnyContains(texts, L"Press Abort to kill the program."));
    EXPECT_TRUE(Contains(texts, L"OK"));
    EXPECT_TRUE(Contains(texts, L"Abort"));
    EXPECT_TRUE(DialogGone(kErrorDialogCaption, 10000)) << "the error dialog stayed";
    EXPECT_EQ(MainWindows().size(), 1u) << "the window is not open any more";
  }
  // The failed reads left the grid as it was.
  ExpectGridShows(GridOf(window), kProjectInGrid);
}

TEST_F(Unit1Test, AbortEndsTheProgramWithExitCodeZero) {
  const fs::path project = ProjectFolder() / L"not_xml.lpi";
  ProgramRun* run = nullptr;
  const fs::path folder = Folder(L"run");
  HWND window = StartWindow(folder, &run);
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(ReadProject(window, project));
  const ErrorDialogSeen dialog = AnswerErrorDialog(Answer::kAbort, kDialogMs);
  ASSERT_TRUE(dialog.shown) << "no error dialog";
  ASSERT_TRUE(dialog.answered) << "the dialog has no Abort button";
  ASSERT_TRUE(run->EndedWithin(kEndMs)) << run->Outcome();
  EXPECT_EQ(run->Outcome(), "exit code 0");
  // The destruction hook saved the settings file.
  EXPECT_EQ(Settings(folder), kEmptySettings);
}

TEST_F(Unit1Test, FirstCloseWritesTheEmptySettings) {
  ProgramRun* run = nullptr;
  const fs::path folder = Folder(L"fresh");
  HWND window = StartWindow(folder, &run);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PressButton(window, kButton3));
  ASSERT_TRUE(run->EndedWithin(kEndMs)) << run->Outcome();
  EXPECT_EQ(run->Outcome(), "exit code 0");
  EXPECT_EQ(Settings(folder), kEmptySettings);
}

TEST_F(Unit1Test, CloseByButtonAndByCloseBoxLeaveTheSameFile) {
  // LF line ends, blanks around an "=" and two of the seven entries: what comes back proves the
  // values went through the grid, the missing entries appended.
  const std::string given = "[ORVA_MELOX]\nBuildSystem = Ant\nTargetCPU=aarch64\n";
  const std::string saved =
      "[ORVA_MELOX]\r\nBuildSystem=Ant\r\nTargetCPU=aarch64\r\nNdkPath=\r\nSdkPath=\r\n"
      "Filename=\r\nLibraries=\r\nCustomOptions=\r\n";
  for (const bool close_box : {false, true}) {
    SCOPED_TRACE(close_box ? "the close box" : "Exit The Program");
    const fs::path folder = Folder(close_box ? L"close-box" : L"exit");
    fs::create_directories(folder);
    WriteBytes(folder / L"ORVA_MELOX.ini", given);
    ProgramRun* run = nullptr;
    HWND window = StartWindow(folder, &run);
    ASSERT_NE(window, nullptr);
    if (close_box) {
      AskToClose(window);
    } else {
      ASSERT_TRUE(PressButton(window, kButton3));
    }
    ASSERT_TRUE(run->EndedWithin(kEndMs)) << run->Outcome();
    EXPECT_EQ(run->Outcome(), "exit code 0");
    EXPECT_EQ(Settings(folder), saved);
  }
}

TEST_F(Unit1Test, BytesThatAreNotUtf8ShowAsReplacementAndStayBytes) {
  // A Latin-1 path: the grid shows U+FFFD for the byte, the file keeps the byte.
  const std::string settings =
      "[ORVA_MELOX]\r\nBuildSystem=Ant\r\nNdkPath=\r\nSdkPath=\r\nFilename=\r\n"
      "Libraries=C:\\Jo\xE3o\\lib\r\nTargetCPU=\r\nCustomOptions=\r\n";
  const fs::path folder = Folder(L"latin1-bytes");
  fs::create_directories(folder);
  WriteBytes(folder / L"ORVA_MELOX.ini", settings);
  ProgramRun* run = nullptr;
  HWND window = StartWindow(folder, &run);
  ASSERT_NE(window, nullptr);
  ExpectGridShows(GridOf(window), {L"row 5: Libraries|C:\\Jo\uFFFDo\\lib"});
  AskToClose(window);
  ASSERT_TRUE(run->EndedWithin(kEndMs)) << run->Outcome();
  EXPECT_EQ(run->Outcome(), "exit code 0");
  EXPECT_EQ(Settings(folder), settings);
}

// A second value holding a tab and quotes, which is copied inside double quotes, its quotes
// doubled.
const std::string kCopySettings =
    "[ORVA_MELOX]\r\nBuildSystem=Ant\r\nNdkPath=C:\\ndk \"r25\"\tx\r\n";
const std::wstring kCopiedQuoted = L"\"C:\\ndk \"\"r25\"\"\tx\"";

TEST_F(Unit1Test, ScreenReadersGetTheGridsNameAndEachCellsKeyAndValue) {
  const fs::path folder = Folder(L"copy");
  fs::create_directories(folder);
  WriteBytes(folder / L"ORVA_MELOX.ini", kCopySettings);
  HWND window = StartWindow(folder);
  ASSERT_NE(window, nullptr);
  HWND grid = GridOf(window);
  // Accessibility clients name a control by its window text; oleacc itself cannot be asked
  // across processes under Wine.
  EXPECT_EQ(Text(grid), L"Configuration");
  struct Step {
    WPARAM key;
    LONG row;
  };
  const Step steps[] = {{VK_DOWN, 2}, {VK_DOWN, 3}, {VK_LEFT, 3}, {VK_END, 7},
                        {VK_UP, 6},   {VK_HOME, 1}, {VK_RIGHT, 1}};
  std::vector<WPARAM> keys;
  for (const Step& step : steps) keys.push_back(step.key);
  const GridEventWatch watch = WatchGridEvents(grid, keys);
  ASSERT_TRUE(watch.hooked) << "the grid's accessibility events cannot be watched";
  EXPECT_TRUE(watch.button_focused) << "a button did not take the focus";
  EXPECT_TRUE(watch.grid_focused) << "the grid did not take the focus";
  // Taking the focus, the grid names its current row.
  EXPECT_EQ(watch.focus_row_on_entry, watch.focused_row_on_entry);
  ASSERT_EQ(watch.steps.size(), std::size(steps));
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("key " + std::to_string(i + 1) + " of the steps");
    EXPECT_EQ(watch.steps[i].focus_event_row, steps[i].row) << "the focus event's row";
    EXPECT_EQ(watch.steps[i].selection_event_row, steps[i].row) << "the selection event's row";
    EXPECT_EQ(watch.steps[i].focused_row, steps[i].row) << "the list view's focused item";
  }
}

TEST_F(Unit1Test, CopyPutsTheWholeCurrentCellOnTheClipboard) {
  const fs::path folder = Folder(L"copy");
  fs::create_directories(folder);
  WriteBytes(folder / L"ORVA_MELOX.ini", kCopySettings);
  HWND window = StartWindow(folder);
  ASSERT_NE(window, nullptr);
  HWND grid = GridOf(window);
  CopySeen copy = CopyCurrentCell(grid, CopyWay::kCtrlC);
  EXPECT_TRUE(copy.copied);
  EXPECT_EQ(copy.clipboard, L"Ant");
  // Down to the value with a tab: copied quoted.
  PerformInGrid(grid, {Key(VK_DOWN)});
  ExpectCurrentCell(grid, L"1,2");
  copy = CopyCurrentCell(grid, CopyWay::kCtrlC);
  EXPECT_TRUE(copy.copied);
  EXPECT_EQ(copy.clipboard, kCopiedQuoted);
}

// Enter and the keypad's Enter press the button that has the focus; on the grid they press
// nothing.
TEST_F(Unit1Test, EnterPressesTheFocusedButton) {
  const fs::path folder = Folder(L"run");
  ProgramRun* run = nullptr;
  HWND window = StartWindow(folder, &run);
  ASSERT_NE(window, nullptr);
  for (const wchar_t* button : {kButton1, kButton2}) {
    for (const bool keypad : {false, true}) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(button)) +
                   (keypad ? " with the keypad's Enter" : " with Enter"));
      ASSERT_TRUE(FocusControl(ChildButton(window, button)));
      TypeEnter(keypad);
      EXPECT_TRUE(CancelOpenDialog(kDialogMs)) << "the button was not pressed";
      ASSERT_TRUE(DialogGone(kOpenDialogTitle, 10000)) << "the open-file dialog stayed";
    }
  }
  ASSERT_TRUE(FocusControl(GridOf(window)));
  for (const bool keypad : {false, true}) TypeEnter(keypad);
  EXPECT_FALSE(CancelOpenDialog(1500)) << "Enter on the grid pressed a button";
  // A cancelled dialog reads and writes nothing: the close saves the empty grid.
  AskToClose(window);
  ASSERT_TRUE(run->EndedWithin(kEndMs)) << run->Outcome();
  EXPECT_EQ(run->Outcome(), "exit code 0");
  EXPECT_TRUE(HoldsCrLfLine(Settings(folder), "BuildSystem=")) << Settings(folder);
}

TEST_F(Unit1Test, ContextMenuCopiesAndChangesNothing) {
  const fs::path folder = Folder(L"copy");
  fs::create_directories(folder);
  WriteBytes(folder / L"ORVA_MELOX.ini", kCopySettings);
  ProgramRun* run = nullptr;
  HWND window = StartWindow(folder, &run);
  ASSERT_NE(window, nullptr);
  HWND grid = GridOf(window);
  PerformInGrid(grid, {Key(VK_DOWN)});
  ExpectCurrentCell(grid, L"1,2");
  for (const CopyWay way : {CopyWay::kMenuKey, CopyWay::kRightClick}) {
    SCOPED_TRACE(way == CopyWay::kMenuKey ? "the context menu from the keyboard"
                                          : "the context menu from a right click");
    const CopySeen copy = CopyCurrentCell(grid, way);
    EXPECT_TRUE(copy.menu_opened) << "no context menu opened";
    EXPECT_TRUE(copy.copied);
    EXPECT_EQ(copy.clipboard, kCopiedQuoted);
  }
  // Copying left the current cell where it was, and the grid's values as they were.
  ExpectCurrentCell(grid, L"1,2");
  ExpectGridShows(grid, {L"row 1: BuildSystem|Ant", L"row 2: NdkPath|C:\\ndk \"r25\"\tx"});
  AskToClose(window);
  ASSERT_TRUE(run->EndedWithin(kEndMs)) << run->Outcome();
  EXPECT_EQ(run->Outcome(), "exit code 0");
}

// A write-protected settings file: closing says nothing and leaves the file as it was. Wine run
// by root writes read-only files all the same; scripts/windows-smoke-test.sh runs this case
// again as an ordinary user.
TEST_F(Unit1Test, WriteProtectedSettingsFileIsLeftAsItWas) {
  const fs::path folder = Folder(L"protected");
  fs::create_directories(folder);
  // LF line ends and one entry: any rewrite would change it.
  const std::string given = "[ORVA_MELOX]\nBuildSystem=Ant\n";
  const fs::path file = folder / L"ORVA_MELOX.ini";
  WriteBytes(file, given);
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  HANDLE writer = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (writer != INVALID_HANDLE_VALUE) {
    ::CloseHandle(writer);
    GTEST_SKIP() << "this user may write read-only files (Wine run by root)";
  }
  ProgramRun* run = nullptr;
  HWND window = StartWindow(folder, &run);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PressButton(window, kButton3));
  // No dialog: the program ends by itself.
  ASSERT_TRUE(run->EndedWithin(kEndMs)) << run->Outcome();
  EXPECT_EQ(run->Outcome(), "exit code 0");
  EXPECT_EQ(ReadBytes(file), given);
}

// Later copies on the same desktop end at once; the stopped copy still saves once.
TEST_F(UniqueInstanceTest, SecondCopyEndsAtOnceAndSavesOnce) {
  ASSERT_NE(StartWindow(Folder(L"first")), nullptr);
  ProgramRun& second = Start(Folder(L"second"));
  ASSERT_TRUE(second.EndedWithin(kEndMs)) << second.Outcome();
  EXPECT_EQ(second.Outcome(), "exit code 0");
  EXPECT_EQ(MainWindows().size(), 1u) << "a second window was shown";
  EXPECT_EQ(Settings(Folder(L"second")), kEmptySettings);
}

TEST_F(UniqueInstanceTest, NameDifferingInCaseCountsAsTheSame) {
  ASSERT_NE(StartWindow(Folder(L"first")), nullptr);
  // A copy in another folder, its name in other letter case.
  const fs::path other = Folder(L"other-folder") / L"ORVA-Demo-Config.EXE";
  fs::create_directories(other.parent_path());
  fs::copy_file(WindowProgram(), other);
  ProgramRun& copy = Start(Folder(L"third"), other);
  ASSERT_TRUE(copy.EndedWithin(kEndMs)) << copy.Outcome();
  EXPECT_EQ(copy.Outcome(), "exit code 0");
  EXPECT_EQ(MainWindows().size(), 1u) << "a second window was shown";
}

// A copy under another file name is another program and runs beside the first.
TEST_F(UniqueInstanceTest, CopyUnderAnotherNameRunsBeside) {
  const fs::path renamed = Folder(L"other-folder") / L"orva-demo-config-copy.exe";
  fs::create_directories(renamed.parent_path());
  fs::copy_file(WindowProgram(), renamed);
  ProgramRun* first = nullptr;
  ASSERT_NE(StartWindow(Folder(L"first"), &first), nullptr);
  ProgramRun& copy = Start(Folder(L"renamed"), renamed);
  ASSERT_TRUE(MainWindowCountBecomes(2, 30000)) << "the renamed copy showed no window of its own";
  AskToClose(MainWindow());
  EXPECT_TRUE(MainWindowCountBecomes(1, 30000)) << "the other did not stay";
  AskToClose(MainWindow());
  ASSERT_TRUE(first->EndedWithin(kEndMs)) << first->Outcome();
  ASSERT_TRUE(copy.EndedWithin(kEndMs)) << copy.Outcome();
  EXPECT_EQ(first->Outcome(), "exit code 0");
  EXPECT_EQ(copy.Outcome(), "exit code 0");
}

// Two copies started at the same instant: exactly one runs (the check is one atomic step).
TEST_F(UniqueInstanceTest, TwoCopiesStartedAtOnceLeaveOneRunning) {
  ProgramRun& a = Start(Folder(L"a"), WindowProgram(), true);
  ProgramRun& b = Start(Folder(L"b"), WindowProgram(), true);
  ASSERT_TRUE(a.started() && b.started());
  a.Resume();
  b.Resume();
  EXPECT_TRUE(WaitUntil([&] { return a.EndedWithin(0) || b.EndedWithin(0); }, kEndMs))
      << "neither copy ended by itself";
  ASSERT_TRUE(MainWindowCountBecomes(1, 30000)) << "not exactly one window";
  AskToClose(MainWindow());
  ASSERT_TRUE(a.EndedWithin(kEndMs)) << a.Outcome();
  ASSERT_TRUE(b.EndedWithin(kEndMs)) << b.Outcome();
  EXPECT_EQ(a.Outcome(), "exit code 0");
  EXPECT_EQ(b.Outcome(), "exit code 0");
}

// The desktop's density as Wine's set-up holds it (96 when none is set).
int DesktopDpi() {
  DWORD dpi = 0;
  DWORD size = sizeof dpi;
  if (::RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", RRF_RT_REG_DWORD,
                     nullptr, &dpi, &size) != ERROR_SUCCESS) {
    return 96;
  }
  return static_cast<int>(dpi);
}

// At another density the window is the design scaled; scripts/windows-smoke-test.sh runs this
// case in a Wine set-up of its own at 144 DPI, so the shared one keeps 96.
TEST_F(ScalingTest, WindowIsScaledAsAWhole) {
  const int dpi = DesktopDpi();
  if (dpi == 96) GTEST_SKIP() << "the desktop is at 96 DPI, where LaysOutAtDesignSize checks";
  ProgramRun* run = nullptr;
  HWND window = StartWindow(Folder(L"dpi"), &run);
  ASSERT_NE(window, nullptr);
  ExpectLayout(window, dpi);
  ASSERT_TRUE(PressButton(window, kButton3));
  ASSERT_TRUE(run->EndedWithin(kEndMs)) << run->Outcome();
  EXPECT_EQ(run->Outcome(), "exit code 0");
}

}  // namespace
}  // namespace orva::win32_test
