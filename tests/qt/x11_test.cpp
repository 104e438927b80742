// The built program on a real X server (a private Xvfb), watched from outside over its own X
// connection: the offscreen platform cannot tell whether a window was ever shown. A stopped
// copy maps no window at all, Qt's own command-line options change nothing, under a window
// manager the frame is centred, Ctrl+C in the grid puts the current cell on the X clipboard and
// Enter presses the focused button. Keys are sent to the window as the X server's events.
// Skipped where Xvfb (or, for the frame, openbox) is not installed.
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace orva {
namespace {

constexpr int kWaitMs = 20000;
// A first start on a fresh, busy machine: a window manager and the program under it.
constexpr int kSlowStartMs = 120000;
const char kCaption[] = "ORVA Demo Project Configuration Conversion Tool";

// Key symbols and the Control modifier, as X names them.
constexpr uint32_t kKeyTab = 0xff09;
constexpr uint32_t kKeyReturn = 0xff0d;
constexpr uint32_t kKeyKeypadEnter = 0xff8d;
constexpr uint32_t kKeyDown = 0xff54;
constexpr uint32_t kKeyC = 0x63;
constexpr uint16_t kControl = XCB_MOD_MASK_CONTROL;

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Watches the top-level windows of the display: which were mapped, their titles and places.
class XWatch {
 public:
  explicit XWatch(const QString& display) {
    connection_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection_) != 0) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    Sync();
  }
  ~XWatch() { xcb_disconnect(connection_); }
  XWatch(const XWatch&) = delete;
  XWatch& operator=(const XWatch&) = delete;

  bool Connected() const { return root_ != 0; }
  int Error() const { return xcb_connection_has_error(connection_); }

  // Takes in what the server has sent so far; a round trip first, so every request the server
  // handled before this call has had its events delivered.
  void Sync() {
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
        mapped_.insert(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
      }
      free(event);
    }
  }

  // Every top-level window mapped since the watch began.
  const std::set<xcb_window_t>& Mapped() const { return mapped_; }

  // The mapped window whose title is `title`, or 0.
  xcb_window_t MappedWithTitle(const std::string& title) {
    Sync();
    for (xcb_window_t window : mapped_) {
      if (Title(window) == title) return window;
    }
    return 0;
  }

  std::string Title(xcb_window_t window) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr);
    std::string title;
    if (reply != nullptr) {
      title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                   static_cast<std::size_t>(xcb_get_property_value_length(reply)));
      free(reply);
    }
    return title;
  }

  // The window's outer rectangle in root coordinates (no window manager: no frame around it).
  QRect Geometry(xcb_window_t window) {
    QRect rect;
    if (auto* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr)) {
      rect = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
      free(geometry);
    }
    return rect;
  }

  // The window titled `title` inside a top-level window that a window manager made its frame,
  // and that frame's outer rectangle (border included); nulls while there is none.
  std::pair<xcb_window_t, QRect> Frame(const std::string& title) {
    for (xcb_window_t frame : Children(root_)) {
      for (xcb_window_t client : Children(frame)) {
        if (Title(client) == title) {
          QRect outer;
          if (auto* geometry = xcb_get_geometry_reply(
                  connection_, xcb_get_geometry(connection_, frame), nullptr)) {
            outer = QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                          geometry->height + 2 * geometry->border_width);
            free(geometry);
          }
          return {client, outer};
        }
      }
    }
    return {0, QRect()};
  }

  // Whether `window` is mapped and all its ancestors are: on the screen, if nothing covers it.
  bool Viewable(xcb_window_t window) {
    auto* attributes = xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    return viewable;
  }

  // Whether a window manager runs and has finished starting: some client redirects the root's
  // children to itself, and it has announced itself on the root (which it does only once it
  // manages windows; a window mapped before that may stay unframed).
  bool WindowManagerRuns() {
    auto* attributes = xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, root_), nullptr);
    const bool redirected = attributes != nullptr && (attributes->all_event_masks &
                                                      XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
    free(attributes);
    if (!redirected) return false;
    static constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    auto* atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 1, sizeof kCheck - 1, kCheck), nullptr);
    if (atom == nullptr) return false;
    const xcb_atom_t check = atom->atom;
    free(atom);
    if (check == XCB_ATOM_NONE) return false;
    auto* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, check, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    const bool announced = reply != nullptr && xcb_get_property_value_length(reply) > 0;
    free(reply);
    return announced;
  }

  // Gives the input focus to `window`, as a click on it would.
  void Focus(xcb_window_t window) {
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    Sync();
  }

  // Presses and releases the key of `keysym` on `window` with the modifiers in `state`.
  void PressKey(xcb_window_t window, uint32_t keysym, uint16_t state = 0) {
    const xcb_keycode_t code = Keycode(keysym);
    for (const uint8_t type : {uint8_t{XCB_KEY_PRESS}, uint8_t{XCB_KEY_RELEASE}}) {
      xcb_key_press_event_t event = {};
      event.response_type = type;
      event.detail = code;
      event.time = XCB_CURRENT_TIME;
      event.root = root_;
      event.event = window;
      event.state = state;
      event.same_screen = 1;
      xcb_send_event(connection_, 0, window,
                     type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                     reinterpret_cast<const char*>(&event));
    }
    Sync();
  }

  // The text the owner of the CLIPBOARD selection gives as UTF8_STRING; nothing when there is
  // no owner or no answer in time.
  std::optional<std::string> ClipboardText() {
    const xcb_atom_t clipboard = Atom("CLIPBOARD");
    const xcb_atom_t utf8 = Atom("UTF8_STRING");
    const xcb_atom_t property = Atom("ORVA_TEST_CLIPBOARD");
    if (requestor_ == 0) {
      requestor_ = xcb_generate_id(connection_);
      const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
      xcb_create_window(connection_, XCB_COPY_FROM_PARENT, requestor_, root_, 0, 0, 1, 1, 0,
                        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    }
    xcb_convert_selection(connection_, requestor_, clipboard, utf8, property, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QTest::qWait(10)) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY) {
          mapped_.insert(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
        }
        const bool answered = type == XCB_SELECTION_NOTIFY;
        const bool refused =
            answered && reinterpret_cast<xcb_selection_notify_event_t*>(event)->property == 0;
        free(event);
        if (refused) return std::nullopt;
        if (!answered) continue;
        std::string text;
        if (auto* reply =
                xcb_get_property_reply(connection_,
                                       xcb_get_property(connection_, 1, requestor_, property,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                                       nullptr)) {
          text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                      static_cast<std::size_t>(xcb_get_property_value_length(reply)));
          free(reply);
        }
        return text;
      }
    }
    return std::nullopt;
  }

  QSize ScreenSize() const {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    return QSize(screen->width_in_pixels, screen->height_in_pixels);
  }

 private:
  xcb_atom_t Atom(const char* name) {
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr)) {
      atom = reply->atom;
      free(reply);
    }
    return atom;
  }

  // The first key that gives `keysym` unshifted in the server's keyboard map.
  xcb_keycode_t Keycode(uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_keycode_t found = 0;
    if (auto* map = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count),
            nullptr)) {
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
      for (int key = 0; key < count && found == 0; ++key) {
        if (syms[key * map->keysyms_per_keycode] == keysym) {
          found = static_cast<xcb_keycode_t>(setup->min_keycode + key);
        }
      }
      free(map);
    }
    return found;
  }

  std::vector<xcb_window_t> Children(xcb_window_t window) {
    std::vector<xcb_window_t> children;
    if (auto* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr)) {
      const xcb_window_t* first = xcb_query_tree_children(tree);
      children.assign(first, first + xcb_query_tree_children_length(tree));
      free(tree);
    }
    return children;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_window_t requestor_ = 0;  // the window that asks for the clipboard's text
  std::set<xcb_window_t> mapped_;
};

