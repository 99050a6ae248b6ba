#include "format/XmiEncoder.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "format/Midi.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::uint64_t LargestNumber = (1u << 28) - 1;  // what a 4-byte variable-length number holds
constexpr double DefaultTempo = 500000;                   // microseconds to the quarter before a tempo event
constexpr double OutputDivision = 255;                    // seqconv's ticks to the quarter
constexpr std::size_t HeadingSize = 50;                   // the text of seqconv's heading

// seqconv's factor and scaling, in the extended precision it computes them in.
float TempoFactor(std::uint32_t tempo) { return static_cast<float>(2000000.0L / tempo); }
std::uint64_t Scale(std::uint64_t ticks, float factor) {
  return static_cast<std::uint64_t>(static_cast<long double>(ticks) * factor + 0.5L);
}

// The smallest tick count whose scaled value lies nearest Wanted output ticks.
std::uint64_t Nearest(double wanted, float factor) {
  if (!(wanted > 0)) return 0;
  const double guess = std::floor(wanted / factor);
  if (guess > static_cast<double>(LargestNumber)) return LargestNumber + 1;
  std::uint64_t best = 0;
  double bestError = wanted;
  for (double n = std::max(0.0, guess - 1); n <= guess + 2; ++n) {
    const double error = std::fabs(static_cast<double>(Scale(static_cast<std::uint64_t>(n), factor)) - wanted);
    if (error < bestError) {
      best = static_cast<std::uint64_t>(n);
      bestError = error;
    }
  }
  return best;
}

std::uint32_t BigEndian(std::span<const std::uint8_t> bytes) {
  std::uint32_t value = 0;
  for (const std::uint8_t byte : bytes) value = value << 8 | byte;
  return value;
}

// The meta events seqconv copies, with the length it takes them to have (0: any up to 127).
std::optional<std::size_t> CopiedMetaLength(std::uint8_t type) {
  switch (type) {
    case 0x00: return 2;
    case 0x20: return 1;
    case MidiTempo: return 3;
    case 0x54: return 5;
    case 0x58: return 4;
    case 0x59: return 2;
    case 0x7F: return 0;
    default: break;
  }
  if (type >= 0x01 && type <= 0x07) return 0;
  return std::nullopt;
}

// One event of the XMI stream, with the time it has in the MIDI file.
struct TItem {
  const TMidiEvent* Event = nullptr;  // none: the empty text event that carries the time to the first event
  double Us = 0;
  std::uint64_t Interval = 0;  // XMI ticks since the item before
  std::size_t Note = 0;        // for a note-on: its note
};

struct TNote {
  double OffUs = -1;  // below 0 while the note sounds
  std::uint64_t OnTick = 0;
  float Factor = 1;
  std::uint64_t Duration = 0;
};

// Where seqconv's output puts times: its tempo events, each from its output tick on.
class TOutputTimeline {
 public:
  // The output tick (not rounded) that plays at Us microseconds.
  double TickAt(double us) const {
    auto segment = std::upper_bound(segments_.begin(), segments_.end(), us,
                                    [](double value, const TSegment& s) { return value < s.Us; });
    if (segment != segments_.begin()) --segment;
    return static_cast<double>(segment->Tick) + (us - segment->Us) * OutputDivision / segment->Tempo;
  }
  void Tempo(std::uint64_t tick, double tempo) {
    const TSegment& last = segments_.back();
    segments_.push_back({tick, last.Us + static_cast<double>(tick - last.Tick) * last.Tempo / OutputDivision, tempo});
  }

 private:
  struct TSegment {
    std::uint64_t Tick;
    double Us;
    double Tempo;
  };
  std::vector<TSegment> segments_{{0, 0, DefaultTempo}};
};

class TXmiEncoder {
 public:
  TXmiEncoder(std::span<const std::uint8_t> midi, const std::string& name) : name_(name), file_(ReadMidi(midi, name)) {}

