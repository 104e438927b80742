// The built program started where there is no display: it says so on stderr and ends with exit
// code 1 before the toolkit starts, and leaves everything as it was (no settings file, no lock).
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace orva {
namespace {

// The folder test comes first because is_empty throws for a missing path; this way a folder that
// has vanished gives a plain false.
bool IsEmptyFolder(const std::filesystem::path& folder) {
  return std::filesystem::is_directory(folder) && std::filesystem::is_empty(folder);
}

// Qt Test runs each private slot as a test, and a slot with the same name plus _data supplies its
// rows. Both tests start the built program in a temporary folder with a controlled environment,
// then check how it ended, what it wrote and what it left on disk.
class NoDisplayTest : public QObject {
  Q_OBJECT

 private slots:
  void SaysSoAndEndsWithoutTouchingAnything_data();
  void SaysSoAndEndsWithoutTouchingAnything();
  void UnreachableDisplaySaysSoToo_data();
  void UnreachableDisplaySaysSoToo();
};

// Unset and empty are distinct states of an environment variable, and the program has to treat
// both as no display.
void NoDisplayTest::SaysSoAndEndsWithoutTouchingAnything_data() {
  QTest::addColumn<bool>("set_but_empty");
  QTest::newRow("DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM not set") << false;
  QTest::newRow("all three set but empty") << true;
}

void NoDisplayTest::SaysSoAndEndsWithoutTouchingAnything() {
  QFETCH(bool, set_but_empty);
  test::TempDir dir;
  const auto folder = dir.path() / "started-here";
  const auto runtime = dir.path() / "runtime";
  const auto home = dir.path() / "home";
  for (const auto& made : {folder, runtime, home}) std::filesystem::create_directory(made);
  // The XDG base directory specification asks for a runtime folder that only its owner can access.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  // A settings file it would restore from and save back, if it ran.
  const std::string settings = "[ORVA_MELOX]\nBuildSystem=Ant\n";
  test::WriteBytes(folder / "ORVA_MELOX.ini", settings);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    // Removing first clears whatever the session running the test has set; the second row then
    // puts the name back with an empty value.
    environment.remove(name);
    if (set_but_empty) environment.insert(name, QString());
  }
  // Runtime and home folders lie inside the temporary folder, so whatever the program leaves in
  // them shows up in the checks at the end.
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
  environment.insert("HOME", QString::fromStdString(home.string()));
  // Without this variable the cache location defaults to .cache below HOME, which is one of the
  // folders checked.
  environment.remove("XDG_CACHE_HOME");

  QProcess program;
  program.setProgram(QStringLiteral(ORVA_APP_EXECUTABLE));
  program.setWorkingDirectory(QString::fromStdString(folder.string()));
  program.setProcessEnvironment(environment);
  program.start();
  // The limit is 20 seconds. A program that opened its window and waited for the user would fail
  // here instead of hanging the test.
  QVERIFY(program.waitForFinished(20000));
  // The exit code means something only after a normal exit, so the status is checked before it.
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 1);
  QCOMPARE(program.readAllStandardOutput(), QByteArray());
  const std::string invoked_as = ORVA_APP_EXECUTABLE;
  // The whole text is compared, so one extra line on stderr, such as a toolkit warning, fails the
  // test. The suggested command repeats the path the program was started with.
  QCOMPARE(program.readAllStandardError().toStdString(),
           "orva-demo-config: no display: the window needs a graphical session, and neither "
           "DISPLAY nor WAYLAND_DISPLAY is set.\n"
           "Start it from a desktop session, or without one under a virtual X server (Xvfb):\n"
           "  xvfb-run -a " +
               invoked_as + "\n");

  QCOMPARE(test::ReadBytes(folder / "ORVA_MELOX.ini"), settings);
  // The one entry is the settings file itself; a lock or temporary file left beside it would make
  // the count 2.
  QCOMPARE(std::distance(std::filesystem::directory_iterator(folder),
                         std::filesystem::directory_iterator()),
           1);
  QVERIFY(IsEmptyFolder(runtime));
  QVERIFY(IsEmptyFolder(home));
}

// A display that is named but cannot be reached gets the same plain words, not the toolkit's
// abort with its hint to reinstall.
void NoDisplayTest::UnreachableDisplaySaysSoToo_data() {
  QTest::addColumn<QString>("display");
  QTest::addColumn<QString>("platform");
  // An empty column leaves its variable unset: this row sets only DISPLAY, the next only
  // QT_QPA_PLATFORM. This one relies on no X server running as number 4093.
  QTest::newRow("DISPLAY names no X server") << QStringLiteral(":4093") << QString();
  QTest::newRow("QT_QPA_PLATFORM=xcb without DISPLAY") << QString() << QStringLiteral("xcb");
}

void NoDisplayTest::UnreachableDisplaySaysSoToo() {
  QFETCH(QString, display);
  QFETCH(QString, platform);
  test::TempDir dir;
  const auto folder = dir.path() / "started-here";
  const auto home = dir.path() / "home";
  for (const auto& made : {folder, home}) std::filesystem::create_directory(made);
  const std::string settings = "[ORVA_MELOX]\nBuildSystem=Ant\n";
  test::WriteBytes(folder / "ORVA_MELOX.ini", settings);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // XDG_RUNTIME_DIR goes as well, since Wayland clients look for their socket there; the tester's
  // own session must not supply a working display.
  for (const char* name :
       {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
    environment.remove(name);
  }
  if (!display.isEmpty()) environment.insert("DISPLAY", display);
  if (!platform.isEmpty()) environment.insert("QT_QPA_PLATFORM", platform);
  environment.insert("HOME", QString::fromStdString(home.string()));

  QProcess program;
  program.setProgram(QStringLiteral(ORVA_APP_EXECUTABLE));
  program.setWorkingDirectory(QString::fromStdString(folder.string()));
  program.setProcessEnvironment(environment);
  program.start();
  QVERIFY(program.waitForFinished(20000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 1);
  const std::string err = program.readAllStandardError().toStdString();
  const std::string invoked_as = ORVA_APP_EXECUTABLE;
  // The text inside the parentheses is left open, so only the words before and after it are
  // checked. Searching with find also allows other output ahead of the message.
  QVERIFY2(err.find("orva-demo-config: no display: the window could not start on the display (") !=
               std::string::npos,
           err.c_str());
  // Matching at the very end means nothing may follow the advice, which again closes with the path
  // used to start the program.
  QVERIFY2(err.ends_with(").\nStart it from a desktop session, or without one under a virtual X "
                         "server (Xvfb):\n  xvfb-run -a " +
                         invoked_as + "\n"),
           err.c_str());
  // This word comes from Qt's own fatal message about a platform plugin that will not load.
  QVERIFY2(err.find("Reinstalling") == std::string::npos, err.c_str());
  QCOMPARE(test::ReadBytes(folder / "ORVA_MELOX.ini"), settings);
  QVERIFY(IsEmptyFolder(home));
}

}  // namespace
}  // namespace orva

// The guiless main creates no GUI application in the test process, so the test itself runs on a
// machine without a display.
QTEST_GUILESS_MAIN(orva::NoDisplayTest)
#include "no_display_test.moc"
