#!/usr/bin/env bash
# Runs every fuzzer for a while (default: 1 minute each) with AddressSanitizer and
# UndefinedBehaviorSanitizer, starting from the checked-in corpus, as many side by
# side as there are cores.
#   bash scripts/fuzz.sh [TIME]    TIME per fuzzer: minutes ("10") or seconds ("30s")
# Inputs that crash or hang are kept in fuzz/findings/<fuzzer>/; turn each into a
# corpus file (fuzz/corpus/<fuzzer>/) and a regression test. New interesting inputs
# go to build-fuzz/corpus/<fuzzer>/ only, so the checked-in corpus stays small.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
time=${1:-1}
[ "$#" -eq 0 ] || shift
case "$time" in
  *s) seconds=${time%s} ;;
  *) seconds=$((time * 60)) ;;
esac
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -gt 0 ]] || { echo "usage: bash scripts/fuzz.sh [minutes | seconds followed by s] [fuzzer...]" >&2; exit 2; }
all=$(cd "$root/fuzz/corpus" && ls)
fuzzers=${*:-$all}
for name in $fuzzers; do
  grep -qx "$name" <<<"$all" || { echo "No fuzzer named $name; there are: $(echo $all)" >&2; exit 2; }
done
# Beyond building and testing: clang with its fuzzing and sanitizer runtimes.
bash "$root/scripts/setup.sh" build test clang libclang-rt-dev

build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMARK_FUZZ=ON -DVELMARK_SANITIZE=ON -DBUILD_TESTING=OFF >/dev/null
targets=""
for name in $fuzzers; do targets="$targets fuzz_$name"; done
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" --target $targets

# Allocations keep 5 frames of where they were made, not 30: unwinding took a tenth
# of the viewer fuzzer's time. A finding's regression test replays it with all of them.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:malloc_context_size=5
export UBSAN_OPTIONS=abort_on_error=1:print_stacktrace=1
# One fuzzer: its status and its line of the summary in $build/<name>.result.
run_fuzzer() {
  local name=$1 corpus="$build/corpus/$1" findings="$root/fuzz/findings/$1" status=0
  mkdir -p "$corpus" "$findings"
  "$build/fuzzers/fuzz_$name" "$corpus" "$root/fuzz/corpus/$name" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 2>"$build/$name.log" || status=1
  local runs rate
  runs=$(grep -E "stat::number_of_executed_units" "$build/$name.log" | awk '{print $2}' || true)
  rate=$(grep -E "stat::average_exec_per_sec" "$build/$name.log" | awk '{print $2}' || true)
  {
    if [ "$status" -ne 0 ]; then
      echo "$name: FINDING kept in $findings (log: $build/$name.log)"
    else
      echo "$name: ${runs:-?} runs, ${rate:-?} a second"
    fi
  } >"$build/$name.result"
  rmdir "$findings" 2>/dev/null || true
  return "$status"
}

cores=$(nproc)
echo "== $(echo "$fuzzers" | wc -w) fuzzers, ${seconds} s each, $cores at a time"
running=0
for name in $fuzzers; do
  if [ "$running" -ge "$cores" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_fuzzer "$name" &
  running=$((running + 1))
done
wait || true
found=0
for name in $fuzzers; do
  cat "$build/$name.result"
  grep -q FINDING "$build/$name.result" && found=1
done
exit $found
