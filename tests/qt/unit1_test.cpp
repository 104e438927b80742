// The main window in process, on Qt's offscreen platform: its texts, layout, tab order, the
// display-only grid with its copy, context menu and accessible texts, Enter on the buttons, both
// transfers through the buttons (the dialog replaced by a chooser), the
// dialog's proposals and the working directory, the close sequence as seen in the settings
// file, and the error dialog. Every case works in a temporary folder as its working directory.
#include <sys/stat.h>

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "application.h"
#include "configuration_transfer.h"
#include "platform/path_rules.h"
#include "platform/process_names.h"
#include "settings_file.h"
#include "test_support.h"
#include "unit1.h"
#include "window_test_main.h"
#include "window_test_support.h"

namespace orva {
namespace {

using test::ProjectFile;
using test::ReadBytes;
using test::SettingsBytes;
using test::TempDir;
using test::WriteBytes;

// Tests append this to the expected message, and the full stop before it belongs to the message
// part. The tail itself begins with an empty line in CR LF form, so the expected text must match
// byte for byte, line ends included.
const std::string kDialogTail =
    "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program.";

// Seven empty strings, one for each key. Also used to build a project file that has no values yet.
const test::Values kNoValues = {};
// Indexed from 0 in the order of the grid's keys, while grid rows count from 1 because row 0 holds
// the titles. EntryIndex(row) bridges the two: "/lib/arm" is element 4 and belongs to Libraries in
// row 5.
const test::Values kProjectValues = {
    "Gradle", "/opt/android/ndk", "/opt/android/sdk", "libcontrols", "/lib/arm", "arm", "-dX=1"};

// Decodes as UTF-8, so bytes that are not valid UTF-8 do not survive the conversion. Compare cells
// with such content as std::string instead.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// What one opening of the dialog looked like, as the chooser saw it.
struct DialogSight {
  QString title;
  QStringList filters;
  QString selected_filter;
  // Has no separator at its end, whereas program_folder_ has one. The comparisons therefore append
  // "/" to it first.
  QString directory;
  // Stays empty when the dialog has no such field, which then fails the comparison with the
  // proposed name.
  QString proposed;  // the text of the name field
  QString working_directory;
  // The defaults of these three flags are the opposite of what Button1ReadsTheChosenProject
  // expects, so a flag that was not recorded fails there instead of passing by chance.
  bool detail_view = false;
  bool resizable = false;
  bool demands_existence = true;
};

// Qt Test runs the private slots as test cases, with init() before and cleanup() after each case
// and each data row; a slot ending in _data supplies the rows. The cases share the members below
// and the one TApplication instance, so whatever a case changes in the application must be put
// back by init() or cleanup().
class Unit1Test : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void ShowsItsTexts();
  void LaysOutAtDesignSize();
  void WideningGrowsOnlyTheValueColumn();
  void KeyColumnFitsTheWidestKeyInTheFontInUse_data();
  void KeyColumnFitsTheWidestKeyInTheFontInUse();
  void TabsThroughGridAndButtons();
  void GridIgnoresTypingDoubleClickAndDelete();
  void ArrowsAndMouseMoveTheCurrentCell();
  void GridShowsNoTooltips();
  void CopyPutsTheWholeCurrentCellOnTheClipboard();
  void ContextMenuCopiesAndChangesNothing();
  void LongValuesAreDrawnByTheirStart();
  void ScreenReadersGetTheGridsNameAndEachCellsKeyAndValue();
  void EnterPressesTheFocusedButton_data();
  void EnterPressesTheFocusedButton();
  void Button1ReadsTheChosenProject();
  void Button1RefusesAValueTheSettingsFileCannotKeep();
  void CancelledDialogChangesNothing();
  void DialogProposesTheLastChosenPathToBothButtons();
  void Button2WritesTheDemoProject();
  void Button2KeepsLineEndsAndOtherLines();
  void BytesThatAreNotUtf8ShowAsReplacementAndStayBytes();
  void CloseByButtonAndByCloseBoxLeaveTheSameFile();
  void FirstCloseWritesTheEmptySettings();
  void SaveErrorStopsTheClose();
  void RestoreErrorAtStartUpIsReportedAndStartUpGoesOn();
  void StartUpRestoresTheGrid();
  void ErrorDialogOkLeavesTheWindowUsable();
  void AbortEndsTheProgramWithExitCodeZero();
  void StandardErrorDialogIsAnErrorBoxWithOkAndAbort();
  void ChannelThatCannotBeOpenedEndsTheProgram();

