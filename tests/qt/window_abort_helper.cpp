// The window program with the error dialog answered "Abort": it reads a file that is not XML
// through Button1, so the error dialog comes up. It records what the dialog showed in
// dialog.txt (title, a line break, text). Whatever runs after the event loop marks "after-run".
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <fstream>

#include "application.h"
#include "unit1.h"

int main(int argc, char** argv) {
  orva::TApplication application(argc, argv);
  application.SetErrorDialog([](const QString& caption, const QString& text) {
    std::ofstream("dialog.txt", std::ios::binary) << caption.toStdString() << "\n"
                                                  << text.toStdString();
    return orva::TApplication::ErrorAnswer::kAbort;
  });
  orva::TForm1* form = application.CreateForm<orva::TForm1>();
  if (form == nullptr) return 3;
  // The dialog works in the program's folder: name the file before it opens.
  const QString broken = QDir::current().absoluteFilePath(QStringLiteral("broken.lpi"));
  form->OpenDialog1->SetChooser(
      [broken](QFileDialog&) -> std::optional<QString> { return broken; });
  QTimer::singleShot(0, form->Button1, &QPushButton::click);
  const int code = application.Run();
  std::ofstream("after-run") << code;
  return code;
}
