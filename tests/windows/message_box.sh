#!/usr/bin/env bash
# What a Windows user sees: velmark.exe talks only through message boxes. Here it
# runs under wine on a display of its own (Xvfb), as a user starts it:
#  - a batch run shows a box captioned "Velmark" that says "Done";
#  - a broken archive shows the Linux build's message under the same caption.
# Each box is found by its caption (xdotool), its texts are read back by a
# Windows program (child_probe.exe texts), a screenshot of the screen is kept,
# Enter is pressed on it, and velmark.exe must then end: 0 after "Done", 1 after
# the error.
# Arguments: the Windows build folder (velmark.exe, child_probe.exe), the Linux
# build folder (velmark, make_samples), the wine prefix, the wine loader, and the
# folder the screenshots are kept in.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
windows=$1
linux=$2
prefix=$3
loader=$4
shots=$5
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/setup.sh test windows installs it)"; exit 1; }
done
mkdir -p "$shots"
work=$(mktemp -d "${TMPDIR:-/tmp}/velmark-boxes-XXXXXX")
xvfb=""
cleanup() {
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The boxes must open on this display: a wine session that is still ending
# (the tests before this one ran without a display) is waited for first.
timeout -k 10 120 env WINEPREFIX="$prefix" wineserver -w || WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAILED: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
run=(env VELMARK_WINE_DISPLAY="$DISPLAY" bash "$here/wine-run.sh" "$prefix" "$loader")

# Runs velmark.exe in a folder with the arguments given, answers its box, and
# checks the box and the exit status. Arguments: a name for the case (and its
# screenshot), the folder, the text the box must hold, the status, then
# velmark.exe's arguments.
answer_box() {
  local name=$1 folder=$2 text=$3 expected=$4 status=0 window texts
  shift 4
  (cd "$folder" && exec timeout -k 10 600 "${run[@]}" "$windows/velmark.exe" "$@" >"$work/$name.out" 2>"$work/$name.err") &
  local velmark=$!
  if ! window=$(timeout 300 xdotool search --sync --onlyvisible --name '^Velmark$' | head -n 1) || [ -z "$window" ]; then
    fail "$name: no window captioned Velmark came within 5 minutes"
    kill "$velmark" 2>/dev/null || true
    wait "$velmark" 2>/dev/null || true
    return
  fi
  texts=$(timeout 300 "${run[@]}" "$windows/child_probe.exe" texts Velmark </dev/null 2>/dev/null | tr -d '\r' || true)
  sleep 1  # the box's first paint
  import -window root "$shots/message-box-$name.png"
  echo "$name: a window captioned '$(xdotool getwindowname "$window")' holding: $(echo "$texts" | paste -sd '|')"
  grep -qxF -- "$text" <<<"$texts" || fail "$name: the box does not say '$text'"
  xdotool windowfocus --sync "$window" key --clearmodifiers Return
  wait "$velmark" || status=$?
  [ "$status" -eq "$expected" ] || fail "$name: velmark.exe ended with $status after Enter, not $expected"
  echo "$name: Enter pressed, velmark.exe ended with $status; screenshot $shots/message-box-$name.png"
}

# The batch run: every archive in the folder (no songs, so no converter runs).
mkdir -p "$work/samples" "$work/done" "$work/broken"
"$linux/make_samples" "$work/samples" >/dev/null
cp "$work/samples"/*.LBX "$work/done/"
rm "$work/done/MUSIC.LBX"
answer_box done "$work/done" "Done" 0

# A broken archive: the box holds the message the Linux build prints after its
# "Velmark: " caption.
printf 'not an archive at all, only text' >"$work/broken/BROKEN.LBX"
(cd "$work/broken" && "$linux/velmark" BROKEN.LBX 2>"$work/broken.linux") || true
message=$(sed 's/^Velmark: //' "$work/broken.linux")
answer_box broken "$work/broken" "$message" 1 BROKEN.LBX

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "velmark.exe's boxes show Done and the error text under the caption Velmark, and Enter answers them"
