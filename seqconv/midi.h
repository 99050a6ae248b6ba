// The fixed start of every MIDI file the converter writes, and the numbers of
// the Standard MIDI File and XMI formats the converter relies on.
//
//   offset  0  "MThd" 00 00 00 06     header chunk, length 6
//          8  00 00  00 01  00 FF    format 0, one track, 255 ticks per quarter note
//         14  "MTrk" 00 00 60 8B     track chunk; the length is patched when the track is done
//         22  00 FF 01 32 <50 bytes> delta 0, text meta event with the credit text
//         76  00                     delta 0 in front of the first converted event
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace seqconv {

// Exactly 50 printable characters, so that the header stays 77 bytes long.
inline constexpr char credit_text[] = "Converted from XMI by seqconv, a free tool........";
static_assert(sizeof credit_text - 1 == 50, "the credit text must be 50 bytes long");

inline constexpr std::size_t midi_header_size = 77;
inline constexpr std::size_t track_length_offset = 18;
// Everything in front of the track's events: the size of the file minus this is the track length.
inline constexpr std::uint32_t track_data_offset = 22;

namespace detail {
constexpr std::array<std::uint8_t, midi_header_size> build_midi_header() {
  constexpr std::uint8_t head[] = {
      'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x06,  // header chunk
      0x00, 0x00, 0x00, 0x01, 0x00, 0xFF,          // format 0, one track, division 255
      'M', 'T', 'r', 'k', 0x00, 0x00, 0x60, 0x8B,  // track chunk, placeholder length
      0x00, 0xFF, 0x01, 0x32};                     // delta 0, text meta event of 50 bytes
  std::array<std::uint8_t, midi_header_size> header{};
  std::size_t at = 0;
  for (std::uint8_t byte : head) header[at++] = byte;
  for (std::size_t i = 0; i < 50; ++i) header[at++] = static_cast<std::uint8_t>(credit_text[i]);
  header[at++] = 0x00;  // delta 0 for the first converted event
  return header;
}
}  // namespace detail

inline constexpr std::array<std::uint8_t, midi_header_size> midi_header = detail::build_midi_header();

// Status bytes (high nibble) and the meta event types the event loop tells apart.
inline constexpr std::uint8_t status_note_off = 0x80;
inline constexpr std::uint8_t status_note_on = 0x90;
inline constexpr std::uint8_t status_controller = 0xB0;
inline constexpr std::uint8_t status_sysex = 0xF0;
inline constexpr std::uint8_t status_end_of_sysex = 0xF7;
inline constexpr std::uint8_t status_meta = 0xFF;

inline constexpr std::uint8_t meta_port = 0x21;
inline constexpr std::uint8_t meta_end_of_track = 0x2F;
inline constexpr std::uint8_t meta_tempo = 0x51;

// Length of a channel event, status byte included, by the high nibble of its
// status byte: note-off, note-on, key pressure, controller, program change,
// channel pressure, pitch bend (a note-on's duration comes on top of it).
inline constexpr std::uint8_t channel_event_lengths[7] = {3, 3, 3, 3, 2, 2, 3};

// Length of a meta event, status byte and type included; for the `counted`
// ones the byte after the type adds that many bytes of data.
struct meta_event_length {
  std::uint8_t type;
  std::uint8_t length;
  bool counted;
};
inline constexpr meta_event_length meta_event_lengths[] = {
    {0x00, 5, false},  // sequence number
    {0x01, 3, true},   // text events 1 to 7
    {0x02, 3, true},  {0x03, 3, true}, {0x04, 3, true}, {0x05, 3, true}, {0x06, 3, true}, {0x07, 3, true},
    {0x20, 4, false},  // channel prefix
    {0x21, 4, false},  // port
    {0x2F, 3, false},  // end of track
    {0x51, 6, false},  // tempo
    {0x54, 8, false},  // SMPTE offset
    {0x58, 7, false},  // time signature
    {0x59, 5, false},  // key signature
    {0x7F, 3, true},   // sequencer specific
};

// Whole meta events the converter writes of its own: an empty text event in
// place of a damaged one, and the end of track for a stream that lacks it.
inline constexpr std::uint8_t empty_text_event[3] = {0xFF, 0x01, 0x00};
inline constexpr std::uint8_t end_of_track_event[3] = {0xFF, 0x2F, 0x00};

// XMI controllers that mark a section to be replayed.
inline constexpr std::uint8_t controller_loop_start = 116;
inline constexpr std::uint8_t controller_loop_end = 117;

// Variable-length numbers: 7 bits per byte, at most 4 bytes.
inline constexpr std::uint32_t max_variable_length = 0x0FFFFFFF;
inline constexpr int max_variable_length_bytes = 4;

// Output ticks per input tick are this divided by the tempo (microseconds per quarter note).
inline constexpr long double tempo_scale = 2000000.0L;

}  // namespace seqconv
