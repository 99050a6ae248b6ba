"""Reads a GIF with Pillow and holds each frame, as a viewer shows it, against
the RGBA bytes the test expects.

    check_gif.py GIF RGBA...    frame i against the raw RGBA file i

Prints a line of facts, then one line per frame: 'ok', or how many pixels differ.
"""
import sys

from PIL import Image

im = Image.open(sys.argv[1])
print('frames=%d loop=%s transparent=%s' % (im.n_frames, im.info.get('loop'), 'transparency' in im.info))
for i, name in enumerate(sys.argv[2:]):
    if i >= im.n_frames:
        print('missing')
        continue
    im.seek(i)
    got = im.convert('RGBA').tobytes()
    with open(name, 'rb') as f:
        want = f.read()
    if len(got) != len(want):
        print('%d bytes, expected %d' % (len(got), len(want)))
        continue
    wrong = 0
    for p in range(0, len(want), 4):
        a, b = got[p:p + 4], want[p:p + 4]
        # a transparent pixel's colour is the reader's own
        if a != b and not (a[3] == 0 and b[3] == 0):
            wrong += 1
    print('ok' if wrong == 0 else '%d pixels differ' % wrong)
