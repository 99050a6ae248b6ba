// A strict reader of the converter's MIDI files, for the tests and the fuzz
// entry: it tells whether a file is a well-formed Standard MIDI File of the
// shape the converter promises, and names the first fault it finds.
//
//   "MThd" 00 00 00 06  00 00  00 01  00 FF      format 0, one track, division 255
//   "MTrk" u32be length (the rest of the file)
//   events: delta time (variable-length, at most 4 bytes), then an explicit status:
//     8n-Bn, En  two data bytes below 0x80      Cn, Dn  one data byte below 0x80
//     F0 len bytes   bytes below 0x80, a closing F7 allowed
//     F7 len bytes   any bytes
//     FF type len bytes   type below 0x80; the types of fixed size have that size
//   the end-of-track event FF 2F 00, followed by the converter's tail: a delta
//   time, and note-offs (8n key 7F) each followed by a delta time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace strictmidi {

namespace detail {

struct Reader {
  const std::vector<std::uint8_t>& data;
  std::size_t at;
  std::string fault;

  bool Fail(const std::string& what) {
    if (fault.empty()) fault = what + " at offset " + std::to_string(at);
    return false;
  }
  bool Byte(std::uint8_t& byte) {
    if (at >= data.size()) return Fail("track ends inside an event");
    byte = data[at++];
    return true;
  }
  bool Number(std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t byte = 0;
      if (!Byte(byte)) return false;
      value = (value << 7) | (byte & 0x7F);
      if (byte < 0x80) return true;
    }
    return Fail("variable-length number of more than 4 bytes");
  }
  bool DataBytes(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      std::uint8_t byte = 0;
      if (!Byte(byte)) return false;
      if (byte >= 0x80) return Fail("data byte of 0x80 or more");
    }
    return true;
  }
  bool Skip(std::uint32_t count) {
    if (data.size() - at < count) return Fail("length runs past the track");
    at += count;
    return true;
  }
};

// The size that a meta event of a fixed-size type must have, or -1.
inline int FixedMetaSize(std::uint8_t type) {
  switch (type) {
    case 0x20: case 0x21: return 1;
    case 0x2F: return 0;
    case 0x51: return 3;
    case 0x54: return 5;
    case 0x58: return 4;
    case 0x59: return 2;
    default: return -1;
  }
}

}  // namespace detail

// An empty text when the file is well-formed, else the first fault.
inline std::string Fault(const std::vector<std::uint8_t>& midi) {
  static const std::uint8_t head[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0xFF, 'M', 'T', 'r', 'k'};
  if (midi.size() < 22) return "shorter than the headers";
  for (std::size_t i = 0; i < sizeof head; ++i) {
    if (midi[i] != head[i]) return "header byte " + std::to_string(i) + " is wrong";
  }
  std::uint32_t length = (std::uint32_t{midi[18]} << 24) | (std::uint32_t{midi[19]} << 16) |
                         (std::uint32_t{midi[20]} << 8) | midi[21];
  if (length != midi.size() - 22) return "track length " + std::to_string(length) + " is not the rest of the file";

  detail::Reader reader{midi, 22, {}};
  for (;;) {
    std::uint32_t delta = 0;
    std::uint8_t status = 0;
    if (!reader.Number(delta) || !reader.Byte(status)) return reader.fault;
    if (status < 0x80) {
      reader.at--;
      reader.Fail("data byte where a status byte should be");
      return reader.fault;
    }
    std::uint8_t kind = status & 0xF0;
    bool ok = true;
    if (kind == 0xC0 || kind == 0xD0) {
      ok = reader.DataBytes(1);
    } else if (kind < 0xF0) {
      ok = reader.DataBytes(2);
    } else if (status == 0xF0 || status == 0xF7) {
      std::uint32_t size = 0;
      ok = reader.Number(size) && reader.Skip(size);
      if (ok && status == 0xF0) {
        for (std::size_t i = reader.at - size; i < reader.at; ++i) {
          if (midi[i] >= 0x80 && !(i + 1 == reader.at && midi[i] == 0xF7)) {
            reader.at = i;
            reader.Fail("system exclusive byte of 0x80 or more");
            return reader.fault;
          }
        }
      }
    } else if (status == 0xFF) {
      std::uint8_t type = 0;
      std::uint32_t size = 0;
      ok = reader.Byte(type) && reader.Number(size);
      if (ok && type >= 0x80) ok = reader.Fail("meta type of 0x80 or more");
      int fixed = detail::FixedMetaSize(type);
      if (ok && fixed >= 0 && size != static_cast<std::uint32_t>(fixed)) ok = reader.Fail("meta event of the wrong size");
      if (ok && type == 0x00 && size != 0 && size != 2) ok = reader.Fail("sequence number of the wrong size");
      ok = ok && reader.Skip(size);
      if (ok && type == 0x2F) break;
    } else {
      ok = reader.Fail("system status byte that a MIDI file cannot hold");
    }
    if (!ok) return reader.fault;
  }

  // The tail behind the end of track: a delta time, then note-offs each followed by one.
  std::uint32_t delta = 0;
  if (!reader.Number(delta)) return reader.fault;
  while (reader.at < midi.size()) {
    std::uint8_t status = 0, key = 0, velocity = 0;
    if (!reader.Byte(status) || !reader.Byte(key) || !reader.Byte(velocity) || !reader.Number(delta)) return reader.fault;
    if ((status & 0xF0) != 0x80 || key >= 0x80 || velocity != 0x7F) {
      reader.Fail("something other than a note-off behind the end of track");
      return reader.fault;
    }
  }
  return "";
}

}  // namespace strictmidi
