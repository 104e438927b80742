#include "errors.h"

#include <cstdio>

namespace orva {

FileOpenError::FileOpenError(const std::string& file_name, const std::string& reason)
    : Error("Unable to open file \"" + file_name + "\": " + reason) {}

FileCreateError::FileCreateError(const std::string& file_name, const std::string& reason)
    : Error("Unable to create file \"" + file_name + "\": " + reason) {}

std::string InOutErrorMessage(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "Access denied";
    case 6:
      return "Invalid file handle";
    case 15:
      return "Invalid drive specified";
    case 101:
      return "Disk Full";
  }
  char text[48];
  std::snprintf(text, sizeof text, "Unknown Run-Time error : %3.3d", code);
  return text;
}

InOutError::InOutError(int code) : Error(InOutErrorMessage(code)), code_(code) {}

InOutError::InOutError(int code, const std::string& message) : Error(message), code_(code) {}

XmlReadError::XmlReadError(const std::string& uri, int line, int pos, const std::string& reason)
    : Error("In '" + uri + "' (line " + std::to_string(line) + " pos " + std::to_string(pos) +
            "): " + reason),
      line_(line),
      pos_(pos),
      reason_(reason) {}

DuplicateNameError::DuplicateNameError() : Error("String list does not allow duplicates") {}

}  // namespace orva