 private:
  void CreateWindow();
  // The chooser of every opening: records what the dialog showed and answers with `answer`.
  void AnswerDialogWith(std::optional<std::string> answer);
  // The click is delivered directly to the button and its handlers run before this returns. Since
  // the chooser answers at once, a whole transfer is finished on the next line. It also works on a
  // window that has not been shown.
  void ClickButton(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  void ShowWindow();
  // Takes the column first, the reverse of the model's index(row, column). Cell(1, 5) is the value
  // of Libraries, Cell(0, 5) its key. It returns the stored bytes, not the text that is drawn.
  std::string Cell(int column, int row) const {
    return form_->ValueListEditor1->Cells(column, row);
  }

  // The order of these three matters: the window may write into the working directory, which lies
  // in this folder. Declared in this order, they are also destroyed window first, folder last.
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<test::WorkingDirectory> working_directory_;
  // Also takes over the raw pointer that CreateForm() returns in the start-up cases, so that
  // cleanup() destroys those windows as well.
  std::unique_ptr<TForm1> form_;
  // One entry per opening, cancelled ones included, so its size also tells how often a button
  // opened the dialog.
  std::vector<DialogSight> sights_;
  std::vector<std::pair<QString, QString>> error_dialogs_;  // caption, text
  // Ends with a separator.
  std::string program_folder_;
  std::optional<QFont> application_font_;  // to give back after a case that changed it
};

// Builds a fresh state for each case: an empty temporary folder, the working directory inside it,
// and no recorded dialogs. Since no settings file exists yet, a case that wants values restored
// has to write ORVA_MELOX.ini before it creates the window.
void Unit1Test::init() {
  dir_ = std::make_unique<TempDir>();
  working_directory_ = std::make_unique<test::WorkingDirectory>(dir_->path());
  sights_.clear();
  error_dialogs_.clear();
  program_folder_ = path_rules::FolderWithSeparator(platform::ExecutableFileName());
  // Records the dialog instead of showing it and answers OK, so no case blocks on a modal box.
  // Installing it anew each time also undoes StandardErrorDialogIsAnErrorBoxWithOkAndAbort, which
  // puts the real message box in its place.
  TApplication::Instance()->SetErrorDialog([this](const QString& caption, const QString& text) {
    error_dialogs_.emplace_back(caption, text);
    return TApplication::ErrorAnswer::kOk;
  });
}

// Runs even when a case stopped at a failed comparison, which is why the font is given back here
// and not at the end of the case. The exchange empties the optional, so the next case does not
// restore a font it never saved.
void Unit1Test::cleanup() {
  if (application_font_) QApplication::setFont(*std::exchange(application_font_, std::nullopt));
  form_.reset();  // its destruction hook may still save into the temporary folder
  // Ends the use of the folder as working directory before the folder itself goes.
  working_directory_.reset();
  dir_.reset();
}

// Does construction and AfterConstruction() by hand; the start-up cases go through CreateForm()
// instead. Settings are restored in here, so the file must be in place beforehand. A failed
// QVERIFY in a helper like this marks the case as failed but returns from the helper alone, so the
// case continues.
void Unit1Test::CreateWindow() {
  form_ = std::make_unique<TForm1>();
  QVERIFY(form_->Loaded());
  TApplication::Dispatch([this] { form_->AfterConstruction(); });
}

// Exposure is awaited before activation, because a widget has keyboard focus in Qt's sense only
// while its window is active. Cases that check focus or geometry need this call; those that just
// click buttons and read cells can do without it.
void Unit1Test::ShowWindow() {
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// Call it after CreateWindow(): the chooser is attached to the current form's OpenDialog1, so a
// new form needs a new one. It stays in force for later clicks until replaced. An empty `answer`
// stands for Cancel. The answer is captured by value because the lambda outlives this call.
void Unit1Test::AnswerDialogWith(std::optional<std::string> answer) {
  form_->OpenDialog1->SetChooser([this, answer](QFileDialog& dialog) -> std::optional<QString> {
    DialogSight sight;
    sight.title = dialog.windowTitle();
    sight.filters = dialog.nameFilters();
    sight.selected_filter = dialog.selectedNameFilter();
    sight.directory = dialog.directory().absolutePath();
    // "fileNameEdit" is the object name that Qt's own file dialog gives its name field. It is
    // looked up by name because QFileDialog has no accessor for the field.
    if (auto* name_field = dialog.findChild<QLineEdit*>("fileNameEdit")) {
      sight.proposed = name_field->text();
    }
    // Read while the chooser runs, since the program changes the directory just for the duration
    // of the dialog. After the click the old one is back.
    sight.working_directory = QDir::currentPath();
    sight.detail_view = dialog.viewMode() == QFileDialog::Detail;
    sight.resizable = dialog.isSizeGripEnabled();
    // AnyFile is the mode in which QFileDialog accepts a name that does not exist; the other modes
    // ask for something existing.
    sight.demands_existence = dialog.fileMode() != QFileDialog::AnyFile;
    sights_.push_back(sight);
    // The sight was stored before this point, so that a cancelled opening is counted too.
    if (!answer) return std::nullopt;
    return Q(*answer);
  });
}

void Unit1Test::ShowsItsTexts() {
  CreateWindow();
  QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
  QCOMPARE(form_->windowTitle(), QStringLiteral("ORVA Demo Project Configuration Conversion Tool"));
  QCOMPARE(form_->Button1->text(), QStringLiteral("Read Configuration From Your ORVA Project"));
  QCOMPARE(form_->Button2->text(), QStringLiteral("Write Configuration To ORVA Demo Project"));
  QCOMPARE(form_->Button3->text(), QStringLiteral("Exit The Program"));
  // In a dialog Qt lets a default or auto-default button answer Enter without the user having
  // chosen it. With both off, Enter acts on the focused button alone, which
  // EnterPressesTheFocusedButton checks.
  for (QPushButton* button : {form_->Button1, form_->Button2, form_->Button3}) {
    QVERIFY(!button->autoDefault());
    QVERIFY(!button->isDefault());
    QVERIFY(button->shortcut().isEmpty());  // no accelerator
  }
  const QList<QLabel*> panels = form_->StatusBar1->findChildren<QLabel*>();
  QCOMPARE(panels.size(), 1);
  QCOMPARE(panels[0]->text(), QStringLiteral("Developed with CodeTyphon"));

  // Spelled out rather than taken from the table's constants: these counts are what is checked.
  QCOMPARE(form_->ValueListEditor1->model()->rowCount(), 8);
  QCOMPARE(form_->ValueListEditor1->model()->columnCount(), 2);
  QCOMPARE(Cell(0, 0), "Key");
  QCOMPARE(Cell(1, 0), "Value");
  // In entry order, so keys[0] belongs to row 1.
  const char* const keys[] = {"BuildSystem", "NdkPath",   "SdkPath",      "Filename",
                              "Libraries",   "TargetCPU", "CustomOptions"};
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    QCOMPARE(Cell(0, row), std::string(keys[EntryIndex(row)]));
    QCOMPARE(Cell(1, row), std::string());
    // What the grid draws is what its cells hold.
    const QModelIndex key = form_->ValueListEditor1->model()->index(row, 0);
    QCOMPARE(key.data().toString(), QString::fromLatin1(keys[EntryIndex(row)]));
  }
  QCOMPARE(form_->ValueListEditor1->model()->index(0, 1).data().toString(),
           QStringLiteral("Value"));
  // The window starts on the first value cell: column 1, row 1, just below the titles.
  QCOMPARE(form_->ValueListEditor1->Col(), 1);
  QCOMPARE(form_->ValueListEditor1->Row(), 1);
}

void Unit1Test::LaysOutAtDesignSize() {
  CreateWindow();
  ShowWindow();
  // The pixel sizes below hold at 96 dpi. Checked first, so that another resolution shows up as
  // such and not as a wrong layout.
  QCOMPARE(form_->logicalDpiX(), 96);
  QCOMPARE(form_->size(), QSize(800, 303));
  // The margins and gaps are 2 pixels: 800 - 2 * 2 = 796 wide. Downwards, the grid ends at 2 + 196
  // = 198 and Button1 starts at 200; 200 + 25 + 2 = 227, 227 + 25 + 2 = 254, 254 + 25 + 2 = 281
  // for the status bar, and 281 + 22 = 303 is the window's height. A change to one height moves
  // all that follows.
  QCOMPARE(form_->ValueListEditor1->geometry(), QRect(2, 2, 796, 196));
  QCOMPARE(form_->Button1->geometry(), QRect(2, 200, 796, 25));
  QCOMPARE(form_->Button2->geometry(), QRect(2, 227, 796, 25));
  QCOMPARE(form_->Button3->geometry(), QRect(2, 254, 796, 25));
  QCOMPARE(form_->StatusBar1->geometry(), QRect(0, 281, 800, 22));
  auto* grid = form_->ValueListEditor1;
  QCOMPARE(grid->columnWidth(0), 100);
  // Measured against the viewport, which excludes the grid's frame, so the two columns fill
  // exactly the area where cells are drawn.
  QCOMPARE(grid->columnWidth(1), grid->viewport()->width() - 100);
  // All eight rows are in view without scrolling.
  QVERIFY(grid->rowViewportPosition(7) + grid->rowHeight(7) <= grid->viewport()->height());
  // The one panel spans the bar and shows its whole text.
  QLabel* panel = form_->StatusBar1->findChild<QLabel*>();
  QVERIFY(panel->width() >= form_->StatusBar1->width() - 12);
  // A label's size hint is the room its text needs, so a smaller width would cut the text off.
  QVERIFY(panel->width() >= panel->sizeHint().width());
}

void Unit1Test::WideningGrowsOnlyTheValueColumn() {
  CreateWindow();
  ShowWindow();
  auto* grid = form_->ValueListEditor1;
  const int value_width = grid->columnWidth(1);
  // 200 pixels more than the design width. The margins stay at 2, so the widgets grow from 796 to
  // 996, and the whole gain goes to the value column.
  form_->resize(1000, 303);
  QTRY_COMPARE(form_->size(), QSize(1000, 303));
  QCOMPARE(grid->geometry(), QRect(2, 2, 996, 196));
  QCOMPARE(form_->Button1->geometry(), QRect(2, 200, 996, 25));
  QCOMPARE(form_->Button3->geometry(), QRect(2, 254, 996, 25));
  QCOMPARE(form_->StatusBar1->geometry(), QRect(0, 281, 1000, 22));
  QCOMPARE(grid->columnWidth(0), 100);
  QCOMPARE(grid->columnWidth(1), value_width + 200);

  // Height fixed, width at least 800, no maximum width.
  QCOMPARE(form_->minimumSize(), QSize(800, 303));
  QCOMPARE(form_->maximumHeight(), 303);
  QCOMPARE(form_->maximumWidth(), QWIDGETSIZE_MAX);
  // Asks for too little width and too much height: 600 is raised to the minimum of 800, and 500 is
  // cut to the fixed 303. The next request goes the other way, with 100 raised to 303 and the 3000
  // granted in full.
  form_->resize(600, 500);
  QTRY_COMPARE(form_->size(), QSize(800, 303));
  form_->resize(3000, 100);
  QTRY_COMPARE(form_->size(), QSize(3000, 303));
  QCOMPARE(grid->columnWidth(0), 100);
}

void Unit1Test::KeyColumnFitsTheWidestKeyInTheFontInUse_data() {
  // The first two rows check the width computed when the window is built, the last one the width
  // recomputed after a font change at run time. These are separate occasions, so a change to the
  // column's sizing should keep both kinds of row.
  QTest::addColumn<qreal>("point_size");
  QTest::addColumn<bool>("before_start");  // else the font changes while the window is shown
  // 11 points: the desktop font that Qt's GTK theme passes on (GNOME, Xfce, MATE, Cinnamon).
  QTest::newRow("11 points at start") << qreal(11) << true;
  QTest::newRow("16 points at start") << qreal(16) << true;
  QTest::newRow("28 points while shown") << qreal(28) << false;
}

void Unit1Test::KeyColumnFitsTheWidestKeyInTheFontInUse() {
  QFETCH(qreal, point_size);
  QFETCH(bool, before_start);
  const QFont design_font = QApplication::font();
  // Saved before the first setFont(), so that cleanup() can restore it wherever this case stops.
  // Otherwise the larger font would leak into the cases after it, whose pixel sizes assume the
  // design font.
  application_font_ = design_font;
  QFont larger = design_font;
  larger.setPointSizeF(point_size);
  if (before_start) QApplication::setFont(larger);
  CreateWindow();
  ShowWindow();
  if (!before_start) {
    // Fixes the starting point, so that the later check really sees the column react to the
    // change.
    QCOMPARE(form_->ValueListEditor1->columnWidth(0), 100);
    QApplication::setFont(larger);
  }
  auto* grid = form_->ValueListEditor1;
  // Every key is drawn whole: the text room of its cell, as the style draws a cell (its visual
  // rectangle less the style's text margin on each side), holds the key in the grid's font.
  const auto expect_keys_whole = [grid] {
    // Uses the grid's own font, since that is what the cells are drawn with.
    const QFontMetrics metrics(grid->font());
    // Qt's common style keeps this metric plus one pixel free on either side of an item's text.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    // Starts at the title row, so "Key" has to fit as well.
    for (int row = kTitleRow; row <= kLastRow; ++row) {
      const QModelIndex cell = grid->model()->index(row, 0);
      const QString key = cell.data().toString();
      const int room = grid->visualRect(cell).width() - 2 * margin;
      // elidedText() returns the text unchanged only if it fits into `room`; otherwise an ellipsis
      // replaces its end and the comparison fails.
      QCOMPARE(metrics.elidedText(key, Qt::ElideRight, room), key);
    }
    // Whatever the key column gains, the value column gives up: together they still fill the
    // viewport, with neither a gap nor a need to scroll sideways.
    QCOMPARE(grid->columnWidth(0) + grid->columnWidth(1), grid->viewport()->width());
  };
  // Waits until the grid has the new font. Measuring earlier could test the old one.
  QTRY_COMPARE(grid->font().pointSizeF(), point_size);
  expect_keys_whole();
  // How wide a key gets depends on the fonts installed. Growth is demanded only where the key
  // alone exceeds the 100 pixels of the design; for a narrower font, 100 may be enough.
  if (QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("CustomOptions")) > 100) {
    QVERIFY(grid->columnWidth(0) > 100);
  }
  // The user still cannot widen or narrow it.
  QCOMPARE(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

  // Back at the design font, the design's width.
  QApplication::setFont(design_font);
  // The width must shrink again too, so it has to be computed from the font each time and not kept
  // at the largest value seen.
  QTRY_COMPARE(grid->columnWidth(0), 100);
  expect_keys_whole();
}

void Unit1Test::TabsThroughGridAndButtons() {
  CreateWindow();
  ShowWindow();
  form_->ValueListEditor1->setFocus();
  QTRY_VERIFY(form_->ValueListEditor1->hasFocus());
  // The first step also shows that Tab leaves the grid: a Qt table view would by default use it to
  // move between cells. After Button3 the focus returns to the grid, and the last entry closes the
  // ring.
  const QList<QWidget*> expected = {form_->Button1, form_->Button2, form_->Button3,
                                    form_->ValueListEditor1, form_->Button1};
  for (QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
  QCOMPARE(form_->StatusBar1->focusPolicy(), Qt::NoFocus);
}

void Unit1Test::GridIgnoresTypingDoubleClickAndDelete() {
  CreateWindow();
  ShowWindow();
  form_->Grid().SetValue(1, "Gradle");
  form_->Grid().SetValue(2, "/opt/ndk");
  auto* grid = form_->ValueListEditor1;
  grid->setFocus();
  QTest::keyClicks(grid, "abc=x");
  // Keys that might start editing or clear a cell in an editable grid.
  for (Qt::Key key :
       {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_F2, Qt::Key_Return, Qt::Key_Space}) {
    QTest::keyClick(grid, key);
  }
  // Row 2 of the value column, given as index(row, column).
  const QRect cell = grid->visualRect(grid->model()->index(2, 1));
  // A double click is another of the usual ways to open an editor in Qt's item views, so typing
  // and Delete are tried again after it.
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::keyClicks(grid, "typed");
  QTest::keyClick(grid, Qt::Key_Delete);
  // Qt's standard editor for text cells is a QLineEdit that becomes a descendant of the view, so a
  // visible one would mean that editing had begun.
  for (QLineEdit* editor : grid->findChildren<QLineEdit*>()) QVERIFY(!editor->isVisible());
  QCOMPARE(Cell(1, 1), "Gradle");
  QCOMPARE(Cell(1, 2), "/opt/ndk");
  QCOMPARE(Cell(0, 1), "BuildSystem");
  QCOMPARE(Cell(0, 2), "NdkPath");
  for (int row = 3; row <= kLastRow; ++row) QCOMPARE(Cell(1, row), std::string());
  QCOMPARE(Cell(0, 0), "Key");
  // Columns cannot be resized or moved by the user: no header to drag.
  QVERIFY(!grid->horizontalHeader()->isVisible());
  QVERIFY(!grid->horizontalHeader()->sectionsMovable());
  QCOMPARE(grid->selectionMode(), QAbstractItemView::SingleSelection);
  QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectItems);
}

void Unit1Test::ArrowsAndMouseMoveTheCurrentCell() {
  CreateWindow();
  ShowWindow();
  auto* grid = form_->ValueListEditor1;
  grid->setFocus();
  // The x of the point is the column and the y the row: QPoint(1, 2) is the value cell of NdkPath.
  const auto current = [grid] { return QPoint(grid->Col(), grid->Row()); };
  QCOMPARE(current(), QPoint(1, 1));
  QTest::keyClick(grid, Qt::Key_Down);
  QCOMPARE(current(), QPoint(1, 2));
  QTest::keyClick(grid, Qt::Key_Left);
  QCOMPARE(current(), QPoint(0, 2));
  QTest::keyClick(grid, Qt::Key_Up);
  QTest::keyClick(grid, Qt::Key_Up);  // the title row is not a cell to stand on
  QCOMPARE(current(), QPoint(0, 1));
  // Letters do not jump to a matching key.
  QTest::keyClicks(grid, "T");
  // Qt's item views search for typed letters by default. Here "T" would lead from row 1 to
  // TargetCPU in row 6.
  QCOMPARE(current(), QPoint(0, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(5, 1)).center());
  QCOMPARE(current(), QPoint(1, 5));
  // A click on the title row is ignored: the current cell stays where the previous click put it.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(0, 0)).center());
  QCOMPARE(current(), QPoint(1, 5));
}

void Unit1Test::GridShowsNoTooltips() {
  CreateWindow();
  ShowWindow();
  // A value wider than its cell, where a tooltip would be most tempting.
  form_->Grid().SetValue(5, std::string(300, 'L'));
  auto* grid = form_->ValueListEditor1;
  for (int row = 0; row <= 7; ++row) {
    for (int column = 0; column <= 1; ++column) {
      const QModelIndex cell = grid->model()->index(row, column);
      // Both sources of a tooltip are checked: the text the model offers, and below it what the
      // view does with a tooltip event. The event is sent directly, so there is no need to wait
      // for a hovering mouse.
      QVERIFY(!cell.data(Qt::ToolTipRole).isValid());
      const QPoint at = grid->visualRect(cell).center();
      QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
      QApplication::sendEvent(grid->viewport(), &help);
      QVERIFY(QToolTip::text().isEmpty());
    }
  }
}

void Unit1Test::CopyPutsTheWholeCurrentCellOnTheClipboard() {
  CreateWindow();
  ShowWindow();
  // Longer than the 4096 characters a cell draws, so a copy taken from the drawn text would come
  // out short. The tab makes the copy quoted as well.
  const std::string long_value = std::string(5000, 'p') + "\tend";
  form_->Grid().SetValue(1, "Gradle");
  form_->Grid().SetValue(2, "C:\\ndk \"r25\"\tx");
  form_->Grid().SetValue(3, long_value);
  auto* grid = form_->ValueListEditor1;
  grid->setFocus();
  QClipboard* clipboard = QGuiApplication::clipboard();
  // The clipboard is filled with "before" first. Without that, a Ctrl+C that did nothing would
  // leave the previous result in place and could pass for a copy.
  const auto copy = [&] {
    clipboard->setText(QStringLiteral("before"));
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    return clipboard->text();
  };
  QCOMPARE(copy(), QStringLiteral("Gradle"));
  QTest::keyClick(grid, Qt::Key_Down);
  // A value holding a tab or quotes is put in quotes, and its inner quotes are doubled: "r25"
  // becomes ""r25"". Plain text such as Gradle is copied as it is.
  QCOMPARE(copy(), QStringLiteral("\"C:\\ndk \"\"r25\"\"\tx\""));
  QTest::keyClick(grid, Qt::Key_Left);
  QCOMPARE(copy(), QStringLiteral("NdkPath"));
  QTest::keyClick(grid, Qt::Key_Right);
  QTest::keyClick(grid, Qt::Key_Down);
  // The whole value, not the start the cell draws.
  QCOMPARE(copy(), "\"" + Q(long_value) + "\"");
  QTest::keyClick(grid, Qt::Key_Down);
  // An empty cell is copied too: it replaces "before" with an empty text and does not leave the
  // clipboard alone.
  QCOMPARE(copy(), QString());
  // The keys led from (1, 1) down to row 2, left, right again and down twice. The copies in
  // between moved nothing.
  QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 4));
}