class X11Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void StoppedCopyNeverMapsAWindow();
  void ToolkitOptionsChangeNothing_data();
  void ToolkitOptionsChangeNothing();
  void FrameIsCentredUnderAWindowManager();
  void CtrlCPutsTheCurrentCellOnTheClipboard();
  void EnterPressesTheFocusedButton_data();
  void EnterPressesTheFocusedButton();

 private:
  // Starts the program in `folder` with the settings file `settings`, waits for its window and
  // gives it the focus; once Ctrl+C in the grid copies the first value, `first_value`, the
  // window takes keys. 0 when it never did.
  xcb_window_t StartAndTakeKeys(const std::string& folder, const std::string& settings,
                                const std::string& first_value) {
    std::ofstream(Folder(folder) / "ORVA_MELOX.ini", std::ios::binary) << settings;
    Start(folder);
    const xcb_window_t window = WaitForWindow(kCaption);
    if (window == 0) return 0;
    for (QDeadlineTimer deadline(kWaitMs); !deadline.hasExpired(); QTest::qWait(50)) {
      watch_->Focus(window);
      watch_->PressKey(window, kKeyC, kControl);
      if (watch_->ClipboardText() == first_value) return window;
    }
    return 0;
  }
  std::filesystem::path Folder(const std::string& name) {
    const auto folder = dir_->path() / name;
    std::filesystem::create_directories(folder);
    return folder;
  }
  // Starts the program in its own folder; the caller waits for it or lets cleanup() end it.
  QProcess* Start(const std::string& folder, const QStringList& arguments = {}) {
    auto* process = new QProcess(this);
    process->setProgram(QStringLiteral(ORVA_APP_EXECUTABLE));
    process->setArguments(arguments);
    process->setWorkingDirectory(Q(Folder(folder)));
    process->setProcessEnvironment(environment_);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    processes_.push_back(process);
    return process;
  }
  // Waits until a window titled `title` is mapped; 0 when none came in time.
  xcb_window_t WaitForWindow(const std::string& title) {
    for (QDeadlineTimer deadline(kWaitMs); !deadline.hasExpired(); QTest::qWait(20)) {
      if (xcb_window_t window = watch_->MappedWithTitle(title)) return window;
    }
    return 0;
  }

  QProcess xvfb_;
  QString display_;
  std::unique_ptr<test::TempDir> dir_;
  std::unique_ptr<XWatch> watch_;
  QProcessEnvironment environment_;
  std::vector<QProcess*> processes_;
};

