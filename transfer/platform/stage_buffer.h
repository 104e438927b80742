// The part of StagedFile both platforms share: the fixed-size buffer in front of the new file,
// or, when the file is to be written in place, the whole content held until Commit.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "file_system.h"

namespace orva::platform {

inline constexpr std::size_t kStageBufferSize = std::size_t{64} << 10;

class StageBuffer {
 public:
  void HoldForInPlace() { in_place_ = true; }
  bool InPlace() const { return in_place_; }
  // The content for the in-place write.
  const std::string& Held() const { return held_; }
  // All bytes written so far.
  std::size_t Size() const { return size_; }
  // The buffer's memory, free for other use once everything is flushed.
  char* Scratch() { return buffer_.get(); }

  // `write_file(std::string_view)` writes to the new file and returns an ErrorCode. A failure
  // sticks: every later call reports it again.
  template <typename WriteFile>
  ErrorCode Write(const char* data, std::size_t size, WriteFile&& write_file) {
    if (failure_ != 0) return failure_;
    size_ += size;
    if (size < kStageBufferSize - buffered_) {
      std::memcpy(buffer_.get() + buffered_, data, size);
      buffered_ += size;
      return 0;
    }
    // A piece as large as the buffer goes out directly, after what the buffer holds.
    if (ErrorCode code = Flush(write_file)) return code;
    return failure_ = Put(std::string_view(data, size), write_file);
  }

  template <typename WriteFile>
  ErrorCode Flush(WriteFile&& write_file) {
    if (failure_ != 0) return failure_;
    const std::size_t pending = buffered_;
    buffered_ = 0;
    return failure_ = Put(std::string_view(buffer_.get(), pending), write_file);
  }

  void SetFailure(ErrorCode code) { failure_ = code; }

 private:
  template <typename WriteFile>
  ErrorCode Put(std::string_view bytes, WriteFile& write_file) {
    if (!in_place_) return write_file(bytes);
    held_.append(bytes);
    return 0;
  }

  std::unique_ptr<char[]> buffer_{new char[kStageBufferSize]};
  std::size_t buffered_ = 0;
  std::size_t size_ = 0;
  bool in_place_ = false;
  std::string held_;
  ErrorCode failure_ = 0;
};

}  // namespace orva::platform
