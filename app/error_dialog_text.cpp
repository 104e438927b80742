/*
 * Prepares the error dialog's caption and text; a message is first made valid UTF-8, then ended
 * with a full stop and followed by the explanation of the buttons.
 */
#include "error_dialog_text.h"

#include <cstddef>
#include <exception>

#include "platform/path_rules.h"
#include "utf8.h"

namespace orva {

std::string ApplicationTitle(const std::string& executable_file_name) {
  std::string name = path_rules::BaseName(executable_file_name);
  // Cuts at the last dot only: "demo.v2.exe" becomes "demo.v2".
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string AsUtf8(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : Latin1ToUtf8(bytes);
}

std::string CurrentExceptionMessage() {
  try {
    // Rethrows the current exception to sort it by type; with none being handled, this would call
    // std::terminate.
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown error";
  }
}

std::string ErrorDialogText(std::string_view message) {
  std::string text = AsUtf8(message);
  if (!text.empty() && text.back() != '.') text += '.';
  text += "\r\n\r\n";
  text += "Press OK to ignore and risk data corruption.";
  text += "\r\n";
  text += "Press Abort to kill the program.";
  return text;
}

}  // namespace orva