void Unit1Test::ContextMenuCopiesAndChangesNothing() {
  CreateWindow();
  ShowWindow();
  // The line break in each value makes the menu's copy need quotes, and gives the final loop
  // something to recognise if a cell was altered.
  for (int row = kFirstRow; row <= kLastRow; ++row)
    form_->Grid().SetValue(row, kProjectValues[EntryIndex(row)] + "\n2");
  auto* grid = form_->ValueListEditor1;
  grid->setFocus();
  QClipboard* clipboard = QGuiApplication::clipboard();
  // What the menu offered, each time it opened; "Copy" is then chosen.
  QList<QStringList> offered;
  const auto open_menu_and_copy = [&](QContextMenuEvent::Reason reason, const QPoint& at) {
    clipboard->setText(QStringLiteral("before"));
    // Queued before the event is sent, because the open menu holds up sendEvent() until it closes.
    // The timer fires inside the menu's own event loop.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // With no menu open nothing is recorded, and the check of `offered` at the end fails.
      if (menu == nullptr) return;
      QStringList texts;
      for (QAction* action : menu->actions()) texts << action->text();
      offered << texts;
      for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Copy")) action->trigger();
      }
      // trigger() runs the action but does not close the popup; without this line sendEvent()
      // would not return.
      menu->close();
    });
    QContextMenuEvent event(reason, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    return clipboard->text();
  };

  // From the keyboard: the current cell.
  QTest::keyClick(grid, Qt::Key_Down);
  // The point (0, 0) lies in the title row, yet the value of row 2 is copied: for a request from
  // the keyboard the current cell counts, not the position.
  QCOMPARE(open_menu_and_copy(QContextMenuEvent::Keyboard, QPoint(0, 0)),
           QStringLiteral("\"/opt/android/ndk\n2\""));
  // By the mouse: the press made the cell under it current.
  const QPoint key_cell = grid->visualRect(grid->model()->index(6, 0)).center();
  QTest::mousePress(grid->viewport(), Qt::RightButton, {}, key_cell);
  QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, key_cell);
  QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(0, 6));
  QCOMPARE(open_menu_and_copy(QContextMenuEvent::Mouse, key_cell), QStringLiteral("TargetCPU"));

  QCOMPARE(offered, QList<QStringList>({{"Copy"}, {"Copy"}}));
  QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(0, 6));
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    QCOMPARE(Cell(0, row), std::string(kConfigurationKeys[EntryIndex(row)]));
    QCOMPARE(Cell(1, row), kProjectValues[EntryIndex(row)] + "\n2");
  }
}

