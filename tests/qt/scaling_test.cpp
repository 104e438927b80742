// The window on a screen of twice the design density: Qt scales the whole 96-DPI layout, so
// the window covers 1600 x 606 device pixels and keeps its design rectangles in its own units.
#include <sys/stat.h>

#include <QPixmap>
#include <QTest>

#include "application.h"
#include "test_support.h"
#include "unit1.h"
#include "window_test_main.h"
#include "window_test_support.h"

namespace orva {
namespace {

class ScalingTest : public QObject {
  Q_OBJECT

 private slots:
  void WindowIsScaledAsAWhole();
};

void ScalingTest::WindowIsScaledAsAWhole() {
  test::TempDir dir;
  test::WorkingDirectory in_dir(dir.path());
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.devicePixelRatioF(), 2.0);
  const QPixmap picture = form.grab();
  QCOMPARE(picture.size(), QSize(1600, 606));
  QCOMPARE(form.size(), QSize(800, 303));
  QCOMPARE(form.ValueListEditor1->geometry(), QRect(2, 2, 796, 196));
  QCOMPARE(form.Button3->geometry(), QRect(2, 254, 796, 25));
  QCOMPARE(form.StatusBar1->geometry(), QRect(0, 281, 800, 22));
  QCOMPARE(form.ValueListEditor1->columnWidth(0), 100);
}

}  // namespace
}  // namespace orva

int main(int argc, char** argv) {
  qputenv("QT_SCALE_FACTOR", "2");
  return orva::test::RunWindowTest<orva::ScalingTest>(argc, argv);
}

#include "scaling_test.moc"
