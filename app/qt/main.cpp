// The program's entry: the application object, the main window, the event loop.
#include <QGuiApplication>
#include <QIcon>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "application.h"
#include "unit1.h"

namespace {

// While the application object starts, a display that is named but cannot be reached makes Qt
// end the process with a hint to reinstall: say plainly what is wrong instead, exit code 1.
std::string g_invoked_as;
std::string g_platform_reason;
QtMessageHandler g_previous_handler = nullptr;

void StartingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fputs(orva::DisplayUnreachableMessage(g_invoked_as, g_platform_reason).c_str(), stderr);
    std::_Exit(1);
  }
  // The platform's own words ("could not connect to display :5") become the reason.
  if (context.category != nullptr && std::string_view(context.category).starts_with("qt.qpa")) {
    g_platform_reason = text.toStdString();
  }
  if (g_previous_handler != nullptr) {
    g_previous_handler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
}

// "MAINICON": the program's icon at every size it comes in.
QIcon MainIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 72, 96, 128}) {
    icon.addFile(QStringLiteral(":/icons/mainicon-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display Qt would abort with a hint to reinstall; say what is missing instead,
  // before anything is started or written.
  if (!orva::HasGraphicalSession(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                 std::getenv("QT_QPA_PLATFORM"))) {
    std::fputs(orva::NoGraphicalSessionMessage(argc > 0 ? argv[0] : "").c_str(), stderr);
    return 1;
  }
  // The form is laid out at 96 DPI; Qt scales it by the screen's density (exact factors).
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  // The program has no options, and Qt's own (-platform, -reverse, -qwindowtitle, ...) would
  // change the window or hide it while it holds the single-instance lock: Qt sees only the name.
  int toolkit_argc = argc > 0 ? 1 : 0;
  char* toolkit_argv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  g_invoked_as = argc > 0 ? argv[0] : "";
  g_previous_handler = qInstallMessageHandler(StartingHandler);
  orva::TApplication application(toolkit_argc, toolkit_argv);
  qInstallMessageHandler(g_previous_handler);
  application.setWindowIcon(MainIcon());
  application.CreateForm<orva::TForm1>();
  return application.Run();
}