void Unit1Test::LongValuesAreDrawnByTheirStart() {
  // Restored from the settings file: a value of nearly the largest file that is read.
  const std::string long_value(kMaxSettingsFileSize - 100, 'L');
  WriteBytes(dir_->File("ORVA_MELOX.ini"), "[ORVA_MELOX]\r\nLibraries=" + long_value + "\r\n");
  CreateWindow();
  ShowWindow();
  // The cell keeps the full value; the limit checked next applies to drawing alone.
  QCOMPARE(Cell(1, 5), long_value);
  auto* grid = form_->ValueListEditor1;
  const QString drawn = grid->model()->index(5, 1).data().toString();
  // 4096 characters and then an ellipsis (U+2026).
  QCOMPARE(drawn, QString(4096, QLatin1Char('L')) + QChar(0x2026));
  // Makes the grid really paint while it holds the huge value.
  QVERIFY(!grid->viewport()->grab().isNull());
  // Short values are drawn whole.
  QCOMPARE(grid->model()->index(5, 0).data().toString(), QStringLiteral("Libraries"));
}

void Unit1Test::ScreenReadersGetTheGridsNameAndEachCellsKeyAndValue() {
  CreateWindow();
  ShowWindow();
  form_->Grid().SetValue(3, "/opt/android/sdk");
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(form_->ValueListEditor1);
  QVERIFY(grid != nullptr);
  QCOMPARE(grid->role(), QAccessible::Table);
  QCOMPARE(grid->text(QAccessible::Name), QStringLiteral("Configuration"));
  QAccessibleTableInterface* table = grid->tableInterface();
  QVERIFY(table != nullptr);
  QCOMPARE(table->rowCount(), 8);
  QCOMPARE(table->columnCount(), 2);
  // Takes the row first, as Qt's table interface does, unlike Cell().
  const auto name = [table](int row, int column) {
    return table->cellAt(row, column)->text(QAccessible::Name);
  };
  const auto description = [table](int row, int column) {
    return table->cellAt(row, column)->text(QAccessible::Description);
  };
  QCOMPARE(name(0, 0), QStringLiteral("Key"));
  QCOMPARE(name(0, 1), QStringLiteral("Value"));
  QCOMPARE(name(3, 0), QStringLiteral("SdkPath"));
  QCOMPARE(description(3, 0), QStringLiteral("Key"));
  // The name of a value cell includes its key, so that the value makes sense when read out alone.
  // The description gives the column's title.
  QCOMPARE(name(3, 1), QStringLiteral("SdkPath: /opt/android/sdk"));
  QCOMPARE(description(3, 1), QStringLiteral("Value"));
  // With an empty value the name ends at the colon, without a space after it.
  QCOMPARE(name(7, 1), QStringLiteral("CustomOptions:"));
  // What is drawn stays the cell's own text.
  QCOMPARE(form_->ValueListEditor1->model()->index(3, 1).data().toString(),
           QStringLiteral("/opt/android/sdk"));
}

