/*
 * Builds the messages for a start without a display and drives the program from start-up to exit.
 * Errors from the window's hooks pass through HandleException and ShowException to the error
 * dialog, where Abort leads to Halt. Run reads show_main_form_ and terminated_ to choose between
 * showing the window, looping and a single round; halting_ keeps further dialogs from opening.
 */
#include "application_logic.h"

#include "platform/process_names.h"

namespace orva {

bool HasGraphicalSession(const char* display, const char* wayland_display, const char* platform) {
  auto given = [](const char* value) { return value != nullptr && *value != '\0'; };
  return given(display) || given(wayland_display) || given(platform);
}

namespace {

std::string InvokedAs(const std::string& invoked_as) {
  return invoked_as.empty() ? "orva-demo-config" : invoked_as;
}

std::string HowToStart(const std::string& program) {
  return "Start it from a desktop session, or without one under a virtual X server (Xvfb):\n"
         "  xvfb-run -a " +
         program + "\n";
}

}  // namespace

std::string NoGraphicalSessionMessage(const std::string& invoked_as) {
  const std::string program = InvokedAs(invoked_as);
  return ApplicationTitle(program) +
         ": no display: the window needs a graphical session, and neither DISPLAY nor "
         "WAYLAND_DISPLAY is set.\n" +
         HowToStart(program);
}

std::string DisplayUnreachableMessage(const std::string& invoked_as, const std::string& reason) {
  const std::string program = InvokedAs(invoked_as);
  return ApplicationTitle(program) + ": no display: the window could not start on the display (" +
         (reason.empty() ? std::string("no platform plugin could be initialized") : reason) +
         ").\n" + HowToStart(program);
}

ApplicationLogic::ApplicationLogic() : title_(ApplicationTitle(platform::ExecutableFileName())) {}

void ApplicationLogic::HandleException() { ShowException(CurrentExceptionMessage()); }

void ApplicationLogic::ShowException(const std::string& message) {
  if (halting_) return;
  if (AskErrorDialog(title_, ErrorDialogText(message)) == ErrorAnswer::kAbort) Halt();
}

void ApplicationLogic::Terminate() {
  // Set before OnTerminate, so that a request made before Run still keeps the loop from starting.
  terminated_ = true;
  OnTerminate();
}

void ApplicationLogic::Stop() {
  show_main_form_ = false;
  Terminate();
}

void ApplicationLogic::FormCreated(Form1Logic& form) {
  try {
    form.AfterConstruction();
  } catch (...) {
    HandleException();
  }
}

int ApplicationLogic::Run() {
  if (MainForm() != nullptr && show_main_form_ && !terminated_) ShowMainFormCentred();
  if (terminated_) {
    // A stopped copy still handles what is pending once, then ends.
    ProcessPendingOnce();
  } else {
    RunLoop();
  }
  DestroyMainForm();
  return 0;
}

// The hook runs while the window still exists; an error from it is reported, and after OK the
// window is deleted all the same.
void ApplicationLogic::DestroyMainForm() {
  if (Form1Logic* form = MainForm()) {
    try {
      form->BeforeDestruction();
    } catch (...) {
      HandleException();
    }
  }
  DeleteMainForm();
}

void ApplicationLogic::Halt() {
  // Set before the hook runs, so that ShowException returns at once instead of opening another
  // dialog during the shutdown.
  halting_ = true;
  if (Form1Logic* form = MainForm()) {
    try {
      form->BeforeDestruction();
    } catch (...) {
      // The user chose Abort: no further error is reported, the program just ends.
    }
  }
  // Ends the process without unwinding, so the window's destructor never runs; its destruction
  // hook was therefore called directly above.
  EndProcess();
}

}  // namespace orva