  TBytes Encode() {
    if (file_.Format == 2)
      throw ELBXException(name_ + ": a MIDI file of format 2 holds independent songs, and an XMI sequence one");
    Gather();
    Place();
    return Container();
  }

 private:
  [[noreturn]] void Refuse(const TMidiEvent& event, const std::string& what) const {
    throw ELBXException(name_ + ": " + what + " at tick " + std::to_string(event.Tick) + " (offset " +
                        std::to_string(event.Offset) + "), which XMI cannot hold");
  }

  // The events of all tracks in the order of their times, each with its time in
  // microseconds; notes paired; what XMI cannot hold refused.
  void Gather() {
    std::vector<const TMidiEvent*> merged;
    std::uint64_t endTick = 0;
    for (const TMidiTrack& track : file_.Tracks) {
      for (const TMidiEvent& event : track.Events) {
        if (event.Status == MidiMeta && event.Type == MidiEndOfTrack)
          endTick = std::max(endTick, event.Tick);
        else
          merged.push_back(&event);
      }
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [](const TMidiEvent* a, const TMidiEvent* b) { return a->Tick < b->Tick; });
    if (IsHeading(merged)) merged.erase(merged.begin());

    // The notes sounding on each channel and key, first started first: a list
    // and how many of it have ended (a list that is never used allocates nothing).
    std::vector<std::vector<std::size_t>> sounding(16 * 128);
    std::vector<std::size_t> ended(16 * 128);
    std::uint64_t tempoTick = 0;
    double tempoUs = 0, tempo = DefaultTempo;
    auto usAt = [&](std::uint64_t tick) {
      if (file_.Division & 0x8000) {
        const int fps = -static_cast<std::int8_t>(file_.Division >> 8);
        const double rate = (fps == 29 ? 29.97 : fps) * (file_.Division & 0xFF);
        return static_cast<double>(tick) * 1e6 / rate;
      }
      return tempoUs + static_cast<double>(tick - tempoTick) * tempo / file_.Division;
    };
    for (const TMidiEvent* event : merged) {
      const double us = usAt(event->Tick);
      const std::uint8_t kind = event->Status & 0xF0;
      const std::size_t key = (event->Status & 0x0F) * 128u + (event->Data.empty() ? 0 : event->Data[0]);
      if (kind == 0x80 || (kind == 0x90 && event->Data[1] == 0)) {
        if (ended[key] == sounding[key].size()) Refuse(*event, "a note-off with no note sounding");
        notes_[sounding[key][ended[key]++]].OffUs = us;
        continue;
      }
      Check(*event);
      TItem item{event, us, 0, 0};
      if (kind == 0x90) {
        item.Note = notes_.size();
        sounding[key].push_back(notes_.size());
        notes_.push_back({});
      }
      if (kind == 0xB0 && event->Data[0] == XmiBankController) bank_[event->Status & 0x0F] = event->Data[1];
      if (kind == 0xC0) AddTimbre(event->Data[0], bank_[event->Status & 0x0F]);
      if (event->Status == MidiMeta && event->Type == MidiTempo) {
        tempoUs = us;
        tempoTick = event->Tick;
        tempo = BigEndian(event->Data);
      }
      items_.push_back(item);
    }
    endUs_ = usAt(endTick);
    for (TNote& note : notes_)
      if (note.OffUs < 0) note.OffUs = endUs_;
    // The first event stands at the start: an empty text event carries the time to a later one.
    if (items_.empty() || items_.front().Us > 0) items_.insert(items_.begin(), TItem{});
  }

  // seqconv's heading, first in a file of its own making.
  bool IsHeading(const std::vector<const TMidiEvent*>& merged) const {
    if (file_.Tracks.size() != 1 || file_.Division != OutputDivision || merged.empty()) return false;
    const TMidiEvent& first = *merged.front();
    return first.Tick == 0 && first.Status == MidiMeta && first.Type == 0x01 && first.Data.size() == HeadingSize;
  }

