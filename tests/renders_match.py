"""Whether two MIDI files sound the same, rendered by fluidsynth.

renders_match.py FIRST SECOND

Both files are rendered by fluidsynth with the General MIDI sound font at
22050 Hz and read back with the wave module. They sound the same when

- the renders' lengths differ by no more than the timing bound at the first
  file's end (songs_match.py's, which the second file keeps) and one block of
  fluidsynth's rendering (64 frames), and
- per window of 50 ms, the brightness (RMS of each sample's change from the
  one before on its channel, which weighs an instrument's high partials)
  of one render correlates with the other's by at least BRIGHT, and the
  loudness (RMS of the samples) by at least LOUD.

Measured on the sample songs and corpus songs edited as edit_song.py does,
packed back as XMI and extracted: brightness 0.9967 and above, loudness 0.986
and above. Loudness is the weaker witness: where two parts sound an octave
apart (a bass under a chord), their common partials add or cancel by their
phase, and the few ms that XMI's timing moves a note by turn that by a third
in a window. High partials are many and their phases mixed either way.
The same songs with one instrument of their three to five changed (the
program 1 to 100 away, nothing else) correlate in brightness by 0.60 to
0.987, in 11 tries of 11; a song of one part by 0.69. BRIGHT = 0.993 lies
between, about twice the round trip's distance from 1 and half a wrong
song's; LOUD = 0.97 catches a part gone or moved by a beat.

Prints the lengths and the correlations; exit status 1 when they differ.
"""
import array
import math
import os
import subprocess
import sys
import tempfile
import wave

import mido

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import songs_match  # noqa: E402

SOUND_FONT = '/usr/share/sounds/sf2/TimGM6mb.sf2'
RATE = 22050
WINDOW = RATE // 20
BLOCK = 64
BRIGHT = 0.993
LOUD = 0.97


def render(midi, wav):
    subprocess.run(['fluidsynth', '-ni', '-q', '-F', wav, '-r', str(RATE), SOUND_FONT, midi],
                   check=True, stdout=subprocess.DEVNULL)


def envelopes(wav):
    """The length in s, and the loudness and brightness of each window."""
    with wave.open(wav) as sound:
        assert sound.getsampwidth() == 2 and sound.getframerate() == RATE, wav
        channels, frames = sound.getnchannels(), sound.getnframes()
        samples = array.array('h', sound.readframes(frames))
    if sys.byteorder == 'big':
        samples.byteswap()
    loud, bright = [], []
    step = WINDOW * channels
    for at in range(0, len(samples), step):
        chunk = samples[at:at + step]
        loud.append(math.sqrt(sum(s * s for s in chunk) / len(chunk)))
        change = sum((a - b) ** 2 for a, b in zip(chunk[channels:], chunk))
        bright.append(math.sqrt(change / len(chunk)))
    return frames / RATE, loud, bright


def correlation(xs, ys):
    n = min(len(xs), len(ys))
    xs, ys = xs[:n], ys[:n]
    mx, my = sum(xs) / n, sum(ys) / n
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    sxx = sum((x - mx) ** 2 for x in xs)
    syy = sum((y - my) ** 2 for y in ys)
    return sxy / math.sqrt(sxx * syy) if sxx and syy else float(xs == ys)


def end_bound(midi):
    """The timing bound at the song's end, in s."""
    end, tempos = 0.0, []
    for now, msg in songs_match.timed(midi):
        end = now
        if msg.type == 'set_tempo':
            tempos.append((now, msg.tempo))
    return songs_match.bound(tempos, end, end)


def main():
    first, second = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as folder:
        renders = []
        for n, midi in enumerate((first, second)):
            wav = os.path.join(folder, '%d.wav' % n)
            render(midi, wav)
            renders.append(envelopes(wav))
    (length_a, loud_a, bright_a), (length_b, loud_b, bright_b) = renders
    limit = end_bound(first) + BLOCK / RATE
    loud, bright = correlation(loud_a, loud_b), correlation(bright_a, bright_b)
    print('%s: %.3f s against %.3f s (bound %.1f ms), loudness %.4f, brightness %.4f'
          % (first, length_a, length_b, limit * 1000, loud, bright))
    same = abs(length_a - length_b) <= limit and loud >= LOUD and bright >= BRIGHT
    sys.exit(0 if same else 1)


if __name__ == '__main__':
    main()
