// seqconv: converts XMI music files into Standard MIDI files of format 0 with
// one track and 255 ticks per quarter note.
//
// The XMI input is not parsed as a container; the converter looks for two markers:
//   ... "XMIDTIMB" u32be timbre size, (patch, bank) pairs ... "EVNT" u32be size, event stream
// Event stream: intervals (runs of bytes below 0x80, summed to a time in ticks)
// between events; events as in a MIDI file without running status, except that
// a note-on carries its duration as a variable-length number behind the velocity
// and that the stream has no note-offs of its own.
//
// The output: the fixed header of midi.h, then every event as read (port meta
// events left out), each followed by the note-offs that fall due before the
// next event and by the delta time to it. Durations and intervals are scaled by
// `faktor`, which the tempo events set. Pending note-offs wait in a queue keyed
// by the time they fall due on a 64-bit clock of output ticks, so the work per
// note and per event grows only with the logarithm of the notes pending.
//
// How names, clashes and damaged input are handled:
// - Options begin with "/", but an argument with a further "/" in it is an
//   absolute path (input or output name), not an option.
// - An input name without the wildcards "*" and "?" names one file: the file
//   of exactly that name, or else the one file whose name differs only in
//   letter case (two or more such files and none of the exact name: the input
//   is not found). Names with wildcards match without regard to case.
// - Names have no length limit. An input argument with a folder part is looked
//   for and opened in that folder; the output still takes the found name (cut at
//   its first ".", plus ".MID") and goes to the current folder, unless a second
//   argument names it (with its own folder part if it has one). On Windows and
//   MS-DOS "\" separates folders as well as "/".
// - An output name that leads to the input file itself is refused. An output
//   replaces a file or link of its name with a new file; it never writes
//   through a link into another file.
// - An input without the "XMIDTIMB" or "EVNT" marker ends the run with a message,
//   and the output file begun for it is removed.
// - A normal run ends with exit status 255 and a failure with 1, on every system.
// - A tempo of 0 leaves `faktor` as it was.
// - Durations of more than 4 bytes and delta times beyond the 4-byte limit are
//   cut to 2^28 - 1, with a message; a duration cut off by the end of the input
//   is queued with the bytes that were read.
// - Files are read and sought with 64-bit offsets; an input file is read in
//   windows of 64 KB (4 KB on MS-DOS), so seeking back within an event costs no
//   system call.
// - Ticks are scaled in integers, with the result extended precision gives
//   (ticks.cpp): the same on every system, with no floating-point unit needed.
// - On MS-DOS the note-off queue shares one 64 KiB segment with all other
//   data: about 1,750 notes can wait at once, and one more ends the run with
//   the queue's "no memory" message and status 1.
// - The conversion also runs on bytes in memory (the fuzz entry does so); a
//   failure then goes to `failure_hook` instead of ending the program.
// Every output is a valid MIDI track whatever the input holds, with one liberty
// kept from before so that well-formed songs stay byte for byte the same: the
// end-of-track event is followed by the delta time of the interval behind it
// (and by the note-offs due within it). Damaged events are mended as they are
// copied:
// - A data byte where a status byte should be (an interval at the start of the
//   stream, or right behind a dropped port event) is reported and written as
//   an empty text meta event (FF 01 00); the byte is then read as the interval.
// - A meta event of unknown type is reported and copied whole with the length
//   its own length byte gives, like a text event. A status from F1 to FE is
//   read as a meta event and written with the meta status FF; a meta type of
//   0x80 or more is reported and its status byte alone is taken, written as an
//   empty text event.
// - Meta events of fixed length get the length byte that fits them; lengths of
//   128 or more (text, system exclusive) are written as variable-length numbers.
// - Data bytes of channel events, and those inside a system exclusive message
//   but its closing F7, are written with bit 7 cleared.
// - A loop-end controller before any loop-start controller is copied as it
//   stands and uses up no replay.
// - A stream that ends before its end-of-track event gets one, behind a delta
//   time that the end of the input leaves as the last thing written.

#include "seqconv.h"

#include <array>
#include <bit>
#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "midi.h"
#include "ticks.h"

