// Unit1: the main window TForm1 (object Form1) in Qt.
//
// How the window maps onto the core: TForm1 is a QWidget and a Form1Logic (form1_logic.h).
// Everything the window does lives in Form1Logic, which owns the configuration table the grid
// shows, the settings store IniPropStorage1, the dialog settings and the single-instance guard
// UniqueInstance1, and implements the six handlers and the close sequence against a small seam.
// TForm1 only adds the widgets of unit1.ui (ValueListEditor1 over the table, Button1 to Button3,
// StatusBar1), the Qt face of the dialog (OpenDialog1), and the seam in Qt terms: the dialog runs
// as a QFileDialog, closing is QWidget::close() whose close event runs the close sequence, and
// termination ends TApplication's event loop. The Win32 front end (../win32/) drives the same core.
#pragma once

#include <QWidget>
#include <memory>

#include "form1_logic.h"
#include "open_dialog.h"
#include "ui_unit1.h"

namespace orva {

class TForm1 : public QWidget, public Form1Logic, private Ui::TForm1 {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The window's components, in the order they are declared (the visible ones come from the
  // form description as inherited fields; the store and the guard from Form1Logic).
  using Ui::TForm1::Button1;
  using Ui::TForm1::Button2;
  using Ui::TForm1::Button3;
  // IniPropStorage1: Form1Logic
  std::unique_ptr<TOpenDialog> OpenDialog1;
  using Ui::TForm1::StatusBar1;
  // UniqueInstance1: Form1Logic
  using Ui::TForm1::ValueListEditor1;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Enter on a focused button presses it.
  bool eventFilter(QObject* watched, QEvent* event) override;

  bool RunOpenDialog() override;
  void CloseWindow() override;
  void TerminateApplication() override;
};

}  // namespace orva
