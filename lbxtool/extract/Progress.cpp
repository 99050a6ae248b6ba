/*
 * Keeps one terminal line current by returning to its start and writing over it. The public
 * methods take the mutex and then call Draw or Erase, which share drawnWidth_, the width now on
 * screen. An empty archive_ means no archive is under way, so Report then prints its message
 * without redrawing.
 */
#include "extract/Progress.h"

#include <cstdio>

namespace {

constexpr auto RedrawInterval = std::chrono::milliseconds(100);

}  // namespace

void TProgress::Start(const std::string& Archive, std::size_t Total) {
  std::lock_guard lock(mutex_);
  archive_ = Archive;
  done_ = 0;
  total_ = Total;
  if (shown_) Draw();
}

void TProgress::Advance() {
  std::lock_guard lock(mutex_);
  ++done_;
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // The last entry ignores the interval; otherwise the line could stay at 98 of 100.
  if (done_ == total_ || now - lastDraw_ >= RedrawInterval) Draw();
}

void TProgress::Report(const std::string& Message) {
  std::lock_guard lock(mutex_);
  if (shown_) Erase();
  std::fprintf(stderr, "%s\n", Message.c_str());
  if (shown_ && !archive_.empty()) Draw();
}

void TProgress::Finish() {
  std::lock_guard lock(mutex_);
  if (shown_) Erase();
  archive_.clear();
}

void TProgress::Draw() {
  const std::string line = archive_ + ": " + std::to_string(done_) + " of " + std::to_string(total_) + " entries";
  // Spaces wipe out what is left of a longer line drawn before.
  const std::size_t padding = drawnWidth_ > line.size() ? drawnWidth_ - line.size() : 0;
  // After a 30-character line, a 26-character one gets 4 spaces.
  std::fprintf(stderr, "\r%s%*s", line.c_str(), static_cast<int>(padding), "");
  std::fflush(stderr);
  drawnWidth_ = line.size();
  lastDraw_ = std::chrono::steady_clock::now();
}

void TProgress::Erase() {
  // Makes a second Finish, such as the destructor's, print nothing.
  if (drawnWidth_ == 0) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(drawnWidth_), "");
  std::fflush(stderr);
  drawnWidth_ = 0;
}
