#!/usr/bin/env bash
# Runs every fuzzer for a while (default: 1 minute each) with AddressSanitizer and
# UndefinedBehaviorSanitizer, starting from the checked-in corpus.
#   bash scripts/fuzz.sh [minutes]
# Inputs that crash or hang are kept in fuzz/findings/<fuzzer>/; turn each into a
# corpus file (fuzz/corpus/<fuzzer>/) and a regression test. New interesting inputs
# go to build-fuzz/corpus/<fuzzer>/ only, so the checked-in corpus stays small.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
minutes=${1:-1}
# Beyond building and testing: clang with its fuzzing and sanitizer runtimes.
bash "$root/scripts/setup.sh" build test clang libclang-rt-dev

build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMARK_FUZZ=ON -DVELMARK_SANITIZE=ON -DBUILD_TESTING=OFF >/dev/null
fuzzers=$(cd "$root/fuzz/corpus" && ls)
targets=""
for name in $fuzzers; do targets="$targets fuzz_$name"; done
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" --target $targets

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=abort_on_error=1:print_stacktrace=1
found=0
for name in $fuzzers; do
  echo "== $name: $minutes minute(s)"
  corpus="$build/corpus/$name"
  findings="$root/fuzz/findings/$name"
  mkdir -p "$corpus" "$findings"
  if ! "$build/fuzzers/fuzz_$name" "$corpus" "$root/fuzz/corpus/$name" \
      -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 2>"$build/$name.log"; then
    echo "   finding kept in $findings (log: $build/$name.log)"
    found=1
  fi
  grep -E "stat::number_of_executed_units|Done" "$build/$name.log" | tail -1 || true
  rmdir "$findings" 2>/dev/null || true
done
exit $found