void Unit1Test::EnterPressesTheFocusedButton_data() {
  QTest::addColumn<int>("button");  // 1 or 2; the focus is on it
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("pressed");
  QTest::newRow("Return on Button1") << 1 << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
  // Qt marks keys of the number pad with KeypadModifier. A check that demands no modifier at all
  // would miss this Enter, while the Ctrl and Alt rows must still be refused.
  QTest::newRow("keypad Enter on Button1")
      << 1 << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
  QTest::newRow("Return on Button2") << 2 << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
  QTest::newRow("keypad Enter on Button2")
      << 2 << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
  QTest::newRow("Ctrl+Return") << 1 << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
  QTest::newRow("Alt+Return") << 2 << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
  QTest::newRow("a letter") << 1 << int(Qt::Key_A) << int(Qt::NoModifier) << false;
}

void Unit1Test::EnterPressesTheFocusedButton() {
  QFETCH(int, button);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, pressed);
  CreateWindow();
  ShowWindow();
  // Every press ends in a cancelled dialog, which leaves one entry in sights_ and changes nothing
  // else. That makes the number of sights the number of presses.
  AnswerDialogWith(std::nullopt);
  QPushButton* focused = button == 1 ? form_->Button1 : form_->Button2;
  focused->setFocus();
  QTRY_VERIFY(focused->hasFocus());
  QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QCOMPARE(sights_.size(), std::size_t{pressed ? 1u : 0u});
  // Enter on the grid presses nothing, and no button has become a default one.
  form_->ValueListEditor1->setFocus();
  QTest::keyClick(form_->ValueListEditor1, Qt::Key_Return);
  QTest::keyClick(form_->ValueListEditor1, Qt::Key_Enter, Qt::KeypadModifier);
  // Same count as before: neither Enter key on the grid added an opening.
  QCOMPARE(sights_.size(), std::size_t{pressed ? 1u : 0u});
  for (QPushButton* each : {form_->Button1, form_->Button2, form_->Button3}) {
    QVERIFY(!each->isDefault());
  }
}

void Unit1Test::Button1ReadsTheChosenProject() {
  const std::string project = dir_->File("my project.lpi");
  WriteBytes(project, ProjectFile(kProjectValues));
  CreateWindow();
  AnswerDialogWith(project);
  ClickButton(form_->Button1);

  // The project's values arrive in key order, element 0 in row 1 up to element 6 in row 7.
  for (int row = kFirstRow; row <= kLastRow; ++row)
    QCOMPARE(Cell(1, row), kProjectValues[EntryIndex(row)]);
  // One click, one opening.
  QCOMPARE(sights_.size(), std::size_t{1});
  const DialogSight& sight = sights_[0];
  QCOMPARE(sight.title, QStringLiteral("Open existing file"));
  QCOMPARE(sight.filters, QStringList({QStringLiteral("CodeTyphon Project (*.ctpr)"),
                                       QStringLiteral("Lazarus Project (*.lpi)")}));
  QCOMPARE(sight.selected_filter, QStringLiteral("CodeTyphon Project (*.ctpr)"));
  QVERIFY(sight.detail_view);
  QVERIFY(sight.resizable);
  QVERIFY(!sight.demands_existence);
  // The name proposed before anything was ever chosen.
  QCOMPARE(sight.proposed, QStringLiteral("controls.ctpr"));
  // The program's folder, both as the dialog's folder and as the working directory meanwhile.
  QCOMPARE(sight.directory + "/", Q(program_folder_));
  QCOMPARE(sight.working_directory + "/", Q(program_folder_));
  // The program's folder was the working directory only while the dialog was open. The settings
  // file has a relative name, so staying there would move the place where it is saved.
  QCOMPARE(std::filesystem::current_path(), dir_->path());
  // The chosen path is remembered in full and becomes the next proposal.
  QCOMPARE(form_->DialogSettings().file_name, project);
}

void Unit1Test::Button1RefusesAValueTheSettingsFileCannotKeep() {
  // Longer than the settings file keeps: the read is refused with the key named, the grid keeps
  // what it had, and the close saves a file that the next start reads.
  test::Values too_long = kProjectValues;
  // One byte over the limit, 65536 + 1 = 65537, in element 4, which is Libraries. The message
  // below must name both the key and these numbers.
  too_long[4] = std::string(kMaxStoredValueSize + 1, 'l');
  const std::string project = dir_->File("long.lpi");
  WriteBytes(project, ProjectFile(too_long));
  // Written before the window is created, so the grid starts with values that the refused read
  // could damage.
  WriteBytes(dir_->File("ORVA_MELOX.ini"), SettingsBytes(kProjectValues));
  CreateWindow();
  AnswerDialogWith(project);
  ClickButton(form_->Button1);
  QCOMPARE(error_dialogs_.size(), std::size_t{1});
  QCOMPARE(error_dialogs_[0].second,
           "Libraries: the value is 65537 bytes long; the settings file keeps values of up to "
           "65536 bytes." +
               Q(kDialogTail));
  // All rows are compared, because a read that fails at the fifth key must not leave the first
  // four behind.
  for (int row = kFirstRow; row <= kLastRow; ++row)
    QCOMPARE(Cell(1, row), kProjectValues[EntryIndex(row)]);

  // The longest value that is kept is read, saved and shown again at the next start.
  test::Values longest = kProjectValues;
  longest[4] = std::string(kMaxStoredValueSize, 'l');
  // The same path with new content; the chooser set above still answers with it.
  WriteBytes(project, ProjectFile(longest));
  ClickButton(form_->Button1);
  // Still the one error from before: a value of exactly 65536 bytes is accepted.
  QCOMPARE(error_dialogs_.size(), std::size_t{1});
  QCOMPARE(Cell(1, 5), longest[4]);
  form_->close();
  // The window is destroyed before the file is read, so the bytes compared are the final ones, and
  // the next window starts from them.
  form_.reset();
  QCOMPARE(ReadBytes(dir_->File("ORVA_MELOX.ini")), SettingsBytes(longest));
  CreateWindow();
  QCOMPARE(error_dialogs_.size(), std::size_t{1});
  QCOMPARE(Cell(1, 5), longest[4]);
}