  void Check(const TMidiEvent& event) const {
    if (event.Status == 0xF7) Refuse(event, "a continued system exclusive event (F7)");
    if (event.Status == 0xF0 && event.Data.size() > 127)
      Refuse(event, "a system exclusive event of " + std::to_string(event.Data.size()) + " bytes (127 at most)");
    if (event.Status != MidiMeta) return;
    if (event.Type == 0x21) Refuse(event, "a port meta event (FF 21), which seqconv drops,");
    const std::optional<std::size_t> length = CopiedMetaLength(event.Type);
    const std::string what = "a meta event of type " + std::to_string(event.Type) + " and " +
                             std::to_string(event.Data.size()) + " bytes";
    if (!length || (*length == 0 ? event.Data.size() > 127 : event.Data.size() != *length)) Refuse(event, what);
    if (event.Type == MidiTempo && BigEndian(event.Data) == 0) Refuse(event, "a tempo of 0");
  }

  void AddTimbre(std::uint8_t patch, std::uint8_t bank) {
    const std::size_t index = bank * 128u + patch;
    if (timbreSeen_[index]) return;
    timbreSeen_[index] = true;
    timbres_.push_back(patch);
    timbres_.push_back(bank);
  }

  // Intervals and durations chosen where seqconv's scaling brings each event nearest its time.
  void Place() {
    TOutputTimeline timeline;
    std::uint64_t tick = 0, total = 0;
    float factor = 1;
    auto advance = [&](TItem& item, std::uint64_t interval) {
      total += interval;
      if (total > LargestNumber) Refuse(*item.Event, "a time beyond " + std::to_string(LargestNumber) + " XMI ticks");
      if (Scale(interval, factor) > LargestNumber)
        Refuse(*item.Event, "a wait beyond " + std::to_string(LargestNumber) + " ticks of seqconv's output");
      item.Interval = interval;
      tick += Scale(interval, factor);
    };
    // The first event stands at tick 0, as seqconv reads no interval in front of it.
    for (std::size_t i = 0; i < items_.size(); ++i) {
      TItem& item = items_[i];
      if (item.Event == nullptr) continue;
      if (i > 0) advance(item, Nearest(timeline.TickAt(item.Us) - static_cast<double>(tick), factor));
      const TMidiEvent& event = *item.Event;
      if (event.Status == MidiMeta && event.Type == MidiTempo) {
        factor = TempoFactor(BigEndian(event.Data));
        timeline.Tempo(tick, BigEndian(event.Data));
      }
      if ((event.Status & 0xF0) == 0x90) notes_[item.Note] = {notes_[item.Note].OffUs, tick, factor, 0};
    }
    std::uint64_t lastOff = tick;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].Event == nullptr || (items_[i].Event->Status & 0xF0) != 0x90) continue;
      TNote& note = notes_[items_[i].Note];
      note.Duration = Nearest(timeline.TickAt(note.OffUs) - static_cast<double>(note.OnTick), note.Factor);
      if (note.Duration > LargestNumber || Scale(note.Duration, note.Factor) > LargestNumber)
        Refuse(*items_[i].Event, "a note longer than " + std::to_string(LargestNumber) + " XMI ticks");
      lastOff = std::max(lastOff, note.OnTick + Scale(note.Duration, note.Factor));
    }
    // The end of the track comes no earlier than the last note-off: seqconv writes none behind it.
    std::uint64_t end = Nearest(timeline.TickAt(endUs_) - static_cast<double>(tick), factor);
    if (tick + Scale(end, factor) < lastOff)
      end = std::max(end, static_cast<std::uint64_t>(static_cast<double>(lastOff - tick) / factor));
    while (tick + Scale(end, factor) < lastOff) ++end;
    endInterval_ = end;
    if (total + end > LargestNumber || Scale(end, factor) > LargestNumber)
      throw ELBXException(name_ + ": the song is longer than " + std::to_string(LargestNumber) + " XMI ticks");
  }

  static void PutInterval(TBytes& out, std::uint64_t ticks) {
    if (ticks == 0) return;
    // Full bytes of 0x7F, then the rest (1 to 0x7F) in one byte.
    const std::uint64_t full = (ticks - 1) / 0x7F;
    out.insert(out.end(), static_cast<std::size_t>(full), std::uint8_t{0x7F});
    out.push_back(static_cast<std::uint8_t>(ticks - full * 0x7F));
  }
  static void PutVarLen(TBytes& out, std::uint64_t value) {
    for (int shift = 21; shift > 0; shift -= 7)
      if (value >> shift) out.push_back(static_cast<std::uint8_t>(0x80 | ((value >> shift) & 0x7F)));
    out.push_back(static_cast<std::uint8_t>(value & 0x7F));
  }

  TBytes Events() const {
    TBytes out;
    for (const TItem& item : items_) {
      PutInterval(out, item.Interval);
      if (item.Event == nullptr) {
        out.insert(out.end(), {MidiMeta, 0x01, 0x00});
        continue;
      }
      const TMidiEvent& event = *item.Event;
      out.push_back(event.Status);
      if (event.Status == MidiMeta) out.push_back(event.Type);
      if (event.Status >= 0xF0) out.push_back(static_cast<std::uint8_t>(event.Data.size()));
      out.insert(out.end(), event.Data.begin(), event.Data.end());
      if ((event.Status & 0xF0) == 0x90) PutVarLen(out, notes_[item.Note].Duration);
    }
    PutInterval(out, endInterval_);
    out.insert(out.end(), {MidiMeta, MidiEndOfTrack, 0x00});
    return out;
  }

  static void PutId(TBytes& out, const char* id) { out.insert(out.end(), id, id + 4); }
  static void PutSize(TBytes& out, std::size_t size) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(size >> shift));
  }
  static void PutChunk(TBytes& out, const char* id, const TBytes& body) {
    PutId(out, id);
    PutSize(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) out.push_back(0);
  }
  // A FORM or CAT: its type, then the chunks inside it.
  static void PutGroup(TBytes& out, const char* id, const char* type, const TBytes& inner) {
    PutId(out, id);
    PutSize(out, 4 + inner.size());
    PutId(out, type);
    out.insert(out.end(), inner.begin(), inner.end());
  }

  TBytes Container() const {
    TBytes timbre{static_cast<std::uint8_t>(timbres_.size() / 2), static_cast<std::uint8_t>(timbres_.size() / 2 >> 8)};
    timbre.insert(timbre.end(), timbres_.begin(), timbres_.end());
    TBytes sequence;
    PutChunk(sequence, "TIMB", timbre);
    PutChunk(sequence, "EVNT", Events());
    TBytes info;
    PutChunk(info, "INFO", TBytes{0x01, 0x00});
    TBytes form;
    PutGroup(form, "FORM", "XMID", sequence);
    TBytes out;
    PutGroup(out, "FORM", "XDIR", info);
    PutGroup(out, "CAT ", "XMID", form);
    return out;
  }

  // The controller that picks the bank of the timbre a program change takes.
  static constexpr std::uint8_t XmiBankController = 114;

  const std::string& name_;
  const TMidiFile file_;
  std::vector<TItem> items_;
  std::vector<TNote> notes_;
  double endUs_ = 0;
  std::uint64_t endInterval_ = 0;
  std::uint8_t bank_[16] = {};
  std::vector<bool> timbreSeen_ = std::vector<bool>(128 * 128);
  TBytes timbres_;  // (patch, bank) pairs in the order of first use
};

}  // namespace

std::vector<std::uint8_t> EncodeXmi(std::span<const std::uint8_t> Midi, const std::string& Name) {
  return TXmiEncoder(Midi, Name).Encode();
}
