/*
 * Writes text through C stdio and remembers a failed write or flush, so every later Flush returns
 * false.
 */
#include "text_stream.h"

namespace orva::cli {

void StdioStream::Put(std::string_view text) {
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
    failed_ = true;
  }
}

bool StdioStream::Flush() {
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace orva::cli