void Unit1Test::CancelledDialogChangesNothing() {
  CreateWindow();
  form_->Grid().SetValue(3, "/kept");
  AnswerDialogWith(std::nullopt);
  ClickButton(form_->Button1);
  ClickButton(form_->Button2);
  QCOMPARE(sights_.size(), std::size_t{2});
  QCOMPARE(Cell(1, 3), "/kept");
  // A cancelled dialog leaves even the remembered name and folder alone, for either button.
  QCOMPARE(form_->DialogSettings().file_name, "controls.ctpr");
  QCOMPARE(form_->DialogSettings().initial_dir, program_folder_);
  QCOMPARE(std::filesystem::current_path(), dir_->path());
  QVERIFY(error_dialogs_.empty());
}

void Unit1Test::DialogProposesTheLastChosenPathToBothButtons() {
  const std::string first = dir_->File("first.lpi");
  const std::string second = dir_->File("second.ctpr");
  WriteBytes(first, ProjectFile(kProjectValues));
  // An empty project is enough, since this case looks at the proposals and not at the values read.
  WriteBytes(second, ProjectFile(kNoValues));
  CreateWindow();
  AnswerDialogWith(first);
  ClickButton(form_->Button1);
  AnswerDialogWith(std::nullopt);
  ClickButton(form_->Button2);  // cancelled: the name stays
  AnswerDialogWith(second);
  ClickButton(form_->Button1);
  AnswerDialogWith(std::nullopt);
  ClickButton(form_->Button2);

  // The openings in order: proposes controls.ctpr, answered with `first`; proposes `first`,
  // cancelled; proposes `first` again, answered with `second`; proposes `second`. The two buttons
  // alternate, which shows that they share one remembered name.
  QCOMPARE(sights_.size(), std::size_t{4});
  QCOMPARE(sights_[0].proposed, QStringLiteral("controls.ctpr"));
  QCOMPARE(sights_[1].proposed, Q(first));
  QCOMPARE(sights_[2].proposed, Q(first));
  QCOMPARE(sights_[3].proposed, Q(second));
  // The folder does not follow the chosen files, which lie in the temporary folder: the dialog
  // still starts in the program's folder.
  for (const DialogSight& sight : sights_) {
    QCOMPARE(sight.directory + "/", Q(program_folder_));
    QCOMPARE(sight.working_directory + "/", Q(program_folder_));
  }
  QCOMPARE(std::filesystem::current_path(), dir_->path());
}

void Unit1Test::Button2WritesTheDemoProject() {
  // Two levels are needed, because local.properties is written one folder above the project:
  // demo/jni/controls.lpi leads to demo/local.properties.
  std::filesystem::create_directories(dir_->path() / "demo" / "jni");
  const std::string demo = dir_->File("demo/jni/controls.lpi");
  WriteBytes(demo, ProjectFile(kNoValues));
  CreateWindow();
  // Seven different values, so that two swapped entries would be noticed.
  const test::Values values = {"Ant", "/ndk", "/sdk", "libdemo", "/lib", "x86", "-O2"};
  for (int row = kFirstRow; row <= kLastRow; ++row)
    form_->Grid().SetValue(row, values[EntryIndex(row)]);
  AnswerDialogWith(demo);
  ClickButton(form_->Button2);

  QVERIFY(error_dialogs_.empty());
  const std::string saved = ReadBytes(demo);
  // MinSdk and Support have no row in the grid, but the written project must contain them among
  // the numbered items.
  for (const char* expected :
       {"<Item0 Name=\"BuildSystem\" Value=\"Ant\"/>", "<Item1 Name=\"NdkPath\" Value=\"/ndk\"/>",
        "<Item2 Name=\"SdkPath\" Value=\"/sdk\"/>", "<Item3 Name=\"MinSdk\" Value=\"14\"/>",
        "<Item4 Name=\"Support\" Value=\"False\"/>", "<Filename Value=\"libdemo\"/>",
        "<Libraries Value=\"/lib\"/>", "<TargetCPU Value=\"x86\"/>",
        "<CustomOptions Value=\"-O2\"/>"}) {
    QVERIFY2(saved.find(expected) != std::string::npos, expected);
  }
  const std::string properties = ReadBytes(dir_->path() / "demo" / "local.properties");
  // The file did not exist before, and a new one gets CR LF line ends. For an existing file see
  // Button2KeepsLineEndsAndOtherLines.
  QVERIFY(properties.find("sdk.dir=/sdk\r\n") != std::string::npos);
  QVERIFY(properties.find("ndk.dir=/ndk\r\n") != std::string::npos);
  // The grid is untouched by writing.
  for (int row = kFirstRow; row <= kLastRow; ++row) QCOMPARE(Cell(1, row), values[EntryIndex(row)]);
}

// A demo whose line ends are all LF keeps them, one of CR LF keeps those; an existing
// local.properties keeps its other lines, and the window makes no backup of either file.
void Unit1Test::Button2KeepsLineEndsAndOtherLines() {
  CreateWindow();
  const test::Values values = {"Ant", "/ndk", "/sdk", "libdemo", "/lib", "x86", "-O2"};
  for (int row = kFirstRow; row <= kLastRow; ++row)
    form_->Grid().SetValue(row, values[EntryIndex(row)]);
  // Element 0 is the demo with CR LF, element 1 the one with LF.
  std::string saved[2];
  for (int lf = 0; lf < 2; ++lf) {
    const std::filesystem::path folder = dir_->path() / (lf ? "lf" : "crlf");
    std::filesystem::create_directories(folder / "jni");
    const std::string demo = test::Utf8Name(folder / "jni" / "controls.lpi");
    WriteBytes(demo, lf ? test::WithLf(ProjectFile(kNoValues)) : ProjectFile(kNoValues));
    // This file has LF ends in both rounds, so its line ends must follow the file itself and not
    // the project. The old sdk.dir line is replaced where it stands, and ndk.dir, which it lacks,
    // is added at the end.
    WriteBytes(folder / "local.properties", "# mine\nstorePassword=x\nsdk.dir=/old\n");
    AnswerDialogWith(demo);
    ClickButton(form_->Button2);
    QVERIFY(error_dialogs_.empty());
    saved[lf] = ReadBytes(demo);
    QCOMPARE(ReadBytes(folder / "local.properties"),
             std::string("# mine\nstorePassword=x\nsdk.dir=/sdk\nndk.dir=/ndk\n"));
    std::vector<std::string> names;
    // Lists whatever is in the folder after writing, so a backup or a leftover temporary file
    // would show up as an extra name. Sorted afterwards, because the iterator's order is
    // unspecified.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    QCOMPARE(names, (std::vector<std::string>{"controls.lpi", "jni", "local.properties"}));
  }
  QVERIFY(saved[0].find("<Item3 Name=\"MinSdk\" Value=\"14\"/>\r\n") != std::string::npos);
  // Apart from the line ends the two results are identical.
  QCOMPARE(saved[1], test::WithLf(saved[0]));
}

