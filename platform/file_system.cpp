// The parts of the file layer that are the same on every platform, built on its own pieces.
#include "platform/file_system.h"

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
