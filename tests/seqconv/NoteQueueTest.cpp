// The note-off queue, keyed by due time on a 64-bit clock, against the sorted
// list it replaced: the same note-offs, delta times and counts for any mix of
// notes and intervals. The list algorithm is kept here as it was, as the
// measure of the order that every existing song's output depends on.
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <random>
#include <vector>

#include "seqconv.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The former queue: a list ascending by ticks from the current event, each new
// entry put in front of its equals unless the head has its value (then behind
// the head), every entry's ticks lowered by each interval.
class ListQueue {
 public:
  void Enqueue(std::uint8_t channel, std::uint8_t key, std::uint32_t ticks) {
    Entry entry{channel, key, ticks};
    if (entries_.empty() || entries_.front().ticks > ticks) {
      entries_.push_front(entry);
    } else {
      auto reached = entries_.begin();
      for (auto next = std::next(reached); next != entries_.end() && next->ticks < ticks; ++next) reached = next;
      entries_.insert(std::next(reached), entry);
    }
    ++length;
    if (length > voices) voices = length;
  }

  void WriteTime(std::uint32_t delta) {
    std::uint32_t written = 0;
    while (!entries_.empty() && entries_.front().ticks <= delta) {
      const Entry& due = entries_.front();
      WriteNumber(due.ticks - written);
      output.insert(output.end(), {static_cast<std::uint8_t>(0x80 | due.channel), due.key, 0x7F});
      written = due.ticks;
      entries_.pop_front();
      --length;
    }
    for (Entry& entry : entries_) entry.ticks -= delta;
    WriteNumber(delta - written);
  }

  Bytes output;
  int length = 0;
  int voices = 0;

 private:
  struct Entry {
    std::uint8_t channel;
    std::uint8_t key;
    std::uint32_t ticks;
  };

  void WriteNumber(std::uint32_t value) {
    if (value > 0x0FFFFFFF) value = 0x0FFFFFFF;
    Bytes groups{static_cast<std::uint8_t>(value & 0x7F)};
    while ((value >>= 7) > 0) groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    output.insert(output.end(), groups.begin(), groups.end());
  }

  std::list<Entry> entries_;
};

// The converter's queue, emptied, writing into memory.
void StartQueue() {
  seqconv::queue.clear();
  seqconv::now = 0;
  seqconv::queuelen = 0;
  seqconv::voices = 0;
  seqconv::error_stream = nullptr;  // delta times beyond the 4-byte form are reported
  seqconv::dos_create_memory(seqconv::out);
}

void Enqueue(std::uint8_t channel, std::uint8_t key, std::uint32_t ticks) {
  seqconv::event = static_cast<std::uint8_t>(0x90 | channel);
  seqconv::note = key;
  seqconv::notelen = ticks;
  ASSERT_EQ(seqconv::enqueue(), 0);
}

void WriteTime(std::uint32_t delta) {
  seqconv::delta = delta;
  seqconv::write_time();
}

// Durations and intervals drawn so that due times often meet: small values,
// now and then a large one, and values near the top of the 32-bit range so
// that the 64-bit clock passes 2^32.
struct Draw {
  explicit Draw(unsigned seed) : random(seed) {}
  std::uint32_t Ticks() {
    switch (random() % 10) {
      case 0: return static_cast<std::uint32_t>(random());
      case 1: return 0xFFFFFFFFu - random() % 8;
      case 2: return 500 + random() % 500;
      default: return random() % 12;
    }
  }
  std::mt19937 random;
};

TEST(NoteQueue, WritesTheSameNoteOffsAsTheSortedList) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    Draw draw(seed);
    StartQueue();
    ListQueue list;
    int steps = 20 + static_cast<int>(draw.random() % 400);
    for (int step = 0; step < steps; ++step) {
      if (draw.random() % 3 != 0) {
        auto channel = static_cast<std::uint8_t>(draw.random() % 16);
        auto key = static_cast<std::uint8_t>(step % 128);
        std::uint32_t ticks = draw.Ticks();
        list.Enqueue(channel, key, ticks);
        Enqueue(channel, key, ticks);
      } else {
        std::uint32_t delta = draw.Ticks();
        list.WriteTime(delta);
        WriteTime(delta);
      }
      ASSERT_EQ(seqconv::queuelen, list.length) << "seed " << seed << " step " << step;
    }
    list.WriteTime(0xFFFFFFFFu);  // whatever is left falls due
    WriteTime(0xFFFFFFFFu);
    ASSERT_EQ(seqconv::out.memory, list.output) << "seed " << seed;
    ASSERT_EQ(seqconv::voices, list.voices) << "seed " << seed;
  }
}

// The tie rule, entry by entry: a new note-off goes first among those due at
// its time, but second when the head of the queue is due then.
TEST(NoteQueue, NewEntryGoesFirstAmongEqualsOrSecondBehindAnEqualHead) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> pending;  // queued in this order, keys 1, 2, ...
    std::uint32_t added;                 // queued last, key 9
    Bytes keysWritten;
  };
  for (const Case& c : {
           Case{"5 5 7, new 5", {5, 5, 7}, 5, {1, 9, 2, 3}},
           Case{"3 5 5, new 5", {3, 5, 5}, 5, {1, 9, 3, 2}},
           Case{"5, new 5", {5}, 5, {1, 9}},
           Case{"5 7 7, new 7", {5, 7, 7}, 7, {1, 9, 3, 2}},
           Case{"5 7, new 3", {5, 7}, 3, {9, 1, 2}},
           Case{"5 7, new 9", {5, 7}, 9, {1, 2, 9}},
       }) {
    StartQueue();
    std::uint8_t key = 0;
    for (std::uint32_t ticks : c.pending) Enqueue(0, ++key, ticks);
    Enqueue(0, 9, c.added);
    WriteTime(100);
    Bytes keys;
    for (std::size_t at = 0; at + 2 < seqconv::out.memory.size(); ++at) {
      if (seqconv::out.memory[at] == 0x80) keys.push_back(seqconv::out.memory[++at]);
    }
    EXPECT_EQ(keys, c.keysWritten) << c.name;
  }
}

}  // namespace
