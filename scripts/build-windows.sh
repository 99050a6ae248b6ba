#!/usr/bin/env bash
# Cross-builds the 32-bit Windows programs into build-windows/: velmark.exe and
# seqconv.exe side by side, and velmark-windows.zip for users, holding both
# programs and a short read-me; and child_probe.exe, which the Windows tests
# start (scripts/test-windows.sh), left out of the zip. Further arguments go to cmake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="$root/build-windows"
cmake -S "$root" -B "$folder" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$folder" -j"$(nproc)" --target velmark seqconv child_probe

stage="$folder/package/velmark"
rm -rf "$folder/package" "$folder/velmark-windows.zip"
mkdir -p "$stage"
cp "$folder/velmark.exe" "$folder/seqconv.exe" "$stage/"
sed 's/$/\r/' "$root/windows/README-windows.txt" >"$stage/README.txt"  # Windows line ends
(cd "$folder/package" && zip -q -X -r "$folder/velmark-windows.zip" velmark)
# SEQCONV.EXE for MS-DOS in seqconv-dos.zip beside it, made by the host's g++ (dos/).
cmake -S "$root/dos" -B "$folder/dos" >/dev/null && cmake --build "$folder/dos" -j"$(nproc)" --target seqconv_dos_zip >/dev/null &&
  cp "$folder/dos/seqconv-dos.zip" "$folder/"
echo "Windows programs: $folder/velmark.exe, $folder/seqconv.exe; for users: $folder/velmark-windows.zip and seqconv-dos.zip"
