// Unit1: the main window TForm1 (object Form1) in Win32.
//
// How the window maps onto the core: TForm1 is a Form1Logic (form1_logic.h), which owns the
// configuration table the grid shows, the settings store IniPropStorage1, the dialog settings
// and the single-instance guard UniqueInstance1, and implements the six handlers and the close
// sequence. TForm1 only adds the controls (ValueListEditor1 over the table, Button1 to Button3,
// StatusBar1), laid out at 96 DPI and scaled by the window's density, the system's open-file
// dialog (OpenDialog1), and the seam in Win32 terms: a button's BN_CLICKED runs its handler,
// WM_CLOSE runs the close sequence, and termination ends TApplication's message loop.
#pragma once

#include "platform/windows_api.h"

#include <memory>

#include "application.h"
#include "form1_logic.h"
#include "open_dialog.h"
#include "value_list_editor.h"

namespace orva {

class TForm1 : public Form1Logic, public Win32Form {
 public:
  // The window's design, in pixels at 96 DPI.
  static constexpr int kClientWidth = 800;
  static constexpr int kClientHeight = 303;

  // Creates the window (not shown) with its controls and components in the form's order.
  TForm1();
  ~TForm1() override;

  HWND Handle() const override { return window_; }
  Form1Logic& Logic() override { return *this; }

  // The window's components, in the order they are declared (the store and the guard come
  // from Form1Logic).
  HWND Button1 = nullptr;
  HWND Button2 = nullptr;
  HWND Button3 = nullptr;
  // IniPropStorage1: Form1Logic
  std::unique_ptr<TOpenDialog> OpenDialog1;
  HWND StatusBar1 = nullptr;
  // UniqueInstance1: Form1Logic
  std::unique_ptr<TValueListEditor> ValueListEditor1;

 protected:
  bool RunOpenDialog() override;
  void CloseWindow() override;
  void TerminateApplication() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param);
  LRESULT HandleMessage(UINT message, WPARAM w_param, LPARAM l_param);

  HWND CreateButton(const wchar_t* text, int control_id);
  void CreateStatusBar1();
  // Sizes the window for its client area at the current density, keeping its top-left corner.
  void ApplyDesignSize();
  // Fonts for the current density.
  void ApplyFont();
  // Places every control for the current client width.
  void LayOut();
  SIZE DesignWindowSize() const;

  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  UINT dpi_ = 96;
  // The control that had the focus when the window was last deactivated.
  HWND focused_control_ = nullptr;
};

}  // namespace orva
