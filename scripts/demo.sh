#!/usr/bin/env bash
# The quick look: installs what building needs (setup.sh's build group, nothing for
# the tests or Windows), builds velmark, seqconv, lbxtool and the sample writer into
# build/, writes the sample archives (made by our own code) into samples-out/ and
# extracts them there with velmark. Archives given as arguments are extracted as
# well, each next to itself.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh" build
# The tests are left out (their libraries are setup.sh's test group), unless the
# build folder has them already; scripts/test.sh switches them on.
testing=()
grep -qs '^BUILD_TESTING:BOOL=ON' "$root/build/CMakeCache.txt" || testing=(-DBUILD_TESTING=OFF)
echo "Building velmark, seqconv, lbxtool and make_samples in $root/build..."
# A unity build, as the test command's plain build: several sources compiled as
# one, in about half the time.
BUILD_TARGETS="velmark seqconv lbxtool make_samples" bash "$root/scripts/build.sh" build "${testing[@]}" \
  -DCMAKE_UNITY_BUILD=ON

out="$root/samples-out"
rm -rf "$out"
mkdir -p "$out"
"$root/build/make_samples" "$out" >/dev/null
echo "Sample archives written to $out:"
(cd "$out" && ls -1 ./*.LBX)

echo "Running velmark over them..."
(cd "$out" && "$root/build/velmark")
echo "Files made:"
(cd "$out" && ls -C --width=110 --ignore='*.LBX')
echo "What one archive holds, as lbxtool lists it:"
"$root/build/lbxtool" list "$out/PICTURES.LBX"

for archive in "$@"; do
  echo "Extracting $archive..."
  "$root/build/velmark" "$archive"
done
echo "The programs are in $root/build: velmark, seqconv and lbxtool ('lbxtool --help')."
