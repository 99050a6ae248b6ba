// Messages on standard error, and progress (archive, entries done of total) on
// one line that keeps being rewritten, shown only when standard error is a
// terminal. Safe to call from several threads at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

class TProgress {
 public:
  explicit TProgress(bool Shown) : shown_(Shown) {}
  ~TProgress() { Finish(); }
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  // A new archive with Total entries to do.
  void Start(const std::string& Archive, std::size_t Total);
  // One more entry done; the line is redrawn at most a few times a second.
  void Advance();
  // A line of its own on standard error; the progress line makes room for it.
  void Report(const std::string& Message);
  // Clears the progress line.
  void Finish();

 private:
  void Draw();   // with mutex_ held
  void Erase();  // with mutex_ held

  const bool shown_;
  std::mutex mutex_;
  std::string archive_;
  std::size_t done_ = 0, total_ = 0;
  std::size_t drawnWidth_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
};
