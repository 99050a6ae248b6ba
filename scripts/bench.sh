#!/usr/bin/env bash
# Measures velmark, seqconv and lbxtool against their floors and peers over a game-sized
# corpus and prints one line per figure, each with its target and PASS or MISS, or UNSTABLE
# when its pairs still disagree by more than 2x after more of them (a loaded machine). The
# raw copy runs on a warm page cache for both sides: dropping the caches would time the disk
# that the whole machine shares (see bench/bench.py).
# Installs what it needs, builds a Release build in build-bench, writes the corpus there
# once (kept until its generator or the writer library changes) and takes a few minutes.
# Arguments go to bench/bench.py (for example --pairs 3, or --only 5 for one figure).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Beyond building and testing: the peers the figures compare with, and the memory meter.
bash "$root/scripts/setup.sh" build wildmidi sox time python3 fluidsynth timgm6mb-soundfont

folder="$root/build-bench"
mkdir -p "$folder"
log="$folder/build.log"
build() {
  cmake --build "$folder" -j"$(nproc)" --target "$@" >>"$log" 2>&1
}
echo "Building (Release) in $folder..."
cmake -S "$root" -B "$folder" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$log" 2>&1 &&
  build velmark seqconv make_corpus spawn_each || {
  tail -n 40 "$log"
  echo "The build failed; its whole output is in $log"
  exit 1
}
# lbxtool is measured when the tree has it and it builds.
targets=$(cmake --build "$folder" --target help 2>/dev/null || true)
if grep -qw lbxtool <<<"$targets"; then
  build lbxtool || {
    echo "lbxtool does not build (see $log); its figure is left out"
    [ ! -f "$folder/lbxtool" ] || rm "$folder/lbxtool"
  }
fi

corpus="$folder/corpus"
stamp=$(cat "$root/bench/make_corpus.cpp" "$root"/testkit/*.h "$root"/testkit/*.cpp | sha256sum | cut -d' ' -f1)
if [ "$(cat "$corpus/stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "Writing the corpus into $corpus..."
  rm -rf "$corpus" "$corpus.new"
  "$folder/bench/make_corpus" "$corpus.new"
  sync  # so writing it back to disk does not run into the measurements
  mv "$corpus.new" "$corpus"
  echo "$stamp" >"$corpus/stamp"
fi

status=0
/usr/bin/python3 "$root/bench/bench.py" --build "$folder" --corpus "$corpus" --work "$folder/work" "$@" || status=$?
# SEQCONV.EXE under DOSBox over the corpus's songs, beside the Linux build: a ratio, no target.
! command -v dosbox >/dev/null || bash "$root/scripts/test-dos.sh" --speed "$folder" "$corpus/songs" || status=$?
# The viewer's decoders in WebAssembly (node) against velmark over the game's archives: target 2x.
! command -v emcmake >/dev/null || bash "$root/scripts/test-web.sh" --speed "$folder" "$corpus/game" || status=$?
echo "Total time: ${SECONDS} s"
exit "$status"
