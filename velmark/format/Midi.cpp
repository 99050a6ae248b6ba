/*
 * Parses a MIDI file into tracks of events and rebuilds it with each track cut at its end-of-track
 * event. ReadMidi walks the chunks with one TMidiReader and hands each track body to ReadTrack,
 * which moves the same reader along. StrictMidi parses first, then copies byte ranges using the
 * offsets kept in each track. Event data are views into the caller's bytes, so those must outlive
 * the TMidiFile.
 */
#include "format/Midi.h"

#include <algorithm>

namespace {

class TMidiReader {
 public:
  TMidiReader(std::span<const std::uint8_t> Bytes, const std::string& Name) : bytes_(Bytes), name_(Name) {}

  std::size_t Position() const { return position_; }
  void Seek(std::size_t Position) { position_ = Position; }

  [[noreturn]] void Fail(const std::string& what, std::size_t at) const {
    throw ELBXException(name_ + " is not a MIDI file that can be read: " + what + " at offset " + std::to_string(at));
  }

  std::uint8_t U8() {
    if (position_ >= bytes_.size()) Fail("the file ends", position_);
    return bytes_[position_++];
  }
  std::uint32_t BigEndian(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | U8();
    return value;
  }
  // Each byte shifts in 7 more bits: 81 48 gives 1 * 128 + 72 = 200. A fourth byte with bit 7
  // still set fails, which keeps the value within 28 bits.
  std::uint32_t VarLen() {
    const std::size_t start = position_;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t byte = U8();
      value = value << 7 | (byte & 0x7F);
      if (byte < 0x80) return value;
    }
    Fail("a variable-length number of more than 4 bytes", start);
  }
  std::span<const std::uint8_t> Bytes(std::size_t count, std::size_t limit) {
    // The limit is the track's end, not the file's. Taking the smaller of limit and position keeps
    // the subtraction from wrapping when the position is already past the limit.
    if (count > limit - std::min(limit, position_)) Fail("an event runs past its track", position_);
    const std::span<const std::uint8_t> part = bytes_.subspan(position_, count);
    position_ += count;
    return part;
  }
  std::string Id() {
    std::string id;
    for (int i = 0; i < 4; ++i) id += static_cast<char>(U8());
    return id;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  const std::string& name_;
  std::size_t position_ = 0;
};

// The events of one track chunk whose body lies between the reader's position and End.
TMidiTrack ReadTrack(TMidiReader& in, std::size_t chunk, std::size_t end) {
  TMidiTrack track;
  track.ChunkOffset = chunk;
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  for (;;) {
    if (in.Position() >= end) in.Fail("the track ends without an end-of-track event", in.Position());
    tick += in.VarLen();
    TMidiEvent event;
    event.Tick = tick;
    event.Offset = in.Position();
    std::uint8_t status = in.U8();
    // Running status: the byte just read is data, so the reader steps back to it and the status
    // before is used again.
    if (status < 0x80) {
      if (running == 0) in.Fail("a data byte where an event should begin", event.Offset);
      status = running;
      in.Seek(event.Offset);
    }
    event.Status = status;
    if (status < 0xF0) {
      running = status;
      event.Data = in.Bytes((status & 0xE0) == 0xC0 ? 1 : 2, end);
      for (const std::uint8_t byte : event.Data)
        if (byte >= 0x80) in.Fail("a data byte of 0x80 or more", event.Offset);
    } else if (status == 0xF0 || status == 0xF7) {
      // System exclusive and meta events cancel running status, so a data byte right after one is
      // refused.
      running = 0;
      const std::uint32_t count = in.VarLen();
      event.Data = in.Bytes(count, end);
    } else if (status == MidiMeta) {
      running = 0;
      event.Type = in.U8();
      const std::uint32_t count = in.VarLen();
      event.Data = in.Bytes(count, end);
    } else {
      in.Fail("the status byte " + std::to_string(status) + ", which a file cannot hold", event.Offset);
    }
    // The status, meta type and count are read against the end of the file only. An event with no
    // data can therefore cross the track's end without failing in Bytes, and is caught here.
    if (in.Position() > end) in.Fail("an event runs past its track", event.Offset);
    track.Events.push_back(event);
    if (status == MidiMeta && event.Type == MidiEndOfTrack) break;
  }
  track.EndOfTrack = in.Position();
  return track;
}

}  // namespace

TMidiFile ReadMidi(std::span<const std::uint8_t> Bytes, const std::string& Name) {
  TMidiReader in(Bytes, Name);
  if (in.Id() != "MThd") in.Fail("no \"MThd\" header", 0);
  const std::uint32_t headerSize = in.BigEndian(4);
  if (headerSize < 6) in.Fail("a header shorter than 6 bytes", 4);
  TMidiFile file;
  file.Format = static_cast<std::uint16_t>(in.BigEndian(2));
  const std::uint32_t tracks = in.BigEndian(2);
  file.Division = static_cast<std::uint16_t>(in.BigEndian(2));
  if (file.Format > 2) in.Fail("the format " + std::to_string(file.Format), 8);
  if (file.Division == 0 || ((file.Division & 0x8000) != 0 && (file.Division & 0xFF) == 0))
    in.Fail("a division of no ticks", 12);
  // The stated header size decides where the chunks begin, so a header longer than 6 bytes is
  // stepped over.
  in.Seek(8 + std::size_t{headerSize});
  // Only MTrk chunks count towards the total. A file with fewer than it declares fails when the
  // next id is read past its end.
  while (file.Tracks.size() < tracks) {
    const std::size_t chunk = in.Position();
    const std::string id = in.Id();
    const std::size_t size = in.BigEndian(4);
    const std::size_t body = in.Position();
    if (size > Bytes.size() - std::min(Bytes.size(), body)) in.Fail("a chunk longer than the file", chunk);
    if (id == "MTrk") file.Tracks.push_back(ReadTrack(in, chunk, body + size));
    // Goes by the chunk's length, since ReadTrack may have stopped earlier at the end-of-track
    // event.
    in.Seek(body + size);
  }
  return file;
}

std::vector<std::uint8_t> StrictMidi(std::span<const std::uint8_t> Bytes, const std::string& Name) {
  const TMidiFile file = ReadMidi(Bytes, Name);
  std::vector<std::uint8_t> out;
  out.reserve(Bytes.size());
  // Start of the input not yet copied. Each round first copies from here through the track's id,
  // which carries over the header and any foreign chunks in between.
  std::size_t from = 0;
  for (const TMidiTrack& track : file.Tracks) {
    out.insert(out.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(from),
               Bytes.begin() + static_cast<std::ptrdiff_t>(track.ChunkOffset + 4));
    // A chunk at 14 whose end-of-track event ends at 42 gets the length 42 - 22 = 20.
    const std::size_t length = track.EndOfTrack - (track.ChunkOffset + 8);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(length >> shift));
    out.insert(out.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(track.ChunkOffset + 8),
               Bytes.begin() + static_cast<std::ptrdiff_t>(track.EndOfTrack));
    // What lies behind the end-of-track event, up to the next chunk, is left out.
    from = track.ChunkOffset + 8 + ((std::size_t{Bytes[track.ChunkOffset + 4]} << 24) |
                                    (std::size_t{Bytes[track.ChunkOffset + 5]} << 16) |
                                    (std::size_t{Bytes[track.ChunkOffset + 6]} << 8) | Bytes[track.ChunkOffset + 7]);
  }
  out.insert(out.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(std::min(from, Bytes.size())), Bytes.end());
  return out;
}
