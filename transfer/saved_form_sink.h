// Where the writer's buffers of the saved form go: a string, or the new file of a staged save,
// written either in the walk's own thread or, for a large document, in a second one, so that the
// system's copy of one buffer into the file overlaps the walk that fills the next.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/error_code.h"
#include "platform/staged_file.h"

namespace orva::xml {

// A failed write of the new file, carried out of the walk to the save that started it.
struct WriteFailure {
  platform::ErrorCode code;
};

class Sink {
 public:
  // Takes the bytes of a piece. A sink that writes while the walk goes on (Overlaps) reads them
  // later: they must stay as they are until Settle says the piece is written.
  virtual void Put(std::string_view bytes) = 0;
  virtual bool Overlaps() const { return false; }
  // Returns once at most `unwritten` of the pieces put are still to be written; throws
  // WriteFailure when a write failed.
  virtual void Settle(std::size_t unwritten) { (void)unwritten; }
  // Waits for every piece put, failed or not, without a word: before their bytes go.
  virtual void Drain() noexcept {}

 protected:
  ~Sink() = default;
};

class StringSink final : public Sink {
 public:
  explicit StringSink(std::string& text) : text_(text) {}
  void Put(std::string_view bytes) override { text_.append(bytes); }

 private:
  std::string& text_;
};

class FileSink final : public Sink {
 public:
  explicit FileSink(platform::StagedFile& file) : file_(file) {}
  void Put(std::string_view bytes) override {
    if (platform::ErrorCode code = file_.Write(bytes.data(), bytes.size())) {
      throw WriteFailure{code};
    }
  }

 private:
  platform::StagedFile& file_;
};

// Writes the pieces in the order they were put, on a thread of its own; the file is not touched
// by anyone else until the sink is gone. After a failed write the pieces left are dropped and
// the failure is reported to the walk at its next Put or Settle.
class OverlappedFileSink final : public Sink {
 public:
  explicit OverlappedFileSink(platform::StagedFile& file);
  ~OverlappedFileSink();
  OverlappedFileSink(const OverlappedFileSink&) = delete;
  OverlappedFileSink& operator=(const OverlappedFileSink&) = delete;

  void Put(std::string_view bytes) override;
  bool Overlaps() const override { return true; }
  void Settle(std::size_t unwritten) override;
  void Drain() noexcept override;

 private:
  void WriteInTurn();

  platform::StagedFile& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string_view> queue_;
  std::size_t unwritten_ = 0;  // queued or being written
  platform::ErrorCode failure_ = 0;
  bool closing_ = false;
  std::thread writer_;  // last: it starts once the rest is ready
};

}  // namespace orva::xml
