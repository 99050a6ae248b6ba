#!/usr/bin/env bash
# Installs, builds, writes the sample archives and extracts them with velmark.
# Archives given as arguments are extracted as well (each next to itself).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh" build
BUILD_TARGETS="velmark seqconv make_samples" bash "$root/scripts/build.sh" build

out="$root/samples-out"
rm -rf "$out"
mkdir -p "$out"
"$root/build/make_samples" "$out"
echo "Sample archives written to $out:"
(cd "$out" && ls -1 ./*.LBX)

echo "Running velmark over them..."
(cd "$out" && "$root/build/velmark")
echo "Files made:"
(cd "$out" && ls -C --width=110 --ignore='*.LBX')

for archive in "$@"; do
  echo "Extracting $archive..."
  "$root/build/velmark" "$archive"
done