// A Latin-1 path in a UTF-8 project: the grid shows U+FFFD for the bytes it cannot show, yet the
// cell keeps the bytes, and so do the demo written from it and the settings file.
void Unit1Test::BytesThatAreNotUtf8ShowAsReplacementAndStayBytes() {
  std::array<std::string, 7> values = kProjectValues;
  // \xE3 and \xE7 are single Latin-1 bytes. A hex escape takes in all hex digits that follow it,
  // and the letter o after \xE3 is none, so the escapes end where they should.
  values[4] = "/home/jo\xE3o/programa\xE7\xE3o/lib";
  const std::string project = dir_->File("source.lpi");
  WriteBytes(project, ProjectFile(values));
  std::filesystem::create_directories(dir_->path() / "demo" / "jni");
  const std::string demo = dir_->File("demo/jni/controls.lpi");
  WriteBytes(demo, ProjectFile(kNoValues));
  CreateWindow();
  ShowWindow();
  AnswerDialogWith(project);
  ClickButton(form_->Button1);

  // Compared as bytes; through Q() the difference between the bytes and their replacement would be
  // lost.
  QCOMPARE(Cell(1, 5), values[4]);
  QAbstractItemModel* model = form_->ValueListEditor1->model();
  QCOMPARE(model->data(model->index(5, 1), Qt::DisplayRole).toString(),
           QString::fromUtf16(u"/home/jo\uFFFDo/programa\uFFFD\uFFFDo/lib"));
  AnswerDialogWith(demo);
  ClickButton(form_->Button2);
  QVERIFY(error_dialogs_.empty());
  QVERIFY(ReadBytes(demo).find("<Libraries Value=\"" + values[4] + "\"/>") != std::string::npos);
  // Exit saves the settings, so the same bytes are checked on their third way out.
  ClickButton(form_->Button3);
  QCOMPARE(ReadBytes(dir_->path() / "ORVA_MELOX.ini"), SettingsBytes(values));
}

void Unit1Test::CloseByButtonAndByCloseBoxLeaveTheSameFile() {
  const std::string project = dir_->File("p.lpi");
  WriteBytes(project, ProjectFile(kProjectValues));
  std::string files[2];
  for (int way = 0; way < 2; ++way) {
    const std::filesystem::path folder = dir_->path() / (way == 0 ? "button" : "closebox");
    std::filesystem::create_directory(folder);
    // Each round gets a folder of its own, so the second window does not restore what the first
    // one saved. The object lasts until the end of the round, after the window is gone.
    test::WorkingDirectory in_folder(folder);
    CreateWindow();
    ShowWindow();
    AnswerDialogWith(project);
    ClickButton(form_->Button1);
    // Made anew in each round, since the application instance is the same in both and the count
    // must start at 0.
    QSignalSpy terminated(TApplication::Instance(), &TApplication::TerminationRequested);
    if (way == 0) {
      ClickButton(form_->Button3);
    } else {
      // Closes the native window, the path that the frame's close box takes, and not the widget.
      form_->windowHandle()->close();
    }
    QCOMPARE(terminated.count(), 1);
    QVERIFY(!form_->isVisible());
    files[way] = ReadBytes(folder / "ORVA_MELOX.ini");
    form_.reset();  // the close detached the destruction hook: no third save
    // Destroying the window after a completed close leaves the file as it was.
    QCOMPARE(ReadBytes(folder / "ORVA_MELOX.ini"), files[way]);
  }
  QCOMPARE(files[0], SettingsBytes(kProjectValues));
  QCOMPARE(files[1], files[0]);
  QVERIFY(error_dialogs_.empty());
}

void Unit1Test::FirstCloseWritesTheEmptySettings() {
  CreateWindow();
  ShowWindow();
  for (int row = kFirstRow; row <= kLastRow; ++row) QCOMPARE(Cell(1, row), std::string());
  ClickButton(form_->Button3);
  const std::string bytes = ReadBytes(dir_->path() / "ORVA_MELOX.ini");
  // The header "[ORVA_MELOX]" and its line end take 14 bytes. The seven keys have 64 letters
  // together, and each line adds "=" and CR LF: 7 * 3 = 21. That gives 14 + 64 + 21 = 99.
  QCOMPARE(bytes.size(), std::size_t{99});
  QCOMPARE(bytes, SettingsBytes(kNoValues));
}

void Unit1Test::SaveErrorStopsTheClose() {
  CreateWindow();
  ShowWindow();
  form_->Grid().SetValue(6, "arm");
  const auto settings = dir_->path() / "ORVA_MELOX.ini";
  // Put there after the window was created, so that start-up succeeds and the save is the first to
  // meet it.
  QVERIFY(test::MakeUnreadableSettingsFile(settings));
  QSignalSpy terminated(TApplication::Instance(), &TApplication::TerminationRequested);
  ClickButton(form_->Button3);
  QCOMPARE(error_dialogs_.size(), std::size_t{1});
  QCOMPARE(error_dialogs_[0].second,
           Q("Unable to open file \"ORVA_MELOX.ini\": File too large." + kDialogTail));
  // After a failed save the window stays open and no termination is requested, so the values in
  // the grid are not lost.
  QVERIFY(form_->isVisible());
  QCOMPARE(terminated.count(), 0);

  // The close box tries again, also in vain while the file stays unreadable.
  form_->windowHandle()->close();
  QCOMPARE(error_dialogs_.size(), std::size_t{2});
  QVERIFY(form_->isVisible());

  // With the obstacle gone the same button works, which shows that the failed attempts left the
  // close sequence usable.
  std::filesystem::remove(settings);
  ClickButton(form_->Button3);
  QCOMPARE(terminated.count(), 1);
  QVERIFY(!form_->isVisible());
  // The value typed before the first attempt is still there: element 5, TargetCPU in row 6.
  QCOMPARE(ReadBytes(settings), SettingsBytes({"", "", "", "", "", "arm", ""}));
}

void Unit1Test::RestoreErrorAtStartUpIsReportedAndStartUpGoesOn() {
  QVERIFY(test::MakeUnreadableSettingsFile(dir_->path() / "ORVA_MELOX.ini"));
  TForm1* form = TApplication::Instance()->CreateForm<TForm1>();
  // The form is returned although its restore failed; the error went to the dialog.
  QVERIFY(form != nullptr);
  form_.reset(form);
  QCOMPARE(error_dialogs_.size(), std::size_t{1});
  // The caption is the name of the running program, here that of the test itself.
  QCOMPARE(error_dialogs_[0].first, QStringLiteral("unit1_test"));
  QCOMPARE(error_dialogs_[0].second,
           Q("Unable to open file \"ORVA_MELOX.ini\": File too large." + kDialogTail));
  QVERIFY(TApplication::Instance()->ShowMainForm());
  for (int row = kFirstRow; row <= kLastRow; ++row) QCOMPARE(Cell(1, row), std::string());
  // Removed so that a save during the window's destruction in cleanup() does not run into it
  // again.
  std::filesystem::remove(dir_->path() / "ORVA_MELOX.ini");
}

void Unit1Test::StartUpRestoresTheGrid() {
  WriteBytes(dir_->path() / "ORVA_MELOX.ini",
             "[ORVA_MELOX]\r\nBuildSystem = Gradle \r\nTargetCPU=aarch64\r\n");
  TForm1* form = TApplication::Instance()->CreateForm<TForm1>();
  QVERIFY(form != nullptr);
  form_.reset(form);
  QVERIFY(error_dialogs_.empty());
  // The spaces around the key and the value in the file are not part of the value.
  QCOMPARE(Cell(1, 1), "Gradle");
  QCOMPARE(Cell(1, 6), "aarch64");
  // A key that the file does not contain gives an empty cell.
  QCOMPARE(Cell(1, 2), std::string());
  QCOMPARE(Cell(0, 6), "TargetCPU");
}

