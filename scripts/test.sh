#!/usr/bin/env bash
# Installs, builds and runs the whole test suite twice: a plain build, then a
# build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh" build test windows

bash "$root/scripts/build.sh" build
ctest --test-dir "$root/build" -j"$(nproc)" --output-on-failure

bash "$root/scripts/build.sh" build-asan -DVELMARK_SANITIZE=ON
ctest --test-dir "$root/build-asan" -j"$(nproc)" --output-on-failure

# The Windows build, tested under wine against the Linux build above.
bash "$root/scripts/test-windows.sh" "$root/build"
