// The program's entry on Windows: the application object, the main window, the message loop.
#include "application.h"
#include "unit1.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  orva::TApplication application(instance);
  application.CreateForm<orva::TForm1>();
  return application.Run();
}
