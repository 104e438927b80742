// What the companion writes: its standard output and standard error through the C library's
// own streams, or a string that holds a demo's lines until their turn. Not <iostream>, whose
// objects and locales are set up at every start: a large part of what a small resave costs.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdio>
#include <string>
#include <string_view>

namespace orva::cli {

template <typename T>
concept Count =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
    !std::same_as<T, signed char> && !std::same_as<T, unsigned char> && !std::same_as<T, wchar_t> &&
    !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

class TextStream {
 public:
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  TextStream& operator<<(std::string_view text) {
    Put(text);
    return *this;
  }
  TextStream& operator<<(const char* text) { return *this << std::string_view(text); }
  TextStream& operator<<(const std::string& text) { return *this << std::string_view(text); }
  TextStream& operator<<(char c) { return *this << std::string_view(&c, 1); }
  // A count, in decimal; characters and truth values are not counts.
  template <Count Number>
  TextStream& operator<<(Number number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
  }

  // Hands everything written so far to the reader; false once any of it could not reach them.
  virtual bool Flush() = 0;

 protected:
  TextStream() = default;
  ~TextStream() = default;
  virtual void Put(std::string_view text) = 0;
};

// Standard output or standard error: `file` is stdout or stderr.
class StdioStream final : public TextStream {
 public:
  explicit StdioStream(std::FILE* file) : file_(file) {}
  bool Flush() override;

 private:
  void Put(std::string_view text) override;
  std::FILE* file_;
  bool failed_ = false;
};

class StringStream final : public TextStream {
 public:
  StringStream() = default;
  bool Flush() override { return true; }
  const std::string& Text() const { return text_; }
  std::string Take() { return std::move(text_); }

 private:
  void Put(std::string_view text) override { text_.append(text); }
  std::string text_;
};

}  // namespace orva::cli
