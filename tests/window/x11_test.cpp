// The built program on a real X server (a private Xvfb), watched from outside over its own X
// connection: the offscreen platform cannot tell whether a window was ever shown. A stopped
// copy maps no window at all, and Qt's own command-line options change nothing. Skipped where
// Xvfb is not installed.
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <set>
#include <string>

#include "test_support.h"

namespace orva {
namespace {

constexpr int kWaitMs = 20000;
const char kCaption[] = "ORVA Demo Project Configuration Conversion Tool";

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

  QSize ScreenSize() const {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    return QSize(screen->width_in_pixels, screen->height_in_pixels);
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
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

 private:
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
  // Xvfb picks a free display itself and writes its number on the descriptor named.
  xvfb_.setProgram(xvfb);
  xvfb_.setArguments(
      {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24", "-dpi", "96"});
  xvfb_.setStandardErrorFile(QProcess::nullDevice());
  xvfb_.start();
  QVERIFY(xvfb_.waitForStarted(kWaitMs));
  for (QDeadlineTimer deadline(kWaitMs); !xvfb_.canReadLine() && !deadline.hasExpired();) {
    xvfb_.waitForReadyRead(100);
  }
  const QString number = QString::fromLatin1(xvfb_.readLine()).trimmed();
  QVERIFY2(!number.isEmpty(), "Xvfb named no display");
  display_ = ":" + number;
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
  watch_ = std::make_unique<XWatch>(display_);
  QVERIFY(watch_->Connected());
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

}  // namespace
}  // namespace orva

QTEST_GUILESS_MAIN(orva::X11Test)
#include "x11_test.moc"
