#!/usr/bin/env bash
# Tests the viewer (web/) against velmark itself: builds it (build-web.sh),
# has the native velmark convert the sample archives (and a damaged one, and
# one of a hostile name), then
#   - node runs the viewer's module over the same archives and compares every
#     file it writes with velmark's, byte for byte (tests/web/node_test.cjs);
#     then the same over the benchmark corpus's game archives (bench/make_corpus,
#     written once into build-web/corpus and kept until its writer changes);
#   - headless Chromium opens the page over http (a loopback server) and the
#     one-file page from disk, gives it the archives through its file input,
#     and checks what it shows and plays (tests/web/browser_test.py).
#   scripts/test-web.sh [NATIVE-BUILD]
#     NATIVE-BUILD: a build folder of this tree (default: build); velmark,
#     seqconv, lbxtool, make_samples and make_corpus are built in it first when
#     out of date.
# Needs the test group of scripts/setup.sh (emscripten, node, chromium and its
# driver, selenium, mido, PIL, axe-core in build-tools/).
#   scripts/test-web.sh --speed NATIVE-BUILD ARCHIVE-FOLDER [PAIRS]
#     the viewer's figures for scripts/bench.sh, one line each with its target:
#     its module under node against velmark over every archive of the folder,
#     each writing every file, timed in PAIRS alternating pairs (default 5),
#     the medians compared; the page's time in headless Chromium to show the
#     folder's largest archive; the download size of viewer/, plain and gzipped.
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
  pairs="${3:-5}"
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmark-web-speed-XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  # velmark writes every file beside a fresh copy of the archives (to the page
  # cache, as the module writes to its memory), then the module runs: pair by
  # pair, so a change in the machine's load falls on both sides alike.
  times=()
  for ((pair = 0; pair < pairs; pair++)); do
    rm -rf "$scratch/run"
    mkdir "$scratch/run"
    cp "$corpus"/*.[Ll][Bb][Xx] "$scratch/run/"
    start=$EPOCHREALTIME
    (cd "$scratch/run" && "$native/velmark" >/dev/null)
    end=$EPOCHREALTIME
    read -r module_seconds files < <(node "$root/tests/web/decode_time.cjs" "$web/viewer" "$corpus")
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $module_seconds")
  done
  printf '%s\n' "${times[@]}" | sort -n -k1,1 | awk '{ print $1 }' >"$scratch/native"
  printf '%s\n' "${times[@]}" | sort -n -k2,2 | awk '{ print $2 }' >"$scratch/module"
  median() { sed -n "$(((pairs + 1) / 2))p" "$1"; }
  awk -v m="$(median "$scratch/module")" -v v="$(median "$scratch/native")" -v f="$files" -v p="$pairs" 'BEGIN {
    printf "viewer module (wasm, node) over the archives: %.2f s for %d files against velmark %.2f s (medians of %d pairs): %.2fx (target <= 2x) %s\n",
      m, f, v, p, m / v, m / v <= 2 ? "PASS" : "MISS" }'
  # The page in headless Chromium, from the file chosen to its entries listed.
  largest=$(ls -S "$corpus"/*.[Ll][Bb][Xx] | head -n 1)
  read -r page_seconds entries < <(/usr/bin/python3 "$root/tests/web/page_time.py" "$web/viewer" "$largest")
  awk -v s="$page_seconds" -v e="$entries" -v n="$(basename "$largest")" -v b="$(stat -c %s "$largest")" 'BEGIN {
    printf "viewer page (Chromium) shows the largest archive, %s (%.1f MB, %d entries): %.2f s (target <= 1 s) %s\n",
      n, b / 1e6, e, s, s <= 1 ? "PASS" : "MISS" }'
  # What a visitor downloads: the files of viewer/, as they are and gzipped.
  plain=$(cat "$web"/viewer/* | wc -c)
  packed=0
  for file in "$web"/viewer/*; do packed=$((packed + $(gzip -9c "$file" | wc -c))); done
  awk -v p="$plain" -v z="$packed" 'BEGIN {
    printf "viewer download (viewer/): %.0f KB, %.0f KB gzipped (target <= 128 KB gzipped) %s\n",
      p / 1024, z / 1024, z <= 128 * 1024 ? "PASS" : "MISS" }'
  exit 0
fi
if ! cmake --build "$native" -j2 --target velmark seqconv lbxtool make_samples make_corpus >"$web/native-build.log" 2>&1; then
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

# The benchmark corpus's game archives (89 archives, 23 MB, 14668 files of 320
# MB written): kept in build-web/corpus until its writer changes (7 s to write),
# converted by velmark afresh each run and compared as the samples are (7 s).
corpus="$web/corpus"
stamp=$(cat "$root/bench/make_corpus.cpp" "$root"/testkit/*.h "$root"/testkit/*.cpp | sha256sum | cut -d' ' -f1)
if [ "$(cat "$corpus/stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$corpus" "$web/corpus.new"
  # The whole corpus is written (its huge archive too, 1.5 GiB), and only the game kept.
  "$native/bench/make_corpus" "$web/corpus.new" >/dev/null
  mkdir "$corpus"
  mv "$web/corpus.new/game"/* "$corpus/"
  rm -rf "$web/corpus.new"
  echo "$stamp" >"$corpus/stamp"
fi
converted="$work/corpus"
mkdir -p "$converted"
cp "$corpus"/*.LBX "$converted/"
(cd "$converted" && "$native/velmark" >/dev/null) || { echo "velmark does not convert the corpus"; status=1; }
echo "== the viewer's module under node against velmark: the benchmark corpus"
if node "$root/tests/web/node_test.cjs" "$web/viewer" "$converted"; then
  rm -rf "$converted"  # 320 MB; kept when a file differs
else
  status=1
fi
echo "== the viewer page in headless Chromium"
/usr/bin/python3 "$root/tests/web/browser_test.py" "$web" "$archives" "$work" "$axe" || status=1
exit "$status"
