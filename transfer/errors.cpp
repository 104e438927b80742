#include "errors.h"

#include <cstdio>
#include <utility>

namespace orva {

FileOpenError::FileOpenError(const std::string& file_name, const std::string& reason)
    : Error("Unable to open file \"" + file_name + "\": " + reason) {}

FileCreateError::FileCreateError(const std::string& file_name, const std::string& reason)
    : Error("Unable to create file \"" + file_name + "\": " + reason) {}

BackupFileError::BackupFileError(const std::string& backup_name, const std::string& reason)
    : Error("Unable to create backup file \"" + backup_name + "\": " + reason) {}

std::string InOutErrorMessage(InOutErrorCode code) {
  switch (code) {
    case InOutErrorCode::kFileNotFound:
      return "File not found";
    case InOutErrorCode::kInvalidFileName:
      return "Invalid filename";
    case InOutErrorCode::kTooManyOpenFiles:
      return "Too many open files";
    case InOutErrorCode::kAccessDenied:
      return "Access denied";
    case InOutErrorCode::kInvalidFileHandle:
      return "Invalid file handle";
    case InOutErrorCode::kInvalidDrive:
      return "Invalid drive specified";
    case InOutErrorCode::kDiskFull:
      return "Disk Full";
    // Takes kNone and the device errors 150 to 162 too, which have no text of their own here.
    default:
      break;
  }
  // The prefix takes 25 characters and an int at most 11, so 48 leaves room.
  char text[48];
  // Pads to three digits: 7 gives "007", 150 stays "150".
  std::snprintf(text, sizeof text, "Unknown Run-Time error : %3.3d", static_cast<int>(code));
  return text;
}

InOutError::InOutError(InOutErrorCode code) : Error(InOutErrorMessage(code)), code_(code) {}

// Bypasses the table; kNone through the other constructor would read "Unknown Run-Time error :
// 000".
InOutError::InOutError(InOutErrorCode code, const std::string& message)
    : Error(message), code_(code) {}

InOutError::InOutError(InOutErrorCode code, const std::string& message, std::string file_name)
    : Error(message), code_(code), file_name_(std::move(file_name)) {}

std::string MessageNamingFile(const InOutError& error) {
  if (error.FileName().empty()) return error.what();
  return "Unable to create file \"" + error.FileName() + "\": " + error.what();
}

XmlReadError::XmlReadError(const std::string& uri, int line, int pos, const std::string& reason)
    : Error("In '" + uri + "' (line " + std::to_string(line) + " pos " + std::to_string(pos) +
            "): " + reason),
      line_(line),
      pos_(pos),
      reason_(reason) {}

NoPlacesError::NoPlacesError() : Error("holds none of the seven values") {}

DuplicateNameError::DuplicateNameError() : Error("String list does not allow duplicates") {}

}  // namespace orva
