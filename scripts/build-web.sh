#!/usr/bin/env bash
# Builds the viewer: velmark's decoders and the songs' converter in WebAssembly
# and the page around them (web/), with Debian's emscripten.
#   scripts/build-web.sh [BUILD-FOLDER]    (default: build-web)
# Writes BUILD-FOLDER/viewer/ (the page: index.html, its script, its worker and
# the module), BUILD-FOLDER/velmark-viewer.html (the same page as one file, for
# opening from disk) and BUILD-FOLDER/velmark-viewer.zip (both). The compiler
# launcher (ccache) is taken from CMAKE_CXX_COMPILER_LAUNCHER, as in the other
# builds. Exits with 2 when emscripten is missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-web}"

command -v emcmake >/dev/null || { echo "emscripten is missing: bash scripts/setup.sh test"; exit 2; }
# Debian's emcc runs its JavaScript tools with the system's node modules (acorn).
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
# Optimised at -O2 (CMake's Release takes -O3), which compiles sooner: -O3 made
# the module 4.5 KB larger and its time over the benchmark corpus within the
# noise of -O2 (5% in alternating runs on a loaded machine). emcmake
# names node with a flag that node 20 refuses as the test emulator; nothing here
# runs through it, but CMake checks it: plain node does.
mkdir -p "$build"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DBUILD_TESTING=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j2 --target viewer
