#!/usr/bin/env bash
# Builds the Windows programs (scripts/build-windows.sh) and tests them under
# wine: the unit tests cross-built with GoogleTest, the end-to-end run over the
# sample set against the Linux build, and the import tables of the .exe files.
# Argument: a Linux build folder holding velmark, seqconv and make_samples
# (default: build-windows-linux, built here).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
start=$SECONDS
bash "$root/scripts/build-windows.sh"

linux=${1:-}
if [ -z "$linux" ]; then
  linux="$root/build-windows-linux"
  BUILD_TARGETS="velmark seqconv make_samples" bash "$root/scripts/build.sh" build-windows-linux -DBUILD_TESTING=OFF
fi
linux="$(cd "$linux" && pwd)"

# The tests run the 32-bit programs where this machine runs 32-bit programs.
# Where its kernel refuses them, wine32 cannot start, and the same Windows code
# is built for 64 bits and run under wine64 instead.
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  tests="$root/build-windows"
  toolchain=i686
  loader=/usr/lib/wine/wine
else
  echo "This machine cannot run 32-bit programs: the Windows tests run a 64-bit build under wine64."
  tests="$root/build-windows64"
  toolchain=x86_64
  loader=/usr/lib/wine/wine64
fi
prefix="$tests/wineprefix"
runner=(bash "$root/tests/windows/wine-run.sh" "$prefix" "$loader")
cmake -S "$root" -B "$tests" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$toolchain-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON "-DCMAKE_CROSSCOMPILING_EMULATOR=$(IFS=';'; echo "${runner[*]}")" \
  -DVELMARK_LINUX_BUILD="$linux" -DVELMARK_PRODUCT_BUILD="$root/build-windows" >/dev/null
cmake --build "$tests" -j"$(nproc)"

# A private wine prefix, made once. "Arial Narrow" is drawn with the narrow
# Liberation face, as fontconfig picks it for the Linux build.
if [ ! -f "$prefix/system.reg" ]; then
  echo "Making the wine prefix $prefix..."
  "${runner[@]}" wineboot -i >/dev/null 2>&1
  "${runner[@]}" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Arial Narrow' /t REG_SZ \
    /d 'Liberation Sans Narrow' /f >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -w
fi

ctest --test-dir "$tests" --output-on-failure
echo "Windows build and tests took $((SECONDS - start)) s"
