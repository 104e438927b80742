// TApplication: the program's application object in Qt. The order of start-up, run and end and
// the error policy are ApplicationLogic's; this adds the Qt side: the error message box, showing
// the main window centred, the event loop, and catching an error that escapes an event handler.
#pragma once

#include <QApplication>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "application_logic.h"

namespace orva {

class TApplication : public QApplication, public ApplicationLogic {
  Q_OBJECT

 public:
  // Shows the error dialog and gives the user's answer; tests put their own answer here.
  using ErrorDialog = std::function<ErrorAnswer(const QString& caption, const QString& text)>;

  TApplication(int& argc, char** argv);
  ~TApplication() override;

  static TApplication* Instance() {
    return qobject_cast<TApplication*>(QCoreApplication::instance());
  }

  void SetErrorDialog(ErrorDialog dialog) { error_dialog_ = std::move(dialog); }
  // The standard error dialog: an error message box with OK (default, also on Escape) and Abort.
  static ErrorAnswer ShowErrorMessageBox(const QString& caption, const QString& text);

  // Runs `handler` as an event handler: an error it raises goes to the error dialog here, before
  // it could unwind through toolkit code. Without an application object there is no dialog, and
  // the error goes on to the caller.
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

  // Creates the main window in the order of ApplicationLogic; the caller may take the window
  // over (the application then no longer deletes it once it is gone).
  template <class Form>
  Form* CreateForm() {
    return CreateMainForm<Form>(
        [this](std::unique_ptr<Form> form) { main_widget_ = form.release(); });
  }

  bool notify(QObject* receiver, QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void TerminationRequested();

 protected:
  Form1Logic* MainForm() const override { return dynamic_cast<Form1Logic*>(main_widget_.data()); }
  ErrorAnswer AskErrorDialog(const std::string& caption, const std::string& text) override;
  void ShowMainFormCentred() override;
  void RunLoop() override;
  void ProcessPendingOnce() override;
  void DeleteMainForm() override;
  void OnTerminate() override;
  [[noreturn]] void EndProcess() override;

 private:
  // How far the main window's frame reaches beyond its client area on each side.
  QMargins FrameMargins() const;
  // Moves the main window so that its frame, as far as it is known, is centred on its screen;
  // `shown` once the window is on the screen.
  void CentreMainForm(bool shown);

  ErrorDialog error_dialog_;
  QPointer<QWidget> main_widget_;
  QMargins centred_margins_;
};

}  // namespace orva
