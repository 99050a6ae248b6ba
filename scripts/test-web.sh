#!/usr/bin/env bash
# Tests the viewer (web/) against velmark itself: builds it (build-web.sh),
# has the native velmark convert the sample archives (and a damaged one, and
# one of a hostile name), then
#   - node runs the viewer's module over the same archives and compares every
#     file it writes with velmark's, byte for byte (tests/web/node_test.cjs);
#   - headless Chromium opens the page over http (a loopback server) and the
#     one-file page from disk, gives it the archives through its file input,
#     and checks what it shows and plays (tests/web/browser_test.py).
#   scripts/test-web.sh [NATIVE-BUILD]
#     NATIVE-BUILD: a build folder of this tree (default: build); velmark,
#     seqconv, lbxtool and make_samples are built in it first when out of date.
# Needs the test group of scripts/setup.sh (emscripten, node, chromium and its
# driver, selenium, mido, PIL, axe-core in build-tools/).
#   scripts/test-web.sh --speed NATIVE-BUILD ARCHIVE-FOLDER
#     times the viewer's module under node against velmark over every archive
#     of the folder, each writing every file (scripts/bench.sh), one line.
# The viewer is built in build-web/; the test's files, screenshots among them,
# are left in build-web/test/. Exits with 1 when a check fails, 2 when the
# tests cannot run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
speed=false
if [ "${1:-}" = --speed ]; then
  speed=true
  shift
fi
native="$(cd "${1:-$root/build}" && pwd)"
web="$root/build-web"

for tool in node python3 chromium chromedriver; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: bash scripts/setup.sh test"; exit 2; }
done
axe="$root/build-tools/node_modules/axe-core/axe.min.js"
[ -f "$axe" ] || { echo "axe-core is missing: bash scripts/setup.sh test"; exit 2; }
status=0
mkdir -p "$web"
bash "$root/scripts/build-web.sh" "$web" >"$web/build.log" 2>&1 || { cat "$web/build.log"; exit 2; }

if $speed; then
  corpus="$(cd "$2" && pwd)"
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmark-web-speed-XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  cp "$corpus"/*.[Ll][Bb][Xx] "$scratch/"
  start=$EPOCHREALTIME
  (cd "$scratch" && "$native/velmark" >/dev/null)
  end=$EPOCHREALTIME
  read -r module_seconds files < <(node "$root/tests/web/decode_time.cjs" "$web/viewer" "$corpus")
  awk -v m="$module_seconds" -v v="$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" -v f="$files" 'BEGIN {
    printf "viewer module (wasm, node) over the archives: %.2f s for %d files against velmark %.2f s: %.2fx (target <= 2x) %s\n",
      m, f, v, m / v, m / v <= 2 ? "PASS" : "MISS" }'
  exit 0
fi
if ! cmake --build "$native" -j2 --target velmark seqconv lbxtool make_samples >"$web/native-build.log" 2>&1; then
  tail -n 20 "$web/native-build.log"
  echo "velmark does not build in $native"
  exit 2
fi

work="$web/test"
archives="$work/archives"
rm -rf "$work"
mkdir -p "$archives"
"$native/make_samples" "$archives" >/dev/null
/usr/bin/python3 "$root/tests/web/extra_archives.py" "$archives"
# velmark beside each archive, as a user runs it; a refusal leaves its message.
(
  cd "$archives"
  for archive in *.LBX; do
    "$native/velmark" "$archive" 2>"$archive.message" && rm "$archive.message"
  done
  # What lbxtool list says of them: the names and kinds the page must show.
  "$native/lbxtool" list --json *.LBX >listing.json 2>/dev/null
) || true

echo "== the viewer's module under node against velmark"
node "$root/tests/web/node_test.cjs" "$web/viewer" "$archives" || status=1
echo "== the viewer page in headless Chromium"
/usr/bin/python3 "$root/tests/web/browser_test.py" "$web" "$archives" "$work" "$axe" || status=1
exit "$status"
