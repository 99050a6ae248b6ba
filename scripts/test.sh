#!/usr/bin/env bash
# Installs, builds and runs the whole test suite: a plain build, then a build
# with AddressSanitizer and UndefinedBehaviorSanitizer, then the Windows build
# under wine (with the shipped 32-bit programs, emulated where the kernel
# refuses 32-bit programs; VELMARK_SKIP_EMULATED=1 skips those) and beside it a
# 32-bit Linux build with its tests. Prints how long each part took.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh" build test windows

timings=()
whole_start=$SECONDS
part_start=$SECONDS
part_done() {
  timings+=("$(printf '%-52s %5d s' "$1" $((SECONDS - part_start)))")
  echo "== $1: $((SECONDS - part_start)) s"
  part_start=$SECONDS
}
report() {
  echo "== Time taken, part by part:"
  printf '   %s\n' "${timings[@]}"
  printf '   %-52s %5d s\n' "the whole test command" $((SECONDS - whole_start))
}
trap report EXIT

bash "$root/scripts/build.sh" build -DBUILD_TESTING=ON  # the demo may have left them out
part_done "plain build"
ctest --test-dir "$root/build" -j"$(nproc)" --output-on-failure
part_done "plain build's tests"

bash "$root/scripts/build.sh" build-asan -DVELMARK_SANITIZE=ON
part_done "sanitizer build"
ctest --test-dir "$root/build-asan" -j"$(nproc)" --output-on-failure
part_done "sanitizer build's tests"

# The Windows build, tested under wine against the Linux build above, and the
# 32-bit Linux build with its tests, side by side: where 32-bit programs are
# emulated, the Windows tests spend most of their time in one emulated process.
m32_log=$(mktemp "${TMPDIR:-/tmp}/velmark-m32-log-XXXXXX")
m32_start=$SECONDS
(
  status=0
  bash "$root/scripts/test-m32.sh" || status=$?
  echo "$((SECONDS - m32_start))" >"$m32_log.seconds"
  exit "$status"
) >"$m32_log" 2>&1 &
m32_pid=$!
echo "The 32-bit Linux build and its tests run in the background; their report follows the Windows tests'."
windows_status=0
bash "$root/scripts/test-windows.sh" "$root/build" || windows_status=$?
part_done "Windows builds and tests, with the shipped programs"
m32_status=0
wait "$m32_pid" || m32_status=$?
echo "---- the 32-bit Linux build and its tests:"
cat "$m32_log"
timings+=("$(printf '%-52s %5d s' "32-bit Linux build and tests (beside the above)" "$(cat "$m32_log.seconds" 2>/dev/null || echo 0)")")
rm -f "$m32_log" "$m32_log.seconds"
part_done "waiting for the 32-bit Linux build after the Windows tests"
[ "$windows_status" -eq 0 ] || echo "FAILED: the Windows tests"
[ "$m32_status" -eq 0 ] || echo "FAILED: the 32-bit Linux build or its tests"
[ "$windows_status" -eq 0 ] && [ "$m32_status" -eq 0 ]
