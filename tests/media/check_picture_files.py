"""Reads the GIF and the sprite sheet of pictures back with Pillow and holds them
against the BMP frames that velmark wrote of the same pictures.

    check_picture_files.py gif GIF BMP...      the frames of the GIF, frame i against BMP i
    check_picture_files.py sheet PNG JSON BMP... the rectangles of the JSON cut from the sheet

Prints one line per frame: 'ok', or what differs; and first a line of facts.
A pixel that is magenta in the BMP must be transparent (alpha 0) where the
picture has a transparent colour, else opaque magenta; every other pixel must be
opaque and of the BMP's colour.
"""
import json
import sys

from PIL import Image

MAGENTA = (255, 0, 255)


def compare(rgba, bmp_name, transparent):
    ref = Image.open(bmp_name).convert('RGB')
    if rgba.size != ref.size:
        return 'size %s, BMP %s' % (rgba.size, ref.size)
    wrong = 0
    for (r, g, b, a), want in zip(rgba.getdata(), ref.getdata()):
        if want == MAGENTA and transparent:
            wrong += a != 0
        else:
            wrong += a != 255 or (r, g, b) != want
    return 'ok' if wrong == 0 else '%d pixels differ' % wrong


def check_gif(gif_name, bmps):
    im = Image.open(gif_name)
    transparent = 'transparency' in im.info
    print('frames=%d loop=%s duration=%s transparent=%s' %
          (im.n_frames, im.info.get('loop'), im.info.get('duration'), transparent))
    for i, bmp in enumerate(bmps):
        if i >= im.n_frames:
            print('missing')
            continue
        im.seek(i)
        print(compare(im.convert('RGBA'), bmp, transparent))


def check_sheet(png_name, json_name, bmps):
    sheet = Image.open(png_name)
    with open(json_name, encoding='utf-8') as f:
        doc = json.load(f)
    meta = doc['meta']
    print('mode=%s size=%dx%d meta=%dx%d frames=%d image=%s' %
          (sheet.mode, sheet.size[0], sheet.size[1], meta['size']['w'], meta['size']['h'],
           len(doc['frames']), meta['image']))
    for frame, bmp in zip(doc['frames'], bmps):
        r = frame['frame']
        cell = sheet.convert('RGBA').crop((r['x'], r['y'], r['x'] + r['w'], r['y'] + r['h']))
        print(compare(cell, bmp, True))


if sys.argv[1] == 'gif':
    check_gif(sys.argv[2], sys.argv[3:])
else:
    check_sheet(sys.argv[2], sys.argv[3], sys.argv[4:])