void X11Test::initTestCase() {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) QSKIP("Xvfb is not installed");
  // A display number of its own choosing: servers that search for a free number at the same
  // time can take one another's lock file. A taken number makes Xvfb end at once; the number it
  // writes on the descriptor named says it is ready. -noreset: else it resets whenever its last
  // client leaves, between two cases.
  std::random_device random;
  for (int attempt = 0; attempt < 20 && display_.isEmpty(); ++attempt) {
    const QString number = QString::number(200 + random() % 800);
    xvfb_.setProgram(xvfb);
    xvfb_.setArguments({":" + number, "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen",
                        "0", "1024x768x24", "-dpi", "96"});
    xvfb_.setStandardErrorFile(QProcess::nullDevice());
    xvfb_.start();
    QVERIFY(xvfb_.waitForStarted(kWaitMs));
    for (QDeadlineTimer deadline(kWaitMs);
         !xvfb_.canReadLine() && !deadline.hasExpired() && xvfb_.state() == QProcess::Running;) {
      xvfb_.waitForReadyRead(100);
    }
    if (QString::fromLatin1(xvfb_.readLine()).trimmed() == number) {
      display_ = ":" + number;
    } else {
      xvfb_.kill();
      xvfb_.waitForFinished(kWaitMs);
    }
  }
  QVERIFY2(!display_.isEmpty(), "no Xvfb display could be started");
}

void X11Test::cleanupTestCase() {
  if (xvfb_.state() != QProcess::NotRunning) {
    xvfb_.terminate();
    xvfb_.waitForFinished(kWaitMs);
  }
}

void X11Test::init() {
  dir_ = std::make_unique<test::TempDir>();
  const auto runtime = Folder("runtime");
  ::chmod(runtime.c_str(), 0700);
  environment_ = QProcessEnvironment::systemEnvironment();
  environment_.remove("WAYLAND_DISPLAY");
  environment_.insert("DISPLAY", display_);
  environment_.insert("QT_QPA_PLATFORM", "xcb");
  environment_.insert("XDG_RUNTIME_DIR", Q(runtime));
  // On X11 Qt goes through the system's D-Bus library, which leaves a buffer behind at exit; in
  // the sanitizer build that is not the program's leak.
  const auto suppressions = dir_->path() / "lsan-suppressions.txt";
  test::WriteBytes(suppressions, "leak:libdbus-1.so\n");
  QString lsan = environment_.value("LSAN_OPTIONS");
  environment_.insert("LSAN_OPTIONS",
                      (lsan.isEmpty() ? "" : lsan + ":") + "suppressions=" + Q(suppressions));
  watch_ = std::make_unique<XWatch>(display_);
  QVERIFY2(
      watch_->Connected(),
      qPrintable(
          QStringLiteral("cannot connect to %1: error %2").arg(display_).arg(watch_->Error())));
}