namespace seqconv {

// ---------------------------------------------------------------------------
// Global state
// ---------------------------------------------------------------------------

constexpr char options[2] = {'Q', 'L'};  // index 0: /Q, index 1: /L
std::int16_t quiet = 0;
std::int16_t loop = 0;
std::multimap<std::uint64_t, queue_entry> queue;  // pending note-offs by due time
std::uint64_t now = 0;
float faktor = 1.0f;  // output ticks per input tick
std::int16_t drums = 0;
std::int16_t instruments = 0;
std::int16_t voices = 0;
std::int16_t queuelen = 0;
std::uint32_t tempo = 0;
std::uint8_t note = 0;
std::uint8_t event = 0;
std::uint32_t size = 0;  // the timbre chunk size, after the conversion the track length
std::uint32_t delta = 0;
std::uint32_t notelen = 0;
std::uint8_t time[max_variable_length_bytes];
std::string outname;
std::string inname;
dos_stream out;
dos_stream in;
std::FILE* error_stream = stderr;
void (*failure_hook)() = nullptr;

constexpr const char* input_extension = ".XMI";
constexpr const char* output_extension = ".MID";
constexpr std::uint32_t max_timbre_pairs = 16384;

// How an event is written.
enum class event_form {
  channel,  // status and data bytes, the data bytes kept below 0x80
  sysex,    // F0, the length, the message
  meta,     // FF, the type, the length, the data
  stray,    // no event where one should be: written as an empty text event
  none,     // the input ended where the event should begin: nothing is written
};

// What decode_xmi keeps of its own for one file.
struct xmi_state {
  std::uint64_t position = 0;    // offset of the current event's status byte
  int length = 0;                // the current event's length in the input
  event_form form = event_form::channel;
  bool counted = false;          // a meta event whose length byte counts its data
  bool end = false;              // end of track seen
  bool drop = false;             // the current event is read but not written
  bool loop_seen = false;        // a loop-start controller has been met
  std::uint64_t loop_start = 0;  // position of the latest loop-start controller
  long loop_counter = 0;         // replays left; wide enough never to wrap round
};

void read_notelength();
[[noreturn]] void queue_full();
void read_deltatime();
void write_deltatime(std::uint32_t value);
void write_noteoff(std::uint8_t channel, std::uint8_t key);

// ---------------------------------------------------------------------------
// Small services
// ---------------------------------------------------------------------------

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void report(const char* format, ...) {
  if (error_stream == nullptr) return;
  std::va_list arguments;
  va_start(arguments, format);
  std::vfprintf(error_stream, format, arguments);
  va_end(arguments);
}

[[noreturn]] void end_with_failure() {
  if (failure_hook != nullptr) failure_hook();
  std::exit(1);
}

[[noreturn]] void fail(const char* message) {
  report("%s", message);
  end_with_failure();
}

// A byte of the input; the end of the input reads as 0xFF.
std::uint8_t read_byte() { return static_cast<std::uint8_t>(dos_read(in)); }

std::uint64_t input_offset() { return static_cast<std::uint64_t>(dos_tell(in)); }

// Input ticks to output ticks: value * faktor + 0.5, truncated, each value on
// its own, as extended precision computes it (see ticks.cpp).
std::uint32_t scale(std::uint32_t ticks) { return scale_ticks(ticks, std::bit_cast<std::uint32_t>(faktor)); }

// The line printf("%06" PRIu64 " Bytes processed\r", offset) would print, put
// together by hand: it is printed once per event, and formatting it took more
// time than converting the event.
void show_progress(std::uint64_t offset) {
  if (quiet) return;
  static constexpr char tail[] = " Bytes processed\r";
  char line[24 + sizeof tail];
  char* start = line + 24;
  std::memcpy(start, tail, sizeof tail - 1);
  int digits = 0;
  do {
    *--start = static_cast<char>('0' + offset % 10);
    offset /= 10;
    ++digits;
  } while (offset > 0);
  while (digits++ < 6) *--start = '0';
  std::fwrite(start, 1, static_cast<std::size_t>(line + 24 + sizeof tail - 1 - start), stdout);
}

// ---------------------------------------------------------------------------
// Note-off queue and delta times
// ---------------------------------------------------------------------------

// Reads a note's duration, scales it and queues its note-off.
void read_notelength() {
  std::uint64_t position = input_offset();
  int count = 0;
  bool too_long = false;
  int byte;
  do {
    byte = dos_read(in);
    if (byte == end_of_input) break;  // a cut-off duration counts with the bytes read
    if (count < max_variable_length_bytes) {
      time[count++] = static_cast<std::uint8_t>(byte);
    } else {
      too_long = true;
    }
  } while (byte & 0x80);

  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 7) | (time[i] & 0x7F);
  if (too_long) {
    report("\nNote length of more than 4 bytes at pos: %" PRIu64 ", taken as %lu\n", position,
           static_cast<unsigned long>(max_variable_length));
    value = max_variable_length;
  }
  notelen = scale(value);
  if (enqueue() == -1) queue_full();
}

[[noreturn]] void queue_full() { fail("\nno memory for queue-entry available!\n"); }

