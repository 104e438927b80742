// TApplication on Win32: creates the main window, shows it centred, runs the message loop, ends
// the program, and is the one place where an error that escapes an event handler is caught and
// shown in the error dialog (OK goes on, Abort ends the program). Every window procedure of the
// program runs its work through Dispatch, so no error unwinds through the system's frames.
#pragma once

#include "platform/windows_api.h"

#include <functional>
#include <memory>
#include <string>

#include "error_dialog.h"
#include "form1_logic.h"

namespace orva {

// What the application needs of its main window beyond the logic.
class TWin32Form {
 public:
  virtual ~TWin32Form() = default;
  virtual HWND Handle() const = 0;
  virtual TCustomForm1& Logic() = 0;
};

class TApplication {
 public:
  // Shows the error dialog and gives the user's answer; tests may put their own here.
  using ErrorDialog =
      std::function<ErrorAnswer(const std::string& caption, const std::string& text)>;

  // Initialises the common controls and loads the icon "MAINICON".
  explicit TApplication(HINSTANCE instance);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  static TApplication* Instance() { return instance_; }

  HINSTANCE ModuleHandle() const { return module_; }
  HICON Icon() const { return icon_; }
  HICON SmallIcon() const { return small_icon_; }
  // The executable's file name without folder and extension: the error dialog's caption.
  const std::string& Title() const { return title_; }

  void SetErrorDialog(ErrorDialog dialog) { error_dialog_ = std::move(dialog); }
  // The error dialog for the error being handled; call it inside a catch block.
  void HandleException();
  // The error dialog for a message.
  void ShowException(const std::string& message);

  // Runs `handler` as an event handler: an error it raises goes to the error dialog here.
  template <class Handler>
  static void Dispatch(Handler&& handler) {
    try {
      handler();
    } catch (...) {
      if (instance_ != nullptr) instance_->HandleException();
    }
  }

  // Creates the main window: its constructor builds the controls and components, then the
  // end-of-loading step (the single-instance check; an error there ends the program without a
  // window), then the creation hooks (an error there is reported and start-up goes on).
  template <class Form>
  Form* CreateForm() {
    std::unique_ptr<Form> form;
    try {
      form = std::make_unique<Form>();
      if (!form->Logic().Loaded()) {
        show_main_form_ = false;
        Terminate();
      }
    } catch (...) {
      form.reset();
      HandleException();
      show_main_form_ = false;
      Terminate();
      return nullptr;
    }
    Form* created = form.get();
    main_form_ = std::move(form);
    Dispatch([created] { created->Logic().AfterConstruction(); });
    return created;
  }

  // Shows the main window centred unless that was turned off, runs the message loop until
  // termination is requested, destroys the window. The exit code is 0.
  int Run();

  bool ShowMainForm() const { return show_main_form_; }
  // Ends the message loop after the current message (or keeps it from running at all).
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

 private:
  // Handles the messages waiting now (stopping at a termination request unless `once`); false
  // once termination is requested.
  bool ProcessMessages(bool once);
  // The program's end: the main window's destruction hook, then the window itself.
  void DestroyMainForm(bool report_errors);
  // Abort in the error dialog: end now, as the program's end would, with exit code 0.
  [[noreturn]] void Halt();
  HWND MainWindow() const { return main_form_ ? main_form_->Handle() : nullptr; }

  static TApplication* instance_;

  HINSTANCE module_;
  HICON icon_ = nullptr;
  HICON small_icon_ = nullptr;
  std::string title_;
  ErrorDialog error_dialog_;
  std::unique_ptr<TWin32Form> main_form_;
  bool show_main_form_ = true;
  bool terminated_ = false;
  bool halting_ = false;
};

}  // namespace orva
