// The texts of the error dialog, kept apart from the toolkit so every front end shows the same.
#pragma once

#include <string>
#include <string_view>

namespace orva {

// The user's answer in the error dialog: OK goes on, Abort ends the program.
enum class ErrorAnswer { kOk, kAbort };

// The application title: the executable's file name without its folder and its extension.
std::string ApplicationTitle(const std::string& executable_file_name);

// `bytes` unchanged when they are valid UTF-8; otherwise each byte taken as Latin-1 and
// converted, so the dialog never shows broken text.
std::string AsUtf8(std::string_view bytes);

// The message of the exception being handled; call it only inside a catch block.
std::string CurrentExceptionMessage();

// The dialog's text for an error message: the message with a full stop added when it has none,
// then the two lines that explain OK and Abort, with CR LF line breaks.
std::string ErrorDialogText(std::string_view message);

}  // namespace orva