void X11Test::cleanup() {
  for (QProcess* process : processes_) {
    if (process->state() != QProcess::NotRunning) {
      process->kill();
      process->waitForFinished(kWaitMs);
    }
    delete process;
  }
  processes_.clear();
  watch_.reset();
  dir_.reset();
}

void X11Test::StoppedCopyNeverMapsAWindow() {
  QProcess* first = Start("first");
  QVERIFY(WaitForWindow(kCaption) != 0);
  watch_->Sync();
  const std::set<xcb_window_t> before = watch_->Mapped();

  QProcess* second = Start("second");
  QVERIFY(second->waitForFinished(kWaitMs));
  QCOMPARE(second->exitStatus(), QProcess::NormalExit);
  QCOMPARE(second->exitCode(), 0);
  watch_->Sync();
  QCOMPARE(watch_->Mapped(), before);
  QCOMPARE(first->state(), QProcess::Running);
}

void X11Test::ToolkitOptionsChangeNothing_data() {
  // Given to Qt, each would hide, rename, move, resize or mirror the window; hidden, the copy
  // would also hold the single-instance lock and stop the next start.
  QTest::addColumn<QStringList>("options");
  QTest::newRow("platform") << QStringList{"-platform", "offscreen"};
  QTest::newRow("title") << QStringList{"-qwindowtitle", "Renamed"};
  QTest::newRow("geometry") << QStringList{"-qwindowgeometry", "300x200+10+10"};
  QTest::newRow("all") << QStringList{"-reverse",      "-platform", "offscreen",
                                      "-qwindowtitle", "R",         "-qwindowgeometry",
                                      "300x200+10+10", "-display",  ":0"};
}

void X11Test::ToolkitOptionsChangeNothing() {
  QFETCH(QStringList, options);
  Start("options", options);
  const xcb_window_t window = WaitForWindow(kCaption);
  QVERIFY2(window != 0, "no window with the program's own caption");
  const QRect geometry = watch_->Geometry(window);
  QCOMPARE(geometry.size(), QSize(800, 303));
  const QSize screen = watch_->ScreenSize();
  QVERIFY(qAbs(geometry.center().x() - screen.width() / 2) <= 1);
  QVERIFY(qAbs(geometry.center().y() - screen.height() / 2) <= 1);
}