void Unit1Test::ErrorDialogOkLeavesTheWindowUsable() {
  const std::string broken = dir_->File("broken.lpi");
  WriteBytes(broken, "this is not XML");
  const std::string project = dir_->File("good.lpi");
  WriteBytes(project, ProjectFile(kProjectValues));
  CreateWindow();
  ShowWindow();
  form_->Grid().SetValue(1, "before");

  // Gets the expected message by making the same read fail directly, on a table of its own, so the
  // parser's wording is not repeated here.
  std::string message;
  try {
    ConfigurationTable scratch;
    ReadConfiguration(broken, scratch);
  } catch (const std::exception& error) {
    message = error.what();
  }
  QVERIFY(!message.empty());

  AnswerDialogWith(broken);
  ClickButton(form_->Button1);
  QCOMPARE(error_dialogs_.size(), std::size_t{1});
  QCOMPARE(error_dialogs_[0].first, QStringLiteral("unit1_test"));
  // The dialog ends the message with a full stop unless it already has one. back() needs a text
  // that is not empty, hence the check before.
  const std::string stop = message.back() == '.' ? "" : ".";
  QCOMPARE(error_dialogs_[0].second, Q(message + stop + kDialogTail));
  QCOMPARE(Cell(1, 1), "before");  // the failed load cleared nothing
  QVERIFY(form_->isVisible());
  QCOMPARE(std::filesystem::current_path(), dir_->path());

  AnswerDialogWith(project);
  ClickButton(form_->Button1);
  // The second click succeeded without another dialog.
  QCOMPARE(error_dialogs_.size(), std::size_t{1});
  QCOMPARE(Cell(1, 1), "Gradle");
}

void Unit1Test::AbortEndsTheProgramWithExitCodeZero() {
  // A real process: the helper is the window program with the answer "Abort" put in.
  WriteBytes(dir_->path() / "ORVA_MELOX.ini", "[ORVA_MELOX]\r\nSdkPath=/restored\r\n");
  WriteBytes(dir_->path() / "broken.lpi", "not XML at all");
  // A process of its own, because Abort ends the whole program and would take the test with it.
  QProcess helper;
  helper.setWorkingDirectory(Q(dir_->path().string()));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  // Keeps the helper's lock file in this case's folder, away from copies running in the user's
  // session.
  environment.insert("XDG_RUNTIME_DIR", Q(dir_->path().string()));
  helper.setProcessEnvironment(environment);
  helper.start(QStringLiteral(ORVA_ABORT_HELPER), {});
  QVERIFY(helper.waitForFinished(30000));
  // Abort is a regular end of the program: no crash and no error code.
  QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
  QCOMPARE(helper.exitCode(), 0);
  // The dialog was shown with the helper's title, and nothing ran after it.
  const std::string seen = ReadBytes(dir_->path() / "dialog.txt");
  // dialog.txt holds the caption on the first line and the text after it. rfind() with position 0
  // tests whether the text starts that way.
  QVERIFY2(seen.rfind("window_abort_helper\n", 0) == 0, seen.c_str());
  // Guards the subtraction below: sizes are unsigned, and a shorter text would make it wrap
  // around.
  QVERIFY(seen.size() > kDialogTail.size());
  QCOMPARE(seen.substr(seen.size() - kDialogTail.size()), kDialogTail);
  QVERIFY(!std::filesystem::exists(dir_->path() / "after-run"));
  // The program's end saved once more, through the still-attached destruction hook.
  // (The entries it lacked are appended after the one it had.)
  QCOMPARE(ReadBytes(dir_->path() / "ORVA_MELOX.ini"),
           std::string("[ORVA_MELOX]\r\nSdkPath=/restored\r\nBuildSystem=\r\nNdkPath=\r\n"
                       "Filename=\r\nLibraries=\r\nTargetCPU=\r\nCustomOptions=\r\n"));
}

void Unit1Test::StandardErrorDialogIsAnErrorBoxWithOkAndAbort() {
  // Replaces the recording handler with the real message box for this case, so error_dialogs_
  // stays empty here.
  TApplication::Instance()->SetErrorDialog(&TApplication::ShowErrorMessageBox);
  const std::string broken = dir_->File("broken.ctpr");
  WriteBytes(broken, "<unclosed");
  CreateWindow();
  ShowWindow();
  AnswerDialogWith(broken);
  // Looks at the box while it runs, then answers with Escape, which counts as OK.
  bool seen = false;
  // Must be queued before the click, which does not return until the box is closed. The timer runs
  // inside the box's own event loop.
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box != nullptr);
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->windowTitle(), QStringLiteral("unit1_test"));
    QVERIFY(box->text().endsWith(Q(kDialogTail)));
    QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Abort);
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
    // OK is the escape button, so neither Escape nor closing the box can end the program by
    // accident.
    QCOMPARE(box->escapeButton(), box->button(QMessageBox::Ok));
    seen = true;
    QTest::keyClick(box, Qt::Key_Escape);
  });
  ClickButton(form_->Button1);
  // Without this a box that never appeared would go unnoticed, since the checks above sit in the
  // timer's lambda.
  QVERIFY(seen);
  QVERIFY(form_->isVisible());  // OK: the program goes on
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void Unit1Test::ChannelThatCannotBeOpenedEndsTheProgram() {
  // A folder where the lock file must go: the channel cannot be opened.
  const auto runtime = dir_->path() / "runtime";
  // Opening a folder as a file for writing fails with "Is a directory", the reason expected in the
  // message below.
  std::filesystem::create_directories(runtime /
                                      "tuniqueinstance_window_abort_helper@nodisplay.lock");
  ::chmod(runtime.c_str(), 0700);
  // One entry only, because a save would append the other six, as in
  // AbortEndsTheProgramWithExitCodeZero. Any save therefore changes these bytes.
  const std::string settings = "[ORVA_MELOX]\r\nSdkPath=/kept\r\n";
  WriteBytes(dir_->path() / "ORVA_MELOX.ini", settings);
  QProcess helper;
  helper.setWorkingDirectory(Q(dir_->path().string()));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The display is part of the lock file's name. With DISPLAY set the helper would look for
  // another name than "@nodisplay", miss the folder placed above and start normally.
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("XDG_RUNTIME_DIR", Q(runtime.string()));
  helper.setProcessEnvironment(environment);
  helper.start(QStringLiteral(ORVA_ABORT_HELPER), {});
  QVERIFY(helper.waitForFinished(30000));
  QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
  // The code is 0 here too, so the failure can be recognised by the dialog but not by the exit
  // code.
  QCOMPARE(helper.exitCode(), 0);
  // Compared as a whole: caption, channel name, lock folder, the system's reason, the added full
  // stop and the tail.
  QCOMPARE(ReadBytes(dir_->path() / "dialog.txt"),
           "window_abort_helper\nFailed to create message window "
           "tuniqueinstance_window_abort_helper (lock folder \"" +
               runtime.string() + "\": Is a directory)." + kDialogTail);
  QVERIFY(!std::filesystem::exists(dir_->path() / "after-run"));
  // The window never got as far as restoring: it has nothing of its own to save.
  QCOMPARE(ReadBytes(dir_->path() / "ORVA_MELOX.ini"), settings);
}

}  // namespace
}  // namespace orva

// Written out by hand so that the cases run through RunWindowTest. It stands outside the
// namespaces because main() has to be a global function.
int main(int argc, char** argv) { return orva::test::RunWindowTest<orva::Unit1Test>(argc, argv); }

#include "unit1_test.moc"
