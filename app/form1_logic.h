// Fixed names: TForm1 (Form1, unit Unit1), its components (ValueListEditor1, OpenDialog1, ...),
// its six handlers, FindChildIndex, FindItemIndex, and the toolkit classes they stand for. All
// else as the core: types without a "T", snake_case fields and locals, kConstants, enum class.
//
// The main window's behaviour without any toolkit: the grid's table, the settings store, the
// dialog settings, the single-instance guard, the six event handlers and the close sequence.
// A front end (Qt in qt/, native Win32 in win32/) derives from Form1Logic, creates its widgets,
// and implements the small seam at the bottom: run the dialog, close the window, stop the program.
#pragma once

#include <memory>

#include "close_action.h"
#include "configuration_table.h"
#include "ini_prop_storage.h"
#include "open_dialog_settings.h"
#include "unique_instance.h"

namespace orva {

class Form1Logic {
 public:
  Form1Logic() = default;
  Form1Logic(const Form1Logic&) = delete;
  Form1Logic& operator=(const Form1Logic&) = delete;
  // Runs the destruction hook if nobody did (errors are dropped here: see BeforeDestruction).
  virtual ~Form1Logic();

  // The configuration the grid shows; the handlers change it through its cells.
  ConfigurationTable& Grid() { return grid_; }
  const ConfigurationTable& Grid() const { return grid_; }
  OpenDialogSettings& DialogSettings() { return open_dialog_; }

  // Event handlers.
  void Button1Click();  // read a configuration from a project file
  void Button2Click();  // write the configuration into a demo project
  void Button3Click();  // close the window
  void FormClose(CloseAction& close_action);
  void IniPropStorage1RestoreProperties(TIniPropStorage& sender);
  void IniPropStorage1SaveProperties(TIniPropStorage& sender);

  // The window's life, in the order ApplicationLogic drives it:
  // end of loading: the single-instance check; false when this copy must stop. When it throws,
  // the window's creation has failed and destroying it saves nothing.
  bool Loaded();
  // end of creation: the creation hooks (the store restores the grid).
  void AfterConstruction();
  // the close request (close box or Button3): close event, close hooks, termination. An error
  // stops it with the window still open.
  void CloseRequested();
  // just before the window is destroyed: the destruction hook (may throw the store's errors).
  void BeforeDestruction();

  // The window's non-visual components, created by the front end in the window's order.
  std::unique_ptr<TIniPropStorage> IniPropStorage1;
  std::unique_ptr<TUniqueInstance> UniqueInstance1;

 protected:
  // Creates the store with its handlers attached; the front end calls it in component order.
  void CreateIniPropStorage1();
  void CreateUniqueInstance1();

  // The seam a front end implements.
  // Shows the dialog built from DialogSettings() modally; on confirmation stores the chosen
  // full path in its file_name and returns true.
  virtual bool RunOpenDialog() = 0;
  // Asks the window to close; the toolkit's close request then reaches CloseRequested().
  virtual void CloseWindow() = 0;
  // The main window was freed: end the event loop.
  virtual void TerminateApplication() = 0;

 private:
  // Runs the dialog in its initial folder and puts the working directory back afterwards.
  bool ExecuteOpenDialog();

  ConfigurationTable grid_;
  OpenDialogSettings open_dialog_;
  bool destruction_hook_done_ = false;  // ran, or must not run
};

}  // namespace orva
