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

// `Unable to create backup file "NAME": REASON` - the copy of a file kept before it is replaced.
class BackupFileError : public Error {
 public:
  BackupFileError(const std::string& backup_name, const std::string& reason);
};

// The codes of the input/output error table. A code without a name here is a system error that
// kept its own number, shown as "Unknown Run-Time error : NNN".
enum class InOutErrorCode : int {
  kNone = 0,  // no code of the table fits: the message is the system's own text
  kFileNotFound = 2,
  kInvalidFileName = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidFileHandle = 6,
  kInvalidDrive = 15,
  kDiskFull = 101,
  // The device errors (write-protected disk up to general failure) are numbered from here.
  kFirstDeviceError = 150,
  kLastDeviceError = 162,
};

// An input/output error of a text file the tool writes: a code with its fixed message
// ("Access denied", "Disk Full", ...), or, for a failure the code table has no code for,
// InOutErrorCode::kNone with the system's own text. The message does not name the file; the
// name travels beside it for a report that does.
class InOutError : public Error {
 public:
  explicit InOutError(InOutErrorCode code);
  InOutError(InOutErrorCode code, const std::string& message);
  InOutError(InOutErrorCode code, const std::string& message, std::string file_name);
  InOutErrorCode Code() const { return code_; }
  // The file that failed, "" when not known.
  const std::string& FileName() const { return file_name_; }

 private:
  InOutErrorCode code_;
  std::string file_name_;
};

// The error's message with the file it concerns, for a report that lists many files:
// `Unable to create file "NAME": MESSAGE`; the message alone when the file is not known.
std::string MessageNamingFile(const InOutError& error);

// The message for an input/output error code, e.g. kAccessDenied -> "Access denied",
// 999 -> "Unknown Run-Time error : 999".
std::string InOutErrorMessage(InOutErrorCode code);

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

// A project file that holds none of the seven places (a package, a session, a project of
// another kind), given where its values are wanted: "holds none of the seven values".
class NoPlacesError : public Error {
 public:
  NoPlacesError();
};

// "String list does not allow duplicates".
class DuplicateNameError : public Error {
 public:
  DuplicateNameError();
};

}  // namespace orva
