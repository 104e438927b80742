/*
 * Hands byte views from the walk's thread to one writer thread through a queue under one mutex.
 * Closing drops what is still queued, so a caller that needs every piece written calls Settle(0)
 * before destruction.
 */
#include "saved_form_sink.h"

namespace orva::xml {

OverlappedFileSink::OverlappedFileSink(platform::StagedFile& file)
    : file_(file), writer_([this] { WriteInTurn(); }) {}

OverlappedFileSink::~OverlappedFileSink() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

void OverlappedFileSink::Put(std::string_view bytes) {
  {
    std::lock_guard lock(mutex_);
    if (failure_ != 0) throw WriteFailure{failure_};
    queue_.push_back(bytes);
    ++unwritten_;
  }
  changed_.notify_all();
}

void OverlappedFileSink::Settle(std::size_t unwritten) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return unwritten_ <= unwritten || failure_ != 0; });
  if (failure_ != 0) throw WriteFailure{failure_};
}

void OverlappedFileSink::Drain() noexcept {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return unwritten_ == 0; });
}

void OverlappedFileSink::WriteInTurn() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
    if (closing_) {  // whatever is left is no longer wanted
      unwritten_ -= queue_.size();
      queue_.clear();
      return;
    }
    const std::string_view piece = queue_.front();
    queue_.pop_front();
    // After a failure the pieces are still taken and counted down but not written, so Drain ends
    // and the first error code stays.
    const bool failed = failure_ != 0;
    lock.unlock();
    const platform::ErrorCode code = failed ? 0 : file_.Write(piece.data(), piece.size());
    lock.lock();
    if (code != 0) failure_ = code;
    // Counted down only after the write, which still reads the bytes: one piece in hand and two
    // queued make 3.
    --unwritten_;
    changed_.notify_all();
  }
}

}  // namespace orva::xml
