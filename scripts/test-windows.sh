#!/usr/bin/env bash
# Builds the Windows programs (scripts/build-windows.sh) and tests them under
# wine, in two layers that run side by side:
#  1. Everything, fast: the same Windows code built for 64 bits (build-windows64)
#     under wine64: the unit tests of the Win32 backend, the end-to-end run over
#     the sample set against the Linux build, and the import tables of the
#     shipped .exe files.
#  2. The shipped programs: velmark.exe and seqconv.exe taken out of
#     build-windows/velmark-windows.zip, run by wine's 32-bit loader through the
#     end-to-end test (tests/windows/end_to_end.sh --shipped). Where the kernel
#     refuses 32-bit programs they run under qemu-i386 (scripts/setup-i386.sh),
#     at about a minute per process start, mostly in one emulated process at a
#     time; VELMARK_SKIP_EMULATED=1 skips this layer then.
# The wine prefixes are kept in ${XDG_CACHE_HOME:-~/.cache}/velmark (wine32 and
# wine64), made when missing: making one takes minutes, and where 32-bit programs
# are emulated, so does the 64-bit one, which installs its 32-bit half too.
# Arguments: [--shipped-only | --fast-only] and a Linux build folder holding
# velmark, seqconv and make_samples (default: build-windows-linux, built here).
# --shipped-only and --fast-only run one layer alone, on the Windows programs
# built before by scripts/build-windows.sh: scripts/test.sh starts the shipped
# programs' layer first and builds and tests everything else beside it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
start=$SECONDS
layers=both
case ${1:-} in
  --shipped-only) layers=shipped; shift ;;
  --fast-only) layers=fast; shift ;;
esac
# qemu reserves the 32-bit guest's address space up front, which wine needs;
# where no emulation runs, the variable does nothing.
export QEMU_RESERVED_VA=${QEMU_RESERVED_VA:-0xf7000000}
[ "$layers" != both ] || bash "$root/scripts/build-windows.sh"

linux=${1:-}
if [ -z "$linux" ]; then
  linux="$root/build-windows-linux"
  BUILD_TARGETS="velmark seqconv make_samples" bash "$root/scripts/build.sh" build-windows-linux -DBUILD_TESTING=OFF
fi
linux="$(cd "$linux" && pwd)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/velmark"

# 2. The shipped 32-bit programs; the function runs in the background.
shipped_layer() {
  local layer=$SECONDS how prefix loader run probe status
  prefix="$cache/wine32"
  loader=/usr/lib/wine/wine
  run=(bash "$root/tests/windows/wine-run.sh" "$prefix" "$loader")
  probe="$root/build-windows/child_probe.exe"
  how=$1
  export WINEPREFIX="$prefix"
  shipped_folder=$(mktemp -d "${TMPDIR:-/tmp}/velmark-shipped-XXXXXX")
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$shipped_folder"' EXIT
  # The prefix is made, or its settings brought up to date, with a server of
  # its own that has ended when this returns (tests/windows/wine-prefix.sh).
  bash "$root/tests/windows/wine-prefix.sh" "$prefix" "$loader"
  # One wineserver for all the runs saves a third of each start. wine's services
  # live as long as it and keep the streams of the run that started them, so the
  # first run, the probe, starts them with its streams closed; otherwise a later
  # run whose output is read through a pipe would never end.
  wineserver -p

  # The probe decides: child_probe.exe run by the 32-bit loader must end with the
  # code it is asked for.
  local probe_start=$SECONDS
  status=0
  timeout -k 10 2400 "${run[@]}" "$probe" exit 7 </dev/null >/dev/null 2>&1 || status=$?
  case $status in
    7) echo "The 32-bit loader runs Windows programs here $how: the probe ended with 7 as asked," \
         "in $((SECONDS - probe_start)) s." ;;
    124 | 137) echo "The 32-bit loader did not end the probe within 40 minutes ($how)."; return 1 ;;
    126) echo "The 32-bit loader cannot start here: this kernel refuses 32-bit programs" \
           "(scripts/setup.sh windows, as root, registers qemu-i386 for them)."; return 1 ;;
    *) echo "The 32-bit loader failed the probe with status $status ($how), not 7."; return 1 ;;
  esac
  # The desktop (explorer.exe), which velmark.exe's message boxes need, is
  # started once and kept for all the runs, by a program that holds it open:
  # otherwise each run starts it again, and its end after each run, under
  # emulation, can crash onto that run's standard error.
  "${run[@]}" "$probe" desktop </dev/null >/dev/null 2>&1 &

  # A crashing program ends with its exception code; no debugger starts and
  # waits (tests/windows/prefix.reg). Under emulation the fault arrives as an
  # illegal instruction (exit status 29) rather than an access violation (5).
  local crash_start=$SECONDS
  status=0
  timeout -k 10 900 "${run[@]}" "$probe" crash </dev/null >/dev/null 2>&1 || status=$?
  case $status in
    5 | 29) echo "A crashing program ended by its exception (status $status) in $((SECONDS - crash_start)) s." ;;
    *) echo "FAILED: a crashing program ended with status $status, not by its exception."; return 1 ;;
  esac

  unzip -q "$root/build-windows/velmark-windows.zip" -d "$shipped_folder"
  echo "Running the shipped velmark.exe and seqconv.exe from velmark-windows.zip $how..."
  VELMARK_WINE_TIMEOUT=${VELMARK_WINE_TIMEOUT:-2400} \
    bash "$root/tests/windows/end_to_end.sh" --shipped "$shipped_folder/velmark" "$probe" "$linux" "${run[@]}"
  echo "Windows tests, the shipped 32-bit programs $how: $((SECONDS - layer)) s"
}

