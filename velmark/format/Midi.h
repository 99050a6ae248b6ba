// Standard MIDI files: the reader under lbxtool's songs and their way back to XMI.
//
// File: chunks of a 4-byte id and a u32be length. The first is the header:
//   "MThd" u32be 6  u16be format (0, 1 or 2)  u16be tracks  u16be division
// (ticks per quarter note, or with bit 15 set a frame rate: -frames per second
// in the high byte, ticks per frame in the low byte); then one "MTrk" chunk
// per track, chunks of any other id passed over.
// Track: events, each after its delta time (a variable-length number: 7 bits a
// byte, most significant first, bit 7 set in all bytes but the last):
//   0x80-0xEF  channel event, 2 data bytes (1 for 0xC0-0xDF); a data byte in
//              place of the status repeats the status before (running status)
//   0xF0 0xF7  system exclusive: a variable-length count, then that many bytes
//   0xFF       meta event: the type, a variable-length count, that many bytes
// The end-of-track meta event (FF 2F 00) ends the track; readers that keep to
// the format stop there, so nothing should follow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/ELBXException.h"

constexpr std::uint8_t MidiMeta = 0xFF;
constexpr std::uint8_t MidiEndOfTrack = 0x2F;
constexpr std::uint8_t MidiTempo = 0x51;

struct TMidiEvent {
  std::uint64_t Tick = 0;   // from the start of its track
  std::size_t Offset = 0;   // of its status byte (or its first data byte) in the file
  std::uint8_t Status = 0;  // running status resolved
  std::uint8_t Type = 0;    // the meta type, for Status 0xFF
  std::span<const std::uint8_t> Data;  // the data bytes; the bytes behind the count for meta and SysEx
};

struct TMidiTrack {
  std::size_t ChunkOffset = 0;  // of its "MTrk"
  std::size_t EndOfTrack = 0;   // offset just behind its end-of-track event
  std::vector<TMidiEvent> Events;  // its end-of-track event last
};

struct TMidiFile {
  std::uint16_t Format = 0;
  std::uint16_t Division = 0;
  std::vector<TMidiTrack> Tracks;
};

// Reads a whole MIDI file; Name goes into the messages of the ELBXException
// raised for a file that is not one. A track may run on behind its end-of-track
// event (what follows is not read) but not end before one.
TMidiFile ReadMidi(std::span<const std::uint8_t> Bytes, const std::string& Name);

// The same file with nothing behind any track's end-of-track event and the
// track lengths to match; the bytes before stay as they are.
std::vector<std::uint8_t> StrictMidi(std::span<const std::uint8_t> Bytes, const std::string& Name);