// Queues the note-off of the current note, `notelen` after the current event.
// Among note-offs due at the same time the new one goes in front of the ones
// there, except when the first of the whole queue is due then: it goes directly
// behind that one. (So the note-offs come out in the order of a list sorted by
// time into which each entry is put in front of its equals, the head excepted.)
// When no memory is left for the entry, the allocation itself reports it and
// ends the run (queue_full is the new-handler while the entry is made), so a
// build without exceptions (MS-DOS) takes the same way as the others; the
// result is then always 0.
std::int16_t enqueue() {
  std::uint64_t due = now + notelen;
  auto equal = queue.lower_bound(due);
  bool head_is_due_then = equal == queue.begin() && equal != queue.end() && equal->first == due;
  // The entry goes just in front of the hint: the first of its equals, or the second entry.
  auto hint = head_is_due_then ? std::next(equal) : equal;
  struct handler_scope {
    std::new_handler before = std::set_new_handler(queue_full);
    ~handler_scope() { std::set_new_handler(before); }
  } scope;
  queue.emplace_hint(hint, due, queue_entry{static_cast<std::uint8_t>(event & 0x0F), note});
  ++queuelen;
  if (queuelen > voices) voices = queuelen;
  return 0;
}

// Sums the interval behind the current event into `delta`, scaled, and leaves the
// byte that ended it (the next status byte) to be read again.
void read_deltatime() {
  std::uint32_t sum = 0;
  int byte;
  while ((byte = dos_read(in)) != end_of_input && byte < 0x80) sum += static_cast<std::uint32_t>(byte);
  delta = scale(sum);
  dos_seek(in, -1, SEEK_CUR);
}

// Writes the note-offs due within `delta`, each behind its own delta time, then
// the delta time that is left up to the next event, and moves the clock on.
void write_time() {
  std::uint32_t written = 0;
  while (!queue.empty() && queue.begin()->first - now <= delta) {
    auto head = queue.begin();
    std::uint32_t ticks = static_cast<std::uint32_t>(head->first - now);
    write_deltatime(ticks - written);
    write_noteoff(head->second.channel, head->second.key);
    written = ticks;
    queue.erase(head);
    --queuelen;
  }
  now += delta;
  write_deltatime(delta - written);
}

// Writes a variable-length number: 7 bits per byte, most significant first,
// bit 7 set on all bytes but the last.
void write_deltatime(std::uint32_t value) {
  if (value > max_variable_length) {
    report("\nDelta time %lu too large, written as %lu\n", static_cast<unsigned long>(value),
           static_cast<unsigned long>(max_variable_length));
    value = max_variable_length;
  }
  int groups = 0;
  do {
    time[groups++] = value & 0x7F;
    value >>= 7;
  } while (value > 0);
  while (groups-- > 0) dos_write(out, static_cast<std::uint8_t>(time[groups] | (groups > 0 ? 0x80 : 0)));
}

void write_noteoff(std::uint8_t channel, std::uint8_t key) {
  dos_write(out, status_note_off | channel);
  dos_write(out, key);
  dos_write(out, 0x7F);
}

// ---------------------------------------------------------------------------
// XMI decoding
// ---------------------------------------------------------------------------

void start_run() {
  faktor = 1.0f;
  tempo = 0;
}

void start_file(xmi_state& state) {
  queuelen = 0;
  voices = 0;
  instruments = 0;
  drums = 0;
  queue.clear();  // note-offs left from the previous file are dropped unwritten
  now = 0;
  state = xmi_state{};
  state.loop_counter = loop;
}

// Reads on up to the first occurrence of the marker; false when the input ends
// first. A byte that breaks a partial match may itself begin the marker.
bool scan_marker(const std::string& marker) {
  std::size_t matched = 0;
  while (matched < marker.size()) {
    int byte = dos_read(in);
    if (byte == end_of_input) return false;
    if (byte == static_cast<unsigned char>(marker[matched])) {
      ++matched;
    } else {
      matched = byte == static_cast<unsigned char>(marker[0]) ? 1 : 0;
    }
  }
  return true;
}

[[noreturn]] void missing_marker(const char* marker) {
  report("\nNo \"%s\" found in %s, nothing converted!\n", marker, inname.c_str());
  if (out.is_file()) {
    dos_close(out);
    std::remove(outname.c_str());
  }
  end_with_failure();
}

std::uint32_t read_u32be() {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | read_byte();
  return value;
}