void X11Test::FrameIsCentredUnderAWindowManager() {
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (openbox.isEmpty()) QSKIP("openbox is not installed");
  // A window manager that puts a title bar above the window, so the frame is taller than the
  // window and off-centre unless it is centred as a whole. Its own files stay in the folder.
  QProcess manager;
  QProcessEnvironment manager_environment = environment_;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
    manager_environment.insert(name, Q(Folder("wm")));
  }
  manager.setProcessEnvironment(manager_environment);
  manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  manager.setStandardOutputFile(QProcess::nullDevice());
  manager.start(openbox, {"--sm-disable"});
  QVERIFY(manager.waitForStarted(kWaitMs));
  const auto stop_manager = qScopeGuard([&manager] {
    manager.terminate();
    if (!manager.waitForFinished(kWaitMs)) manager.kill();
  });
  // On a fresh, busy machine a window manager's first start and the program's first map can
  // each take far longer than usual (font caches are built on the way), so the waits here are
  // for the manager to announce itself and for the window to be mapped in its frame, with a
  // bound that only a hang reaches.
  QTRY_VERIFY_WITH_TIMEOUT(watch_->WindowManagerRuns(), kSlowStartMs);

  QProcess* program = Start("framed");
  const QSize screen = watch_->ScreenSize();
  const auto centred = [&] {
    const QRect frame = watch_->Frame(kCaption).second;
    return frame.isValid() && qAbs(frame.center().x() - (screen.width() - 1) / 2) <= 1 &&
           qAbs(frame.center().y() - (screen.height() - 1) / 2) <= 1;
  };
  const auto framed_and_mapped = [&] {
    const xcb_window_t client = watch_->Frame(kCaption).first;
    return client != 0 && watch_->Viewable(client);
  };
  for (QDeadlineTimer deadline(kSlowStartMs);
       !framed_and_mapped() && !deadline.hasExpired() && program->state() != QProcess::NotRunning;)
    QTest::qWait(20);
  // What a failure needs to be understood: are the manager and the program still there, and
  // where is the window (the manager maps it inside its frame, so the root never sees its map).
  const xcb_window_t client = watch_->Frame(kCaption).first;
  const xcb_window_t unframed = watch_->MappedWithTitle(kCaption);
  QVERIFY2(framed_and_mapped(),
           qPrintable(QStringLiteral("no mapped window in a frame; window manager %1, program %2, "
                                     "window %3")
                          .arg(manager.state() == QProcess::Running ? "running" : "ended")
                          .arg(program->state() == QProcess::Running ? "running" : "ended")
                          .arg(client != 0     ? "framed, not mapped"
                               : unframed != 0 ? "mapped without a frame"
                                               : "not there")));
  for (QDeadlineTimer deadline(kWaitMs); !centred() && !deadline.hasExpired();) QTest::qWait(20);
  QTest::qWait(300);  // and it stays there
  const QRect frame = watch_->Frame(kCaption).second;
  QVERIFY2(centred(), qPrintable(QStringLiteral("frame at %1,%2 %3x%4")
                                     .arg(frame.x())
                                     .arg(frame.y())
                                     .arg(frame.width())
                                     .arg(frame.height())));
  QVERIFY2(frame.height() > 303 + 10, "the window manager drew no title bar");
}

void X11Test::CtrlCPutsTheCurrentCellOnTheClipboard() {
  const xcb_window_t window = StartAndTakeKeys(
      "copy", "[ORVA_MELOX]\r\nBuildSystem=Gradle\r\nNdkPath=C:\\ndk \"r25\"\tx\r\n", "Gradle");
  QVERIFY2(window != 0, "Ctrl+C never put the current cell on the clipboard");
  watch_->PressKey(window, kKeyDown);
  watch_->PressKey(window, kKeyC, kControl);
  // A value holding a tab goes inside double quotes, its own quotes doubled.
  QTRY_COMPARE_WITH_TIMEOUT(watch_->ClipboardText(),
                            std::optional<std::string>("\"C:\\ndk \"\"r25\"\"\tx\""), kWaitMs);
}

void X11Test::EnterPressesTheFocusedButton_data() {
  QTest::addColumn<uint32_t>("key");
  QTest::newRow("Return") << kKeyReturn;
  QTest::newRow("keypad Enter") << kKeyKeypadEnter;
}

void X11Test::EnterPressesTheFocusedButton() {
  QFETCH(uint32_t, key);
  const xcb_window_t window =
      StartAndTakeKeys("enter", "[ORVA_MELOX]\r\nBuildSystem=Ant\r\n", "Ant");
  QVERIFY2(window != 0, "the window never took keys");
  QProcess* program = processes_.back();
  // From the grid to "Exit The Program", whose press ends the program after saving.
  for (int i = 0; i < 3; ++i) watch_->PressKey(window, kKeyTab);
  QTest::qWait(200);
  QCOMPARE(program->state(), QProcess::Running);
  watch_->PressKey(window, key);
  QVERIFY(program->waitForFinished(kWaitMs));
  QCOMPARE(program->exitStatus(), QProcess::NormalExit);
  QCOMPARE(program->exitCode(), 0);
  std::ifstream saved(dir_->path() / "enter" / "ORVA_MELOX.ini", std::ios::binary);
  std::string first_lines(31, '\0');
  saved.read(first_lines.data(), 31);
  QCOMPARE(first_lines, std::string("[ORVA_MELOX]\r\nBuildSystem=Ant\r\n"));
}

}  // namespace
}  // namespace orva

QTEST_GUILESS_MAIN(orva::X11Test)
#include "x11_test.moc"
