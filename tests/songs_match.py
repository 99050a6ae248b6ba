"""Whether two MIDI files play the same song, as mido reads them.

songs_match.py FIRST SECOND [FIRST SECOND ...]

The same notes (channel, key, velocity) starting and ending at the same times,
and the same other events in the same order at the same times, each time within
the bound: by default half a tick of XMI's grid (1/255 s) and half an output
tick of 255 to the quarter at the slowest tempo either file sets. Note-off
velocities, seqconv's heading (a text of 50 characters at the start) and empty
texts at the start are not compared. Prints each pair's largest difference in
ms and what differs; exit status 1 when any pair differs.
"""
import sys

import mido


def read(path):
    notes, others, sounding, now, tempos = [], [], {}, 0.0, [500000]
    for msg in mido.MidiFile(path):
        now += msg.time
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
                tempos.append(msg.tempo)
            others.append((now, msg.copy(time=0)))
    return sorted(notes, key=lambda n: (n[0], n[1], n[3])), others, max(tempos)


def compare(first, second):
    a_notes, a_others, a_tempo = read(first)
    b_notes, b_others, b_tempo = read(second)
    bound = 1 / 255 + max(a_tempo, b_tempo) / 510e6
    worst, faults = 0.0, []
    if len(a_notes) != len(b_notes):
        faults.append('%d notes against %d' % (len(a_notes), len(b_notes)))
    for a, b in zip(a_notes, b_notes):
        if a[:3] != b[:3]:
            faults.append('note %s against %s' % (a, b))
        worst = max(worst, abs(a[3] - b[3]), abs(a[4] - b[4]))
    if len(a_others) != len(b_others):
        faults.append('%d other events against %d' % (len(a_others), len(b_others)))
    for (ta, a), (tb, b) in zip(a_others, b_others):
        if a != b:
            faults.append('%s against %s' % (a, b))
        worst = max(worst, abs(ta - tb))
    if worst > bound:
        faults.append('a time %.3f ms off, bound %.3f ms' % (worst * 1000, bound * 1000))
    print('%s %.3f ms' % (first, worst * 1000))
    for fault in faults[:10]:
        print('  ' + fault)
    return not faults


def main():
    pairs = list(zip(sys.argv[1::2], sys.argv[2::2]))
    same = [compare(first, second) for first, second in pairs]
    sys.exit(0 if pairs and all(same) else 1)


main()
