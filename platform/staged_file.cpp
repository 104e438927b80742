// The parts of staged files that are the same on every platform, built on their own pieces.
#include "platform/staged_file.h"

namespace orva::platform {

ErrorCode ReplaceFileWhole(const std::string& name, std::string_view bytes) {
  StagedFile file;
  if (ErrorCode code = file.Open(name)) return code;
  if (ErrorCode code = file.Write(bytes.data(), bytes.size())) return code;
  return file.Commit();
}

ErrorCode ReplaceFileWhole(const FileAt& at, std::string_view bytes) {
  StagedFile file;
  if (ErrorCode code = file.Open(at)) return code;
  if (ErrorCode code = file.Write(bytes.data(), bytes.size())) return code;
  return file.Commit();
}

}  // namespace orva::platform
