// Start-up and the program's end in process: the window created by the application object is
// shown centred when the loop runs, and closing it ends the loop, destroys the window and gives
// exit code 0. Its own process, since an application runs its loop once.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "application.h"
#include "test_support.h"
#include "unit1.h"
#include "window_test_main.h"
#include "window_test_support.h"

namespace orva {
namespace {

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void RunShowsTheWindowCentredAndClosingEndsTheProgram();
};

void StartupTest::RunShowsTheWindowCentredAndClosingEndsTheProgram() {
  test::TempDir dir;
  test::WorkingDirectory in_dir(dir.path());
  auto* application = TApplication::Instance();
  QPointer<TForm1> form = application->CreateForm<TForm1>();
  QVERIFY(form != nullptr);
  QVERIFY(!form->isVisible());  // shown by the loop, not by creation
  // Every write of the store replaces the file by a rename (the first makes it, whole, in one
  // step): seven per Save, two Saves per close. (The renames' sources are watched too, else the
  // kernel merges identical events into one.)
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  QVERIFY(watch >= 0);
  QVERIFY(inotify_add_watch(watch, dir.path().c_str(), IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE) >=
          0);

  bool seen = false;
  QRect frame, screen;
  QTimer::singleShot(0, [&] {
    seen = form->isVisible();
    frame = form->frameGeometry();
    screen = form->screen()->availableGeometry();
    QTest::mouseClick(form->Button3, Qt::LeftButton);
  });
  const int exit_code = application->Run();

  QCOMPARE(exit_code, 0);
  QVERIFY(seen);
  QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 1);
  QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 1);
  QVERIFY(form.isNull());  // the program's end destroyed the window
  QCOMPARE(test::CountReplacements(watch, "ORVA_MELOX.ini"), 14);
  ::close(watch);
  QCOMPARE(test::ReadBytes(dir.path() / "ORVA_MELOX.ini"), test::SettingsBytes({}));
}

}  // namespace
}  // namespace orva

int main(int argc, char** argv) { return orva::test::RunWindowTest<orva::StartupTest>(argc, argv); }

#include "startup_test.moc"
