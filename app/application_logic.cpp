/*
 * Carries the window's life and the error policy through the front end's virtual calls. Caught
 * errors go from HandleException to ShowException, where Abort leads to Halt and EndProcess, which
 * does not return. No code here clears terminated_, so a stop during start-up still holds in Run.
 */
#include "application_logic.h"

#include "platform/file_system.h"

namespace orva {

ApplicationLogic::ApplicationLogic() : title_(ApplicationTitle(platform::ExecutableFileName())) {}

void ApplicationLogic::HandleException() { ShowException(CurrentExceptionMessage()); }

void ApplicationLogic::ShowException(const std::string& message) {
  // While Halt runs the destruction hook, an error reported from there must not open another
  // dialog.
  if (halting_) return;
  if (AskErrorDialog(title_, ErrorDialogText(message)) == ErrorAnswer::kAbort) Halt();
}

void ApplicationLogic::Terminate() {
  // Set before OnTerminate, so that Run skips the loop even if it has not started yet.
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
  halting_ = true;
  if (Form1Logic* form = MainForm()) {
    try {
      form->BeforeDestruction();
    } catch (...) {
      // The user chose Abort: no further error is reported, the program just ends.
    }
  }
  EndProcess();
}

}  // namespace orva