// Counts the timbre pairs: a non-zero bank is a drum, the rest are instruments.
void read_timbres() {
  std::uint32_t pairs = 0;
  for (std::uint32_t done = 0; done < size && pairs < max_timbre_pairs; done += 2, ++pairs) {
    read_byte();  // patch
    if (read_byte() != 0) ++drums;
  }
  instruments = static_cast<std::int16_t>(size / 2 - static_cast<std::uint32_t>(drums));
}

void read_tempo() {
  read_byte();  // the meta event's length byte, always 3
  tempo = 0;
  for (int i = 0; i < 3; ++i) tempo = (tempo << 8) | read_byte();
  if (tempo != 0) faktor = std::bit_cast<float>(tempo_factor(tempo));
}

void read_loop_controller(xmi_state& state) {
  std::uint8_t number = read_byte();
  if (number == controller_loop_start) {
    state.loop_start = state.position;
    state.loop_seen = true;
  } else if (number == controller_loop_end && state.loop_seen) {
    if (state.loop_counter > 0) state.position = state.loop_start;
    --state.loop_counter;
  }
}

void read_meta_length(xmi_state& state) {
  std::uint8_t type = read_byte();
  if (type >= 0x80 || in.ended) {
    // No meta type: the status byte alone is taken.
    report("\nUnknown meta event: %X at pos: %" PRIu64 "\n", type, state.position);
    state.form = event_form::stray;
    state.length = 1;
    return;
  }
  state.form = event_form::meta;
  state.counted = true;
  for (const meta_event_length& meta : meta_event_lengths) {
    if (meta.type != type) continue;
    state.counted = meta.counted;
    state.length = meta.length + (meta.counted ? read_byte() : 0);
    if (type == meta_port) state.drop = true;
    if (type == meta_end_of_track) state.end = true;
    if (type == meta_tempo) read_tempo();
    return;
  }
  report("\nUnknown meta event: %X at pos: %" PRIu64 "\n", type, state.position);
  state.length = 3 + read_byte();  // copied whole, its length counted by its own length byte
}

// Reads `event` and decides the event's form and length, reading on where the
// event needs it.
void read_event_length(xmi_state& state) {
  event = read_byte();
  state.counted = false;
  if (in.ended) {
    state.form = event_form::none;
    state.length = 0;
    return;
  }
  if (event < 0x80) {
    report("\nUnknown event: %X at pos: %" PRIu64 "\n", event, state.position);
    state.form = event_form::stray;
    state.length = 0;  // the byte is read again as the interval
    return;
  }
  std::uint8_t kind = event & 0xF0;
  if (kind != 0xF0) {
    state.form = event_form::channel;
    state.length = channel_event_lengths[(kind >> 4) - 8];
    if (kind == status_note_on) note = read_byte() & 0x7F;
    if (kind == status_controller) read_loop_controller(state);
  } else if (event == status_sysex) {
    state.form = event_form::sysex;
    state.length = 2 + read_byte();
  } else {
    read_meta_length(state);
  }
}

// Writes byte `index` of the current event (the status byte is 0) in the form
// a MIDI file needs.
void write_event_byte(const xmi_state& state, int index, std::uint8_t byte) {
  switch (state.form) {
    case event_form::channel:
      dos_write(out, index == 0 ? byte : byte & 0x7F);
      break;
    case event_form::sysex:
      if (index == 1) {
        write_deltatime(byte);  // the length as a variable-length number
      } else if (index == 0 || (index == state.length - 1 && byte == status_end_of_sysex)) {
        dos_write(out, byte);
      } else {
        dos_write(out, byte & 0x7F);
      }
      break;
    case event_form::meta:
      if (index == 0) {
        dos_write(out, status_meta);
      } else if (index == 2) {
        write_deltatime(state.counted ? byte : static_cast<std::uint32_t>(state.length - 3));
      } else {
        dos_write(out, byte);
      }
      break;
    case event_form::stray:
    case event_form::none:
      break;
  }
}

// Copies the event's bytes from its position (moved to the loop start by a loop end).
void copy_event(const xmi_state& state) {
  dos_seek(in, static_cast<std::int64_t>(state.position), SEEK_SET);
  for (int i = 0; i < state.length; ++i) {
    std::uint8_t byte = read_byte();
    if (!state.drop) write_event_byte(state, i, byte);
  }
  if (state.form == event_form::stray) {
    for (std::uint8_t byte : empty_text_event) dos_write(out, byte);
  }
}

void convert_event(xmi_state& state) {
  state.position = input_offset();
  show_progress(state.position);
  read_event_length(state);
  if (state.form == event_form::none) return;  // the input ended behind the last event
  copy_event(state);
  if ((event & 0xF0) == status_note_on) read_notelength();
  if (state.drop) {
    state.drop = false;
    return;
  }
  read_deltatime();
  write_time();
}

