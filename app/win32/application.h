// TApplication on Win32: the program's application object. The order of start-up, run and end
// and the error policy are ApplicationLogic's; this adds the Win32 side: the common controls and
// the icon, the error dialog, showing the main window centred and the message loop. Every window
// procedure of the program runs its work through Dispatch, so no error unwinds through the
// system's frames.
#pragma once

#include "platform/windows_api.h"

#include <functional>
#include <memory>
#include <string>

#include "application_logic.h"
#include "error_dialog.h"

namespace orva {

// What the application needs of its main window beyond the logic.
class Win32Form {
 public:
  virtual ~Win32Form() = default;
  virtual HWND Handle() const = 0;
  virtual Form1Logic& Logic() = 0;
};

class TApplication : public ApplicationLogic {
 public:
  // Shows the error dialog and gives the user's answer; tests may put their own here.
  using ErrorDialog =
      std::function<ErrorAnswer(const std::string& caption, const std::string& text)>;

  // Initialises the common controls and loads the icon "MAINICON".
  explicit TApplication(HINSTANCE instance);
  ~TApplication() override;

  static TApplication* Instance() { return instance_; }

  HINSTANCE ModuleHandle() const { return module_; }
  HICON Icon() const { return icon_; }
  HICON SmallIcon() const { return small_icon_; }

  void SetErrorDialog(ErrorDialog dialog) { error_dialog_ = std::move(dialog); }

  // Runs `handler` as an event handler: an error it raises goes to the error dialog here.
  // Unlike Qt's, it never lets an error go on: its callers are window procedures, and an error
  // must not unwind through the system's frames.
  template <class Handler>
  static void Dispatch(Handler&& handler) {
    try {
      handler();
    } catch (...) {
      // Without an application object there is no dialog to show it in.
      if (instance_ != nullptr) instance_->HandleException();
    }
  }

  // Creates the main window in the order of ApplicationLogic; the application owns it.
  template <class Form>
  Form* CreateForm() {
    return CreateMainForm<Form>(
        [this](std::unique_ptr<Form> form) { main_form_ = std::move(form); });
  }

 protected:
  Form1Logic* MainForm() const override { return main_form_ ? &main_form_->Logic() : nullptr; }
  ErrorAnswer AskErrorDialog(const std::string& caption, const std::string& text) override;
  void ShowMainFormCentred() override;
  void RunLoop() override;
  void ProcessPendingOnce() override;
  void DeleteMainForm() override { main_form_.reset(); }
  [[noreturn]] void EndProcess() override;

 private:
  // Handles the messages waiting now (stopping at a termination request unless `once`); false
  // once termination is requested.
  bool ProcessMessages(bool once);
  HWND MainWindow() const { return main_form_ ? main_form_->Handle() : nullptr; }

  static TApplication* instance_;

  HINSTANCE module_;
  HICON icon_ = nullptr;
  HICON small_icon_ = nullptr;
  ErrorDialog error_dialog_;
  std::unique_ptr<Win32Form> main_form_;
};

}  // namespace orva
