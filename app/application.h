// TApplication: the program's application object. It creates the main window, shows it centred,
// runs the event loop, ends the program, and is the one place where an error that escapes an
// event handler is caught and shown in the error dialog (OK goes on, Abort ends the program).
#pragma once

#include <QApplication>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "form1_logic.h"

namespace orva {

class TApplication : public QApplication {
  Q_OBJECT

 public:
  enum class ErrorAnswer { kOk, kAbort };
  // Shows the error dialog and gives the user's answer; tests put their own answer here.
  using ErrorDialog = std::function<ErrorAnswer(const QString& caption, const QString& text)>;

  TApplication(int& argc, char** argv);
  ~TApplication() override;

  static TApplication* Instance() {
    return qobject_cast<TApplication*>(QCoreApplication::instance());
  }

  // The executable's file name without folder and extension: the error dialog's caption.
  QString Title() const { return title_; }

  void SetErrorDialog(ErrorDialog dialog) { error_dialog_ = std::move(dialog); }
  // The standard error dialog: an error message box with OK (default, also on Escape) and Abort.
  static ErrorAnswer ShowErrorMessageBox(const QString& caption, const QString& text);
  // The error dialog for the error being handled; call it inside a catch block.
  void HandleException();
  // The error dialog for a message.
  void ShowException(const std::string& message);

  // Runs `handler` as an event handler: an error it raises goes to the error dialog here, before
  // it could unwind through toolkit code.
  template <class Handler>
  static void Dispatch(Handler&& handler) {
    try {
      handler();
    } catch (...) {
      TApplication* application = Instance();
      if (application == nullptr) throw;
      application->HandleException();
    }
  }

  // Creates the main window: its constructor loads the description, then the end-of-loading
  // step (the single-instance check; an error there ends the program without a window), then
  // the creation hooks (an error there is reported and start-up goes on).
  template <class Form>
  Form* CreateForm() {
    Form* form = nullptr;
    try {
      form = new Form();
      if (!form->Loaded()) {
        show_main_form_ = false;
        Terminate();
      }
    } catch (...) {
      delete form;
      HandleException();
      show_main_form_ = false;
      Terminate();
      return nullptr;
    }
    main_widget_ = form;
    Dispatch([form] { form->AfterConstruction(); });
    return form;
  }

  // Shows the main window centred unless that was turned off, runs the event loop until
  // termination is requested, destroys the window. The exit code is 0.
  int Run();

  // Whether Run shows the main window; the single-instance check turns this off.
  bool ShowMainForm() const { return show_main_form_; }
  void SetShowMainForm(bool show) { show_main_form_ = show; }
  // Ends the event loop after the current event (or keeps it from running at all).
  void Terminate();
  bool Terminated() const { return terminated_; }

  bool notify(QObject* receiver, QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void TerminationRequested();

 private:
  // The main window's logic, while the window exists.
  TCustomForm1* MainForm() const { return dynamic_cast<TCustomForm1*>(main_widget_.data()); }

  // How far the main window's frame reaches beyond its client area on each side.
  QMargins FrameMargins() const;
  // Moves the main window so that its frame, as far as it is known, is centred on its screen;
  // `shown` once the window is on the screen.
  void CentreMainForm(bool shown);

  // The program's end: the main window's destruction hook, then the window itself.
  void DestroyMainForm(bool report_errors);
  // Abort in the error dialog: end now, as the program's end would, with exit code 0.
  [[noreturn]] void Halt();

  QString title_;
  ErrorDialog error_dialog_;
  QPointer<QWidget> main_widget_;
  QMargins centred_margins_;
  bool show_main_form_ = true;
  bool terminated_ = false;
  bool halting_ = false;
};

}  // namespace orva