void write_header(const std::array<std::uint8_t, midi_header_size>& header) {
  for (std::uint8_t byte : header) dos_write(out, byte);
}

// Ends a track that the input left without an end-of-track event, then fills
// in the track length: everything behind the first 22 bytes.
void finish_file(const xmi_state& state) {
  show_progress(input_offset() + 1);
  dos_seek(out, 0, SEEK_END);
  if (!state.end) {
    for (std::uint8_t byte : end_of_track_event) dos_write(out, byte);
    dos_write(out, 0x00);  // the delta time behind it, as behind every event
  }
  size = static_cast<std::uint32_t>(dos_tell(out) - track_data_offset);
  std::array<std::uint8_t, midi_header_size> header = midi_header;
  for (int i = 0; i < 4; ++i) header[track_length_offset + i] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
  dos_seek(out, 0, SEEK_SET);
  write_header(header);
}

void decode_xmi() {
  xmi_state state;
  start_file(state);
  if (!scan_marker("XMIDTIMB")) missing_marker("XMIDTIMB");
  size = read_u32be();
  read_timbres();
  if (!scan_marker("EVNT")) missing_marker("EVNT");
  dos_seek(in, 4, SEEK_CUR);  // the event chunk's size
  write_header(midi_header);
  while (!state.end && !in.ended) convert_event(state);
  finish_file(state);
}

// ---------------------------------------------------------------------------
// Front end
// ---------------------------------------------------------------------------

// A decimal number with optional leading white space and sign; no digits give 0.
// Only the low 16 bits count, so the number may wrap round freely.
std::int16_t read_decimal(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  unsigned long value = 0;
  while (std::isdigit(static_cast<unsigned char>(*text))) value = value * 10 + static_cast<unsigned long>(*text++ - '0');
  if (negative) value = 0 - value;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// An option begins with "/"; an argument with a further "/" is an absolute path.
bool is_option(const std::string& argument) {
  return argument.starts_with('/') && argument.find('/', 1) == std::string::npos;
}

// Sets `quiet` and `loop`; 1 on an option letter that is neither Q nor L.
std::int16_t check_options(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (!is_option(argv[i])) continue;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(argv[i][1])));
    if (letter == options[0]) {
      quiet = 1;
    } else if (letter == options[1]) {
      loop = read_decimal(argv[i] + 2);
    } else {
      return 1;
    }
  }
  return 0;
}

void write_statistic() {
  std::printf("\n\nInput  XMI-File:       %s", inname.c_str());
  std::printf("\nOutput MID-File:       %s", outname.c_str());
  std::printf("\nSize of MID-File:      %lu", static_cast<unsigned long>(size + track_data_offset));
  std::printf("\nNumber of instruments: %i", instruments);
  std::printf("\nNumber of drums:       %i", drums);
  std::printf("\nMax. voices at a time: %i\n\n", voices);
}

bool has_extension(const std::string& path) { return dos_name_part(path).find('.') != std::string::npos; }

std::string output_name(int argc, char* argv[]) {
  if (argc > 2 && !is_option(argv[2])) {
    std::string name = argv[2];
    return has_extension(name) ? name : name + output_extension;
  }
  return inname.substr(0, inname.find('.')) + output_extension;
}

void open_streams(const std::string& input_path) {
  if (!dos_open(in, input_path)) fail("Couldn't open input file!\n");
  if (dos_same_file(input_path, outname)) fail("Output file would overwrite the input file!\n");
  if (!dos_create(out, outname)) fail("Error creating output file!\n");
}

int main(int argc, char* argv[]) {
  std::printf("\nXMI to MID converter version 1.2");
  std::printf("\nFree software, provided without any warranty.\n\n");
  if (argc < 2) {
    report("Usage: seqconv <xmi-file> [<mid-file>] [/Q] [/Lx]\n");
    report("       /Q  - quiet mode\n");
    report("       /Lx - loop x-times\n");
    return 1;
  }
  if (check_options(argc, argv) > 0) fail("Unknown option(s) specified !\n");
  start_run();

  std::string pattern = argv[1];
  if (!has_extension(pattern)) pattern += input_extension;
  find_record found;
  int result = find_first(pattern, found);
  if (result != 0) fail("Couldn't open input file!\n");
  while (result == 0) {
    inname = found.name;
    outname = output_name(argc, argv);
    open_streams(found.folder + inname);
    decode_xmi();
    if (!quiet) write_statistic();
    dos_close(in);
    dos_close(out);
    result = find_next(found);
  }
  return 255;  // every file converted
}

}  // namespace seqconv
