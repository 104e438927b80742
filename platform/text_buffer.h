// A loaded file's bytes, held for in-place decoding. Unlike std::string it can be made at a
// size without writing every byte first: the file is read straight into it, so a zero-fill
// would be one more pass over the whole file. A NUL byte always follows the last byte.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace orva {

class TextBuffer {
 public:
  TextBuffer() = default;
  // `size` bytes the caller fills before reading them.
  explicit TextBuffer(std::size_t size) : bytes_(new char[size + 1]), size_(size) {
    bytes_[size] = '\0';
  }
  explicit TextBuffer(std::string_view text) : TextBuffer(text.size()) {
    if (!text.empty()) std::memcpy(bytes_.get(), text.data(), text.size());
  }
  TextBuffer(const TextBuffer& other) : TextBuffer(other.view()) {}
  TextBuffer& operator=(const TextBuffer& other) {
    if (this != &other) *this = TextBuffer(other.view());
    return *this;
  }
  TextBuffer(TextBuffer&& other) noexcept
      : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}
  TextBuffer& operator=(TextBuffer&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  char* data() { return bytes_ ? bytes_.get() : empty_; }
  const char* data() const { return bytes_ ? bytes_.get() : empty_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data(), size_}; }

  // Keeps the first `size` bytes (no more than there are).
  void Shorten(std::size_t size) {
    if (size >= size_) return;
    size_ = size;
    bytes_[size] = '\0';
  }
  // Makes room for `size` bytes, keeping those there are; the new ones are the caller's to fill.
  void Grow(std::size_t size) {
    if (size <= size_) return;
    TextBuffer bigger(size);
    if (size_ != 0) std::memcpy(bigger.bytes_.get(), bytes_.get(), size_);
    *this = std::move(bigger);
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  // What an empty buffer points at, so that data()[size()] is a NUL for it too; nothing is
  // ever written there, as an empty buffer has no byte to decode.
  inline static char empty_[1] = {'\0'};
};

}  // namespace orva
