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

KeptCopy::KeptCopy() = default;
KeptCopy::KeptCopy(KeptCopy&& other) noexcept = default;
KeptCopy& KeptCopy::operator=(KeptCopy&& other) noexcept = default;
KeptCopy::~KeptCopy() = default;

ErrorCode KeptCopy::Make(const FileAt& file) { return copy_.MakeCopy(file); }

ErrorCode KeptCopy::Place(const std::string& copy_name, bool replace) {
  return copy_.Place(copy_name, replace);
}

}  // namespace orva::platform