# How 32-bit programs run here: natively, or through the emulator registered
# with the kernel for them (which then takes precedence).
how="natively"
if bash "$root/scripts/i386-emulated.sh"; then how="under emulation (qemu-i386, registered for 32-bit programs)"; fi
shipped_pid=""
if [ "$layers" = fast ]; then
  :
elif [ "$how" != natively ] && [ "${VELMARK_SKIP_EMULATED:-0}" = 1 ]; then
  echo "SKIPPED the shipped 32-bit programs: they would run $how, and VELMARK_SKIP_EMULATED=1."
else
  shipped_log=$(mktemp "${TMPDIR:-/tmp}/velmark-shipped-log-XXXXXX")
  shipped_layer "$how" >"$shipped_log" 2>&1 &
  shipped_pid=$!
  echo "The shipped 32-bit programs are being tested in the background ($how); their report follows the 64-bit layer's."
fi

# 1. The fast layer: x86_64 under wine64.
fast=$SECONDS
fast_status=0
if [ "$layers" != shipped ]; then
  tests="$root/build-windows64"
  prefix="$cache/wine64"
  runner=(bash "$root/tests/windows/wine-run.sh" "$prefix" /usr/lib/wine/wine64)
  {
    cmake -S "$root" -B "$tests" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-w64-mingw32.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON "-DCMAKE_CROSSCOMPILING_EMULATOR=$(IFS=';'; echo "${runner[*]}")" \
      -DVELMARK_LINUX_BUILD="$linux" -DVELMARK_PRODUCT_BUILD="$root/build-windows" \
      -DVELMARK_WINE_PREFIX="$prefix" -DVELMARK_WINE_LOADER=/usr/lib/wine/wine64 >/dev/null &&
      cmake --build "$tests" -j"$(nproc)" &&
      bash "$root/tests/windows/wine-prefix.sh" "$prefix" /usr/lib/wine/wine64 &&
      ctest --test-dir "$tests" --output-on-failure
  } || fast_status=$?
  echo "Windows tests, the 64-bit build under wine64: $((SECONDS - fast)) s"
fi

shipped_status=0
if [ -n "$shipped_pid" ]; then
  wait "$shipped_pid" || shipped_status=$?
  echo "---- the shipped 32-bit programs:"
  cat "$shipped_log"
  rm -f "$shipped_log"
  [ "$shipped_status" -eq 0 ] || echo "FAILED: the shipped 32-bit programs (status $shipped_status)"
fi
echo "Windows build and tests took $((SECONDS - start)) s"
[ "$fast_status" -eq 0 ] && [ "$shipped_status" -eq 0 ]
