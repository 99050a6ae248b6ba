"""Edits a MIDI file of one track as a user does in a MIDI editor, with mido.

edit_song.py HOW FILE

HOW is
  edit        the first note two semitones up, the second one moved later by a
              third of a quarter, program 40 (a violin) on the first note's
              channel from the start, and a slower tempo halfway through;
  instrument  the first program change only: another instrument, 64 programs
              away (a piano becomes a reed, strings become a lead synth), for
              a song that must no longer sound the same.
The file is written over in place.
"""
import sys

import mido


def edit(song, events):
    ons = [e for e in events if e[1].type == 'note_on' and e[1].velocity > 0]

    def off_of(on):
        return next(e for e in events[events.index(on) + 1:] if e[1].type in ('note_on', 'note_off')
                    and e[1].note == on[1].note and e[1].channel == on[1].channel)

    first, second = ons[0], ons[1]
    first_off, second_off = off_of(first), off_of(second)
    for e in (first, first_off):
        e[1] = e[1].copy(note=e[1].note + 2)
    for e in (second, second_off):
        e[0] += song.ticks_per_beat // 3
    end = max(e[0] for e in events)
    events.append([0, mido.Message('program_change', channel=first[1].channel, program=40)])
    events.append([end // 2, mido.MetaMessage('set_tempo', tempo=700000)])


def instrument(song, events):
    change = next(e for e in events if e[1].type == 'program_change')
    change[1] = change[1].copy(program=(change[1].program + 64) % 128)


def main():
    how, path = sys.argv[1:3]
    song = mido.MidiFile(path)
    track, now, events = song.tracks[0], 0, []
    for msg in track:
        now += msg.time
        events.append([now, msg])
    if how == 'instrument':
        instrument(song, events)
    else:
        edit(song, events)
        # The song's end a quarter behind its last event.
        events = [e for e in events if e[1].type != 'end_of_track']
        events.sort(key=lambda e: e[0])
        events.append([events[-1][0] + song.ticks_per_beat, mido.MetaMessage('end_of_track')])
    track.clear()
    last = 0
    for at, msg in events:
        track.append(msg.copy(time=at - last))
        last = at
    song.save(path)


main()
