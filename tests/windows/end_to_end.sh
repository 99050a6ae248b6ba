#!/usr/bin/env bash
# velmark.exe and seqconv.exe as a user runs them, under wine, against the Linux
# build:
#  - the whole sample set extracted in a batch run: every file byte-identical to
#    the Linux build's, but the terrain sheet, whose tile pixels must all match
#    and whose labels must each leave dark ink inside their box and none outside;
#    a stray SEQCONV.exe in the current folder meanwhile is not run: velmark.exe
#    takes the one from its own folder;
#  - velmark.exe alone in its folder takes seqconv.exe from PATH, still not the
#    stray one (not with --shipped);
#  - a broken archive: the Linux build's line on the redirected standard error,
#    exit status 1;
#  - seqconv.exe on its own, on a wildcard: the Linux build's files, lines and
#    exit status.
# Every program start is one wine process: under emulation about a minute each,
# so the checks share runs (the batch run converts the 4 songs of the sample set
# through 4 more). Outputs go to files, never through a pipe.
# Arguments: [--shipped] the folder of velmark.exe and seqconv.exe, a Windows
# program that ends with 42 (the stray converter), the Linux build folder, then
# the command that runs a Windows program under wine. --shipped leaves out the
# run that needs a copy of velmark.exe alone in a folder. VELMARK_WINE_TIMEOUT
# (seconds, default 1200) ends a wine run that hangs.
set -euo pipefail
shipped=false
[ "$1" != --shipped ] || { shipped=true; shift; }
windows=$1
stray=$2
linux=$3
wine=(timeout -k 10 "${VELMARK_WINE_TIMEOUT:-1200}" "${@:4}")
work=$(mktemp -d "${TMPDIR:-/tmp}/velmark-e2e-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
started() { echo "$(date +%T) $*"; }
# A run's standard error without the emulator's notes of a crash in a helper of
# wine's that shares it (seen: the desktop process ending); a crash of the
# program itself shows in its exit status.
own_errors() {
  grep -v '^qemu: uncaught target signal' "$1" | tr -d '\r' || true
  if grep -q '^qemu: uncaught target signal' "$1"; then echo "(note: the emulator reported a crash of a process of wine's)" >&2; fi
}

mkdir -p "$work/linux" "$work/windows"
"$linux/make_samples" "$work/linux" >/dev/null
cp "$work/linux"/*.LBX "$work/windows/"
(cd "$work/linux" && "$linux/velmark" >"$work/linux.out")
songs=$(cd "$work/linux" && ls MUSIC_*.mid | wc -l)

# A stray converter in the current folder: were it run, its exit code 42 would end the run.
cp "$stray" "$work/windows/SEQCONV.exe"
started "batch run over the sample set: velmark.exe and $songs runs of seqconv.exe"
status=0
(cd "$work/windows" && "${wine[@]}" "$windows/velmark.exe" >"$work/windows.out" 2>"$work/windows.err") || status=$?
rm "$work/windows/SEQCONV.exe"
[ "$status" -eq 0 ] || fail "batch run, a stray SEQCONV.exe in the current folder: status $status, $(cat "$work/windows.err")"
[ "$(tr -d '\r' <"$work/windows.out")" = "Done" ] || fail "batch run printed '$(cat "$work/windows.out")', not Done"
[ -z "$(own_errors "$work/windows.err")" ] || fail "batch run wrote to standard error: $(cat "$work/windows.err")"

linux_files=$(cd "$work/linux" && ls)
windows_files=$(cd "$work/windows" && ls)
[ "$linux_files" = "$windows_files" ] ||
  fail "different files: $(diff <(echo "$linux_files") <(echo "$windows_files") | grep '^[<>]' | tr '\n' ' ')"
compared=0
for name in $linux_files; do
  [ -f "$work/windows/$name" ] || continue
  case "$name" in TERRAIN_???.bmp) continue ;; esac  # the sheet, checked below
  cmp -s "$work/linux/$name" "$work/windows/$name" || fail "$name differs from the Linux build's"
  compared=$((compared + 1))
done
echo "compared $compared files byte for byte"

sheet_check=$(cat <<'PYTHON'
import sys
from PIL import Image
Image.MAX_IMAGE_PIXELS = None
linux, windows, tiles = Image.open(sys.argv[1]).convert("RGB"), Image.open(sys.argv[2]).convert("RGB"), int(sys.argv[3])
if linux.size != windows.size:
    sys.exit(f"sheet sizes differ: {linux.size} and {windows.size}")
width, height = windows.size
# Slots of (20 + 3) x (2 * 18 + 3) pixels, 888 to a row, from (3, 3): the tile, then its label 3 pixels below.
tile_w, tile_h, gap, per_row = 20, 18, 3, 888
lp, wp = linux.load(), windows.load()
owner = {}
problems = []
for n in range(tiles):
    x0, y0 = (tile_w + gap) * (n % per_row) + gap, (2 * tile_h + gap) * (n // per_row) + gap
    for y in range(y0, min(y0 + tile_h, height)):
        for x in range(x0, min(x0 + tile_w, width)):
            owner[(x, y)] = "tile"
            if lp[x, y] != wp[x, y]:
                problems.append(f"tile {n} pixel ({x}, {y}) is {wp[x, y]}, the Linux build has {lp[x, y]}")
    # The label box: the slot's width, from 3 pixels below the tile to the next slot.
    ink = 0
    for y in range(y0 + tile_h + gap, min(y0 + 2 * tile_h + gap, height)):
        for x in range(x0, min(x0 + tile_w + gap, width)):
            owner.setdefault((x, y), "label")
            ink += max(wp[x, y]) < 128
    if y0 + tile_h + gap < height and ink < 10:
        problems.append(f"label of tile {n} has {ink} dark pixels: not legible")
for y in range(height):
    for x in range(width):
        if (x, y) not in owner and max(wp[x, y]) < 128:
            problems.append(f"dark pixel at ({x}, {y}) outside every tile and label")
            break
print("\n".join(problems[:20]))
sys.exit(1 if problems else 0)
PYTHON
)
tiles=$(cd "$work/linux" && ls TERRAIN_000_????.bmp | wc -l)
/usr/bin/python3 -c "$sheet_check" "$work/linux/TERRAIN_000.bmp" "$work/windows/TERRAIN_000.bmp" "$tiles" ||
  fail "the terrain sheet"
echo "checked the terrain sheet of $tiles tiles"
echo "a stray SEQCONV.exe in the current folder was not run"

# velmark.exe alone in its folder, seqconv.exe found through PATH: the stray one
# in the current folder still is not run, though the system's own search would
# look there before PATH.
if ! $shipped; then
mkdir -p "$work/stray" "$work/lone" "$work/tools"
cp "$work/linux/MUSIC.LBX" "$work/stray/"
cp "$stray" "$work/stray/SEQCONV.exe"
cp "$windows/velmark.exe" "$work/lone/"
cp "$windows/seqconv.exe" "$work/tools/"
started "velmark.exe alone in its folder, seqconv.exe on PATH"
status=0
(cd "$work/stray" && WINEPATH="Z:${work//\//\\}\\tools" "${wine[@]}" "$work/lone/velmark.exe" MUSIC.LBX \
  >/dev/null 2>"$work/stray.err") || status=$?
[ "$status" -eq 0 ] || fail "seqconv.exe on PATH, a stray one in the current folder: status $status, $(cat "$work/stray.err")"
for song in "$work/linux"/MUSIC_*.mid; do
  cmp -s "$song" "$work/stray/$(basename "$song")" || fail "seqconv.exe on PATH: $(basename "$song") differs"
done
echo "seqconv.exe on PATH was run, not the stray one in the current folder"
fi

# A broken archive: the message on the redirected standard error, and status 1.
mkdir -p "$work/broken"
printf 'not an archive at all, only text' >"$work/broken/BROKEN.LBX"
linux_status=0
(cd "$work/broken" && "$linux/velmark" BROKEN.LBX 2>"$work/broken.linux") || linux_status=$?
started "velmark.exe on a broken archive"
status=0
(cd "$work/broken" && "${wine[@]}" "$windows/velmark.exe" BROKEN.LBX >/dev/null 2>"$work/broken.windows") || status=$?
[ "$status" -eq 1 ] || fail "a broken archive ended with status $status, not 1"
[ "$status" -eq "$linux_status" ] || fail "a broken archive: status $status, the Linux build's $linux_status"
[ "$(own_errors "$work/broken.windows")" = "$(cat "$work/broken.linux")" ] ||
  fail "a broken archive reported '$(cat "$work/broken.windows")', the Linux build '$(cat "$work/broken.linux")'"
echo "a broken archive was reported as: $(tr -d '\r' <"$work/broken.windows")"

# seqconv.exe on its own: two songs of the sample set as XMI files (their
# entries copied raw, less the 16-byte entry header), both matched by one wildcard.
mkdir -p "$work/raw" "$work/songs-linux" "$work/songs-windows"
cp "$work/linux/MUSIC.LBX" "$work/raw/"
(cd "$work/raw" && "$linux/velmark" MUSIC.LBX /raw >/dev/null)
for pair in 000:Scale.xmi 001:MARCH.XMI; do
  tail -c +17 "$work/raw/MUSIC_${pair%%:*}.zun" >"$work/songs-linux/${pair#*:}"
  cp "$work/songs-linux/${pair#*:}" "$work/songs-windows/"
done
linux_status=0
(cd "$work/songs-linux" && "$linux/seqconv" '*.xmi' >"$work/songs.linux" 2>&1) || linux_status=$?
started "seqconv.exe on its own, two songs through one wildcard"
status=0
(cd "$work/songs-windows" && "${wine[@]}" "$windows/seqconv.exe" '*.xmi' >"$work/songs.windows" 2>&1) || status=$?
[ "$status" -eq 255 ] && [ "$linux_status" -eq 255 ] ||
  fail "seqconv: status $status, the Linux build's $linux_status; both should be 255"
# The progress lines return the cursor with \r, and lines end in \r\n on Windows.
[ "$(tr -d '\r' <"$work/songs.windows")" = "$(tr -d '\r' <"$work/songs.linux")" ] ||
  fail "seqconv printed '$(cat "$work/songs.windows")', the Linux build '$(cat "$work/songs.linux")'"
linux_files=$(cd "$work/songs-linux" && ls)
[ "$linux_files" = "$(cd "$work/songs-windows" && ls)" ] ||
  fail "seqconv wrote $(cd "$work/songs-windows" && ls | tr '\n' ' '), the Linux build $(echo $linux_files)"
for name in $linux_files; do
  cmp -s "$work/songs-linux/$name" "$work/songs-windows/$name" || fail "seqconv.exe: $name differs from the Linux build's"
done
echo "seqconv.exe wrote $(echo $linux_files) as the Linux build does"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "velmark.exe and seqconv.exe under wine write what the Linux build writes"
