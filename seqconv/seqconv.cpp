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
// `faktor`, which the tempo events set.
//
// How names, clashes and damaged input are handled:
// - Options begin with "/", but an argument with a further "/" in it is an
//   absolute path (input or output name), not an option.
// - Names have no length limit. An input argument with a folder part is looked
//   for and opened in that folder; the output still takes the found name (cut at
//   its first ".", plus ".MID") and goes to the current folder, unless a second
//   argument names it (with its own folder part if it has one).
// - An output name that leads to the input file itself is refused.
// - An input without the "XMIDTIMB" or "EVNT" marker ends the run with a message,
//   and the output file begun for it is removed.
// - A tempo of 0 leaves `faktor` as it was.
// - Durations of more than 4 bytes and delta times beyond the 4-byte limit are
//   cut to 2^28 - 1, with a message; a duration cut off by the end of the input
//   is queued with the bytes that were read.
// - An event of unknown length met before any known event has its status byte
//   passed over, so the event loop always moves on.

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "dos.h"
#include "midi.h"

namespace seqconv {

// One pending note-off.
struct queue_entry {
  std::uint8_t channel = 0;
  std::uint8_t key = 0;
  std::uint32_t ticks = 0;  // output ticks from the current event to this note-off
  std::unique_ptr<queue_entry> next;

  // Releases the rest of the list one entry after the other, however long it is.
  ~queue_entry() {
    std::unique_ptr<queue_entry> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
  }
};

// ---------------------------------------------------------------------------
// Global state
// ---------------------------------------------------------------------------

constexpr char options[2] = {'Q', 'L'};  // index 0: /Q, index 1: /L
std::int16_t quiet = 0;
std::int16_t loop = 0;
std::unique_ptr<queue_entry> queue;  // pending note-offs, ascending by ticks
float faktor = 1.0f;                 // output ticks per input tick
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

constexpr const char* input_extension = ".XMI";
constexpr const char* output_extension = ".MID";
constexpr std::uint32_t max_timbre_pairs = 16384;

// What decode_xmi keeps of its own for one file.
struct xmi_state {
  std::uint32_t position = 0;    // offset of the current event's status byte
  int length = 0;                // the current event's length; the previous one's when unknown
  bool end = false;              // end of track seen
  bool drop = false;             // the current event is read but not written
  std::uint32_t loop_start = 0;  // position of the latest loop-start controller
  long loop_counter = 0;         // replays left; wide enough never to wrap round
};

void read_notelength();
std::int16_t enqueue();
void read_deltatime();
void write_time();
void write_deltatime(std::uint32_t value);
void write_noteoff(std::uint8_t channel, std::uint8_t key);

// ---------------------------------------------------------------------------
// Small services
// ---------------------------------------------------------------------------

[[noreturn]] void fail(const char* message) {
  std::fputs(message, stderr);
  std::exit(1);
}

// A byte of the input; the end of the input reads as 0xFF.
std::uint8_t read_byte() { return static_cast<std::uint8_t>(dos_read(in)); }

std::uint32_t input_offset() { return static_cast<std::uint32_t>(dos_tell(in)); }

// Input ticks to output ticks: value * faktor + 0.5, truncated, each value on its own.
std::uint32_t scale(std::uint32_t ticks) {
  long double scaled = static_cast<long double>(ticks) * faktor + 0.5L;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(scaled));
}

void show_progress(std::uint32_t offset) {
  if (!quiet) std::printf("%06lu Bytes processed\r", static_cast<unsigned long>(offset));
}

// ---------------------------------------------------------------------------
// Note-off queue and delta times
// ---------------------------------------------------------------------------

// Reads a note's duration, scales it and queues its note-off.
void read_notelength() {
  std::uint32_t position = input_offset();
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
    std::fprintf(stderr, "\nNote length of more than 4 bytes at pos: %lu, taken as %lu\n",
                 static_cast<unsigned long>(position), static_cast<unsigned long>(max_variable_length));
    value = max_variable_length;
  }
  notelen = scale(value);
  if (enqueue() == -1) fail("\nno memory for queue-entry available!\n");
}

