// The failures the tool reports. Each one is an exception whose what() is exactly the text the
// user sees; handlers let them travel up to the one error dialog (or the companion's main).
#pragma once

#include <stdexcept>
#include <string>

namespace orva {

// Base of every failure the tool raises on purpose.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// `Unable to open file "NAME": REASON` - a file that could not be opened for reading.
class FileOpenError : public Error {
 public:
  FileOpenError(const std::string& file_name, const std::string& reason);
};

// `Unable to create file "NAME": REASON` - a file that could not be (re)written.
class FileCreateError : public Error {
 public:
  FileCreateError(const std::string& file_name, const std::string& reason);
};

// An input/output error of a text file the tool writes: a numeric code with its fixed message
// ("Access denied", "Disk Full", ...), or, for a failure the code table has no code for, code 0
// with the system's own text.
class InOutError : public Error {
 public:
  explicit InOutError(int code);
  InOutError(int code, const std::string& message);
  int Code() const { return code_; }

 private:
  int code_;
};

// The message for an input/output error code, e.g. 5 -> "Access denied",
// 999 -> "Unknown Run-Time error : 999".
std::string InOutErrorMessage(int code);

// A file that is not well-formed XML: "In 'URI' (line L pos P): REASON".
class XmlReadError : public Error {
 public:
  XmlReadError(const std::string& uri, int line, int pos, const std::string& reason);
  int Line() const { return line_; }
  int Pos() const { return pos_; }
  const std::string& Reason() const { return reason_; }

 private:
  int line_;
  int pos_;
  std::string reason_;
};

// "String list does not allow duplicates".
class DuplicateNameError : public Error {
 public:
  DuplicateNameError();
};

}  // namespace orva
