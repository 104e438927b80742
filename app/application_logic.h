// The program's life without any toolkit: the order of start-up (the window's construction, its
// end of loading with the single-instance check, its creation hooks), the run (show unless
// stopped, the loop, or one round for a stopped copy), the window's destruction, and the error
// policy (the error dialog; Abort ends the program at once). Each front end's TApplication
// derives from it and only shows the window, runs its loop, deletes the window and ends the
// process.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "error_dialog_text.h"
#include "form1_logic.h"

namespace orva {

// Whether the window has a place to appear before any toolkit is started: an X display, a
// Wayland display, or a platform the toolkit was told to use (such as offscreen). Each argument
// is that environment variable's value (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM), or null when
// it is not set; an empty value counts as not set, as the toolkit reads it.
bool HasGraphicalSession(const char* display, const char* wayland_display, const char* platform);

// What the program prints on stderr, and then ends with exit code 1, when it has no graphical
// session; `invoked_as` is how it was started (argv[0]), so the Xvfb command can be copied.
std::string NoGraphicalSessionMessage(const std::string& invoked_as);

// The same when a display was named but the toolkit could not start on it (unreachable, or no
// platform that works here); `reason` is the toolkit's own, or empty when it gave none.
std::string DisplayUnreachableMessage(const std::string& invoked_as, const std::string& reason);

class ApplicationLogic {
 public:
  using ErrorAnswer = orva::ErrorAnswer;

  ApplicationLogic();
  ApplicationLogic(const ApplicationLogic&) = delete;
  ApplicationLogic& operator=(const ApplicationLogic&) = delete;
  virtual ~ApplicationLogic() = default;

  // The executable's file name without folder and extension: the error dialog's caption.
  const std::string& Title() const { return title_; }

  // The error dialog for the error being handled; call it inside a catch block.
  void HandleException();
  // The error dialog for a message.
  void ShowException(const std::string& message);

  // Shows the main window centred unless that was turned off, runs the event loop until
  // termination is requested, destroys the window. The exit code is 0.
  int Run();

  // Whether Run shows the main window; the single-instance check turns this off.
  bool ShowMainForm() const { return show_main_form_; }
  void SetShowMainForm(bool show) { show_main_form_ = show; }
  // Ends the event loop after the current event (or keeps it from running at all).
  void Terminate();
  bool Terminated() const { return terminated_; }

 protected:
  // Creates the main window: its constructor builds the window, then the end-of-loading step
  // (the single-instance check; an error there ends the program without a window), then the
  // creation hooks (an error there is reported and start-up goes on). `adopt` takes the window
  // over before the hooks run, so that their error dialog already has it as owner.
  template <class Form, class Adopt>
  Form* CreateMainForm(Adopt adopt) {
    std::unique_ptr<Form> form;
    try {
      form = std::make_unique<Form>();
      if (!form->Loaded()) Stop();
    } catch (...) {
      form.reset();
      HandleException();
      Stop();
      return nullptr;
    }
    Form* created = form.get();
    adopt(std::move(form));
    FormCreated(*created);
    return created;
  }

  // The seam a front end implements.
  // The main window's logic, while the window exists.
  virtual Form1Logic* MainForm() const = 0;
  // Shows the error dialog and gives the user's answer.
  virtual ErrorAnswer AskErrorDialog(const std::string& caption, const std::string& text) = 0;
  // Shows the main window centred on its screen.
  virtual void ShowMainFormCentred() = 0;
  // Runs the loop until termination is requested.
  virtual void RunLoop() = 0;
  // Handles what is pending once (a stopped copy, before it ends).
  virtual void ProcessPendingOnce() = 0;
  // Deletes the main window, if it still exists.
  virtual void DeleteMainForm() = 0;
  // Tells the loop that termination was requested.
  virtual void OnTerminate() {}
  // Ends the process now with exit code 0, without unwinding.
  [[noreturn]] virtual void EndProcess() = 0;

 private:
  // A stopped copy, or a window that could not be created: nothing is shown, the loop ends.
  void Stop();
  void FormCreated(Form1Logic& form);
  // The program's end: the main window's destruction hook, then the window itself.
  void DestroyMainForm();
  // Abort in the error dialog: end now, as the program's end would, with exit code 0.
  void Halt();

  std::string title_;
  bool show_main_form_ = true;
  bool terminated_ = false;
  bool halting_ = false;
};

}  // namespace orva
