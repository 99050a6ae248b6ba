#!/usr/bin/env bash
# Installs, builds and runs the whole test suite: a plain build (with the MS-DOS
# converter run under DOSBox, and the viewer's web build in node and Chromium),
# a build with AddressSanitizer and UndefinedBehaviorSanitizer, the Windows
# build under wine (with the shipped 32-bit programs, emulated where the kernel
# refuses 32-bit programs; VELMARK_SKIP_EMULATED=1 skips those) and a 32-bit
# Linux build with its tests. Prints how long each part took.
#
# The shipped 32-bit programs take longest and keep about one core busy: they
# are started first, as soon as the programs they are compared against are
# built, and everything else is built and tested beside them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh" build test windows

# Every cache lives in one folder, ${XDG_CACHE_HOME:-~/.cache}/velmark: the wine
# prefixes and the compiler cache. CMake takes the compiler launcher from the
# environment when it first configures a build folder, in every build below
# (the cross builds too). Paths under the checkout are hashed relative to it, so
# a clone in another folder (a CI run) finds what an earlier one compiled.
cache="${XDG_CACHE_HOME:-$HOME/.cache}/velmark"
if command -v ccache >/dev/null; then
  export CCACHE_DIR="$cache/ccache" CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-4G}
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  ccache --zero-stats >/dev/null
fi

timings=()
whole_start=$SECONDS
part_start=$SECONDS
part_done() {
  timings+=("$(printf '%-52s %5d s' "$1" $((SECONDS - part_start)))")
  echo "== $1: $((SECONDS - part_start)) s"
  part_start=$SECONDS
}
report() {
  if [ -n "${CCACHE_DIR:-}" ]; then echo "== The compiler cache ($CCACHE_DIR):"; ccache --show-stats | sed -n '1,8p'; fi
  echo "== Time taken, part by part:"
  printf '   %s\n' "${timings[@]}"
  printf '   %-52s %5d s\n' "the whole test command" $((SECONDS - whole_start))
}
trap report EXIT

# The plain build is a unity build (several sources compiled as one, in about
# half the time); the sanitizer and 32-bit builds compile each source on its own,
# so a source that compiles only beside another is still caught.
unity=(-DCMAKE_UNITY_BUILD=ON)
BUILD_TARGETS="velmark seqconv make_samples" bash "$root/scripts/build.sh" build -DBUILD_TESTING=ON "${unity[@]}"
bash "$root/scripts/build-windows.sh"
part_done "the Linux and Windows programs the shipped ones need"
shipped_log=$(mktemp "${TMPDIR:-/tmp}/velmark-shipped-layer-XXXXXX")
shipped_start=$SECONDS
(
  status=0
  bash "$root/scripts/test-windows.sh" --shipped-only "$root/build" || status=$?
  echo "$((SECONDS - shipped_start))" >"$shipped_log.seconds"
  exit "$status"
) >"$shipped_log" 2>&1 &
shipped_pid=$!
echo "The shipped 32-bit Windows programs are tested in the background; their report comes at the end."

# A part that fails is reported at the end; the others still run, and the
# shipped programs' tests are waited for.
failed=()
if bash "$root/scripts/build.sh" build -DBUILD_TESTING=ON "${unity[@]}"; then  # the demo may have left the tests out
  part_done "plain build"
  ctest --test-dir "$root/build" -j"$(nproc)" --output-on-failure || failed+=("the plain build's tests")
  part_done "plain build's tests"
  bash "$root/scripts/test-dos.sh" "$root/build" || failed+=("SEQCONV.EXE under DOSBox")
  part_done "SEQCONV.EXE for MS-DOS under DOSBox"
  bash "$root/scripts/test-web.sh" "$root/build" || failed+=("the viewer's web build or its tests")
  part_done "the viewer: web build, node and Chromium"
else
  failed+=("the plain build")
fi

# Optimised less, with line tables only: half the compile time of -O2 -g, and
# the reports still name file and line.
if bash "$root/scripts/build.sh" build-asan -DVELMARK_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"; then
  part_done "sanitizer build"
  ctest --test-dir "$root/build-asan" -j"$(nproc)" --output-on-failure || failed+=("the sanitizer build's tests")
  part_done "sanitizer build's tests"
else
  failed+=("the sanitizer build")
fi

bash "$root/scripts/test-windows.sh" --fast-only "$root/build" || failed+=("the Windows tests under wine64")
part_done "Windows build for 64 bits and its tests under wine64"
bash "$root/scripts/test-m32.sh" || failed+=("the 32-bit Linux build or its tests")
part_done "32-bit Linux build and its tests"

shipped_status=0
wait "$shipped_pid" || shipped_status=$?
echo "---- the shipped 32-bit Windows programs:"
cat "$shipped_log"
timings+=("$(printf '%-52s %5d s' "shipped 32-bit Windows programs (beside the above)" "$(cat "$shipped_log.seconds" 2>/dev/null || echo 0)")")
rm -f "$shipped_log" "$shipped_log.seconds"
part_done "waiting for the shipped programs' tests"
[ "$shipped_status" -eq 0 ] || failed+=("the shipped 32-bit Windows programs")
for what in "${failed[@]}"; do echo "FAILED: $what"; done
[ "${#failed[@]}" -eq 0 ]