// Puts the note-off of the current note into the queue, ascending by ticks. Among
// equal ticks the new entry goes in front of the ones there, except when the head
// has that value: then it goes directly behind the head.
std::int16_t enqueue() {
  std::unique_ptr<queue_entry> entry(new (std::nothrow) queue_entry);
  if (!entry) return -1;
  entry->channel = event & 0x0F;
  entry->key = note;
  entry->ticks = notelen;

  if (!queue || queue->ticks > entry->ticks) {
    entry->next = std::move(queue);
    queue = std::move(entry);
  } else {
    queue_entry* reached = queue.get();
    while (reached->next && reached->next->ticks < entry->ticks) reached = reached->next.get();
    entry->next = std::move(reached->next);
    reached->next = std::move(entry);
  }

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
// the delta time that is left up to the next event; the rest of the queue moves on.
void write_time() {
  std::uint32_t written = 0;
  while (queue && queue->ticks <= delta) {
    write_deltatime(queue->ticks - written);
    write_noteoff(queue->channel, queue->key);
    written = queue->ticks;
    queue = std::move(queue->next);
    --queuelen;
  }
  for (queue_entry* entry = queue.get(); entry != nullptr; entry = entry->next.get()) entry->ticks -= delta;
  write_deltatime(delta - written);
}

// Writes a variable-length number: 7 bits per byte, most significant first,
// bit 7 set on all bytes but the last.
void write_deltatime(std::uint32_t value) {
  if (value > max_variable_length) {
    std::fprintf(stderr, "\nDelta time %lu too large, written as %lu\n", static_cast<unsigned long>(value),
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

void start_file(xmi_state& state) {
  queuelen = 0;
  voices = 0;
  instruments = 0;
  drums = 0;
  queue.reset();  // note-offs left from the previous file are dropped unwritten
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
  std::fprintf(stderr, "\nNo \"%s\" found in %s, nothing converted!\n", marker, inname.c_str());
  dos_close(out);
  std::remove(outname.c_str());
  std::exit(1);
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
  if (tempo != 0) faktor = static_cast<float>(tempo_scale / tempo);
}

void read_loop_controller(xmi_state& state) {
  std::uint8_t number = read_byte();
  if (number == controller_loop_start) {
    state.loop_start = state.position;
  } else if (number == controller_loop_end) {
    if (state.loop_counter > 0) state.position = state.loop_start;
    --state.loop_counter;
  }
}

void read_meta_length(xmi_state& state) {
  std::uint8_t type = read_byte();
  for (const meta_event_length& meta : meta_event_lengths) {
    if (meta.type != type) continue;
    state.length = meta.length + (meta.counted ? read_byte() : 0);
    if (type == meta_port) state.drop = true;
    if (type == meta_end_of_track) state.end = true;
    if (type == meta_tempo) read_tempo();
    return;
  }
  std::fprintf(stderr, "\nUnknown meta event: %X at pos: %lu\n", type, static_cast<unsigned long>(state.position));
}

// Reads `event` and decides its length, reading on where the event needs it.
void read_event_length(xmi_state& state) {
  event = read_byte();
  if (event < 0x80) {
    std::fprintf(stderr, "\nUnknown event: %X at pos: %lu\n", event, static_cast<unsigned long>(state.position));
    return;
  }
  std::uint8_t kind = event & 0xF0;
  if (kind != 0xF0) {
    state.length = channel_event_lengths[(kind >> 4) - 8];
    if (kind == status_note_on) note = read_byte();
    if (kind == status_controller) read_loop_controller(state);
  } else if (event == status_sysex) {
    state.length = 2 + read_byte();
  } else {
    read_meta_length(state);
  }
}

// Copies the event's bytes from its position (moved to the loop start by a loop end).
void copy_event(const xmi_state& state) {
  dos_seek(in, static_cast<long>(state.position), SEEK_SET);
  if (state.length == 0 && event >= 0x80) read_byte();  // nothing known to copy: move on
  for (int i = 0; i < state.length; ++i) {
    std::uint8_t byte = read_byte();
    if (!state.drop) dos_write(out, byte);
  }
}

void convert_event(xmi_state& state) {
  state.position = input_offset();
  show_progress(state.position);
  read_event_length(state);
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

// Fills in the track length: everything behind the first 22 bytes.
void finish_file() {
  show_progress(input_offset() + 1);
  dos_seek(out, 0, SEEK_END);
  size = static_cast<std::uint32_t>(dos_tell(out)) - track_data_offset;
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
  finish_file();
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
    std::fputs("Usage: seqconv <xmi-file> [<mid-file>] [/Q] [/Lx]\n", stderr);
    std::fputs("       /Q  - quiet mode\n", stderr);
    std::fputs("       /Lx - loop x-times\n", stderr);
    return 1;
  }
  if (check_options(argc, argv) > 0) fail("Unknown option(s) specified !\n");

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
  return result;  // -1 after the last file: exit status 255
}

}  // namespace seqconv

int main(int argc, char* argv[]) { return seqconv::main(argc, argv); }
