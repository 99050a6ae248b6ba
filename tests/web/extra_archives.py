"""Writes the archives the viewer's tests add to the sample set:
    python3 extra_archives.py FOLDER
DAMAGED.LBX, whose signature is wrong, so velmark refuses it with a message,
and a copy of TABLES.LBX under a name made of markup, which the page must show
as text."""
import shutil
import sys
from pathlib import Path

# Shown as markup, it would run a script and draw a heading.
HostileName = '<img src=x onerror="document.title=1"><h1>X & Y.LBX'

folder = Path(sys.argv[1])
damaged = bytearray((folder / "TABLES.LBX").read_bytes())
damaged[2:6] = b"\x00\x00\x00\x00"
(folder / "DAMAGED.LBX").write_bytes(bytes(damaged))
shutil.copyfile(folder / "TABLES.LBX", folder / HostileName)
