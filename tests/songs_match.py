"""Whether two MIDI files play the same song, as mido reads them.

songs_match.py FIRST SECOND [FIRST SECOND ...]

The same notes (channel, key, velocity) starting and ending at the same times,
and the same other events in the same order at the same times, each time
within the bound of XMI's timing: half a step of seqconv's grid, ceil(f)/2
output ticks, where f is seqconv's factor (2000000 / tempo, 1 before the first
tempo event) when the time was counted (a note's end is counted from its start,
at the factor of its start) and an output tick lasts tempo/255 microseconds at
the time itself; the first file's tempo map gives both. Note-off velocities,
seqconv's heading (a text of 50 characters at the start) and empty texts at
the start are not compared. Prints each pair's largest difference in ms and
what differs; exit status 1 when any pair differs.
"""
import math
import sys

import mido


def timed(path):
    """The file's messages in the order they play, each with its time in s.

    As mido's own playing order (the tracks merged by tick, the earlier track
    first), without the copy of every message that costs mido's iteration most
    of its time over a corpus of songs.
    """
    song = mido.MidiFile(path)
    merged = []
    for track in song.tracks:
        tick = 0
        for msg in track:
            tick += msg.time
            merged.append((tick, msg))
    merged.sort(key=lambda item: item[0])
    now, last, tempo = 0.0, 0, 500000
    for tick, msg in merged:
        now += mido.tick2second(tick - last, song.ticks_per_beat, tempo)
        last = tick
        if msg.type == 'set_tempo':
            tempo = msg.tempo
        yield now, msg


def read(path):
    notes, others, sounding, tempos = [], [], {}, []
    for now, msg in timed(path):
        if msg.type == 'note_on' and msg.velocity > 0:
            sounding.setdefault((msg.channel, msg.note), []).append((now, msg.velocity))
        elif msg.type in ('note_off', 'note_on'):
            start, velocity = sounding[(msg.channel, msg.note)].pop(0)
            notes.append((msg.channel, msg.note, velocity, start, now))
        elif msg.type == 'end_of_track':
            continue
        elif msg.type == 'text' and now == 0 and len(msg.text) in (0, 50):
            continue
        else:
            if msg.type == 'set_tempo':
                tempos.append((now, msg.tempo))
            others.append((now, msg.copy(time=0)))
    return sorted(notes, key=lambda n: (n[0], n[1], n[3])), others, tempos


def tempos_around(tempos, t):
    """The tempos in force just before t and at t (None before the first)."""
    before = [tempo for at, tempo in tempos if at < t - 1e-9]
    upto = [tempo for at, tempo in tempos if at <= t + 1e-9]
    return (before[-1] if before else None), (upto[-1] if upto else None)


def bound(tempos, counted_at, t):
    """Half a step of seqconv's grid for a time counted at one moment and falling at another, in s."""
    worst = 0.0
    for counted in tempos_around(tempos, counted_at):
        factor = 2000000 / counted if counted else 1.0
        for tempo in tempos_around(tempos, t):
            worst = max(worst, math.ceil(factor) / 2 * (tempo or 500000) / 255e6)
    return worst + 1e-6


def compare(first, second):
    a_notes, a_others, tempos = read(first)
    b_notes, b_others, _ = read(second)
    worst, faults = 0.0, []

    def at(what, ta, tb, counted_at):
        nonlocal worst
        worst = max(worst, abs(ta - tb))
        limit = bound(tempos, counted_at, ta)
        if abs(ta - tb) > limit:
            faults.append('%s %.3f ms off, bound %.3f ms' % (what, abs(ta - tb) * 1000, limit * 1000))

    if len(a_notes) != len(b_notes):
        faults.append('%d notes against %d' % (len(a_notes), len(b_notes)))
    for a, b in zip(a_notes, b_notes):
        if a[:3] != b[:3]:
            faults.append('note %s against %s' % (a, b))
        at('the start of %s' % (a,), a[3], b[3], a[3])
        at('the end of %s' % (a,), a[4], b[4], a[3])
    if len(a_others) != len(b_others):
        faults.append('%d other events against %d' % (len(a_others), len(b_others)))
    for (ta, a), (tb, b) in zip(a_others, b_others):
        if a != b:
            faults.append('%s against %s' % (a, b))
        at(str(a), ta, tb, ta)
    print('%s %.3f ms' % (first, worst * 1000))
    for fault in faults[:10]:
        print('  ' + fault)
    return not faults


def main():
    pairs = list(zip(sys.argv[1::2], sys.argv[2::2]))
    same = [compare(first, second) for first, second in pairs]
    sys.exit(0 if pairs and all(same) else 1)


if __name__ == '__main__':
    main()
