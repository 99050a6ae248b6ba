// The converter's global state and routines, for those who run a conversion
// without the front end: the fuzz entry point (from bytes in memory) and the
// tests of the note-off queue. The program itself is procedural over these
// globals; see seqconv.cpp for what each routine does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "dos.h"

namespace seqconv {

// One pending note-off; the queue keys it by the time it falls due.
struct queue_entry {
  std::uint8_t channel = 0;
  std::uint8_t key = 0;
};

extern std::int16_t quiet;
extern std::int16_t loop;
// Pending note-offs by their due time on the 64-bit clock, in the order they
// are written; among equal times in the order the tie rule of enqueue gives.
extern std::multimap<std::uint64_t, queue_entry> queue;
extern std::uint64_t now;  // output ticks from the start of the track to the current event
extern float faktor;
extern std::int16_t drums;
extern std::int16_t instruments;
extern std::int16_t voices;
extern std::int16_t queuelen;
extern std::uint8_t note;
extern std::uint8_t event;
extern std::uint32_t size;
extern std::uint32_t delta;
extern std::uint32_t notelen;
extern dos_stream out;
extern dos_stream in;

// Where messages about damaged input and failures go: the standard error
// stream, or nowhere when set to null.
extern std::FILE* error_stream;
// Called after the message of a failure, in place of ending the program with
// exit status 1 (which happens when it is null or returns). A caller that runs
// the conversion itself sets it to a routine that throws.
extern void (*failure_hook)();

// Sets the state a run of the program starts with (`faktor` 1.0, no tempo
// read), for a caller that converts a file of its own; each file of a run then
// starts with start_file inside decode_xmi, `faktor` carried over.
void start_run();
std::int16_t enqueue();
void write_time();
void decode_xmi();
int main(int argc, char* argv[]);

// The front end's reading of its arguments, for the fuzz entry of the command
// line: check_options sets `quiet` and `loop` from the options (1 on an unknown
// one); output_name names the output of the input file `inname`.
extern std::string inname;
std::int16_t check_options(int argc, char* argv[]);
std::string output_name(int argc, char* argv[]);

}  // namespace seqconv
