// The part of StagedFile both platforms share: the fixed-size buffer in front of the new file.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/error_code.h"

namespace orva::platform {

inline constexpr std::size_t kStageBufferSize = std::size_t{64} << 10;
inline constexpr std::size_t kDirectWriteSize = std::size_t{4} << 10;

class StageBuffer {
 public:
  // `write_file(std::string_view)` writes to the new file and returns an ErrorCode. A failure
  // sticks: every later call reports it again.
  template <typename WriteFile>
  ErrorCode Write(const char* data, std::size_t size, WriteFile&& write_file) {
    if (failure_ != 0) return failure_;
    // A large piece goes out as it is, after what the buffer holds: copying it in first would
    // only cost one more pass over its bytes and, for a small file, the buffer's first touch.
    if (size < kDirectWriteSize && size < kStageBufferSize - buffered_) {
      std::memcpy(buffer_.get() + buffered_, data, size);
      buffered_ += size;
      return 0;
    }
    if (buffered_ != 0) {
      if (ErrorCode code = Flush(write_file)) return code;
    }
    return failure_ = write_file(std::string_view(data, size));
  }

  template <typename WriteFile>
  ErrorCode Flush(WriteFile&& write_file) {
    if (failure_ != 0) return failure_;
    const std::size_t pending = buffered_;
    buffered_ = 0;
    return failure_ = write_file(std::string_view(buffer_.get(), pending));
  }

  void SetFailure(ErrorCode code) { failure_ = code; }

 private:
  std::unique_ptr<char[]> buffer_{new char[kStageBufferSize]};
  std::size_t buffered_ = 0;
  ErrorCode failure_ = 0;
};

}  // namespace orva::platform
