#!/usr/bin/env bash
# Makes a wine prefix for the tests when it is missing or was never finished,
# and brings its settings (prefix.reg beside this script) up to date when they
# changed. Ends with the prefix's server and every process of it ended, so the
# registry is on disk. A prefix takes minutes to make, under emulation a
# quarter of an hour or more, so it is kept between runs.
#
# Wine's first program in a new prefix starts the boot (wineboot --init, a
# process of its own) and waits a fixed five minutes for it, then fails with
# status 53; under emulation the boot takes longer, and goes on after that. So
# the prefix is made on its own: wineboot is the first program, and whatever
# its status, the prefix's server is then waited for until every process it
# started (the boot, the services, the desktop) has ended, within a time of our
# own that fits emulation (VELMARK_PREFIX_TIMEOUT, seconds, default 2400). Only
# then is the prefix checked, and marked whole when it is; a prefix without the
# mark (a run stopped half way, a boot that failed) is removed and made again,
# never used.
# Arguments: the prefix, the wine loader.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
prefix=$1
loader=$2
run=(bash "$here/wine-run.sh" "$prefix" "$loader")
whole="$prefix/velmark-prefix-whole"
limit=${VELMARK_PREFIX_TIMEOUT:-2400}
# A server left from a run that was stopped (a persistent one never ends by
# itself) would hold the prefix: it is ended first.
server() { WINEPREFIX="$prefix" wineserver "$@"; }
server -k 2>/dev/null || true

# Waits for the prefix's server to end, which it does once every process of
# the prefix has; fails when that takes longer than the seconds given.
server_ends_within() {
  timeout -k 10 "$1" env WINEPREFIX="$prefix" wineserver -w
}

if [ ! -f "$whole" ]; then
  if [ -e "$prefix" ]; then
    echo "The wine prefix $prefix was not finished when it was made (no $(basename "$whole")): making it again."
    rm -rf "$prefix"
  fi
  echo "Making the wine prefix $prefix (kept for later runs; seconds natively, under emulation a quarter of an hour or more)..."
  mkdir -p "$(dirname "$prefix")"
  log=$(mktemp "${TMPDIR:-/tmp}/velmark-wineboot-XXXXXX")
  start=$SECONDS
  # Everything runs with its streams closed: the services wine starts stay for
  # as long as the server does, holding whatever streams they were given. Wine's
  # errors go to the log, to say what happened if the boot fails.
  first=0
  VELMARK_WINEDEBUG=err+all timeout -k 10 "$limit" "${run[@]}" wineboot -i </dev/null >"$log" 2>&1 || first=$?
  status=0
  case $first in
    124 | 137 | 126) status=$first ;;
    *) server_ends_within $((limit > SECONDS - start ? limit - (SECONDS - start) : 1)) || status=$? ;;
  esac
  problem=""
  case $status in
    0) ;;
    124 | 137) problem="it did not end within $limit s (VELMARK_PREFIX_TIMEOUT)" ;;
    126) problem="the loader $loader cannot start here (a kernel that refuses 32-bit programs needs scripts/setup.sh windows)" ;;
    *) problem="waiting for its server failed with status $status" ;;
  esac
  # A whole prefix has the system's libraries in place and its registry written
  # out (megabytes; a boot cut short leaves a few kilobytes).
  if [ -z "$problem" ]; then
    system_dll=$(find "$prefix/drive_c/windows/system32" -maxdepth 1 -iname kernel32.dll -print -quit 2>/dev/null || true)
    registry_size=$(stat -c %s "$prefix/system.reg" 2>/dev/null || echo 0)
    if [ -z "$system_dll" ]; then
      problem="it has no system32/kernel32.dll (wineboot ended with status $first)"
    elif [ "$registry_size" -lt 1000000 ]; then
      problem="its registry (system.reg) holds only $registry_size bytes (wineboot ended with status $first)"
    fi
  fi
  if [ -n "$problem" ]; then
    echo "Could not make the wine prefix $prefix: $problem, after $((SECONDS - start)) s. Wine's last errors:" >&2
    grep -v '^\s*$' "$log" | tail -n 15 | sed 's/^/  /' >&2
    server -k 2>/dev/null || true
    rm -rf "$prefix" "$log"
    exit 1
  fi
  rm -f "$log"
  touch "$whole"
  # The first program gives up on the boot after wine's fixed wait (status 53)
  # where the boot takes longer, as under emulation; the boot went on.
  note=""
  [ "$first" -eq 0 ] || note=" (wineboot, which waited a fixed time for the boot, ended with status $first; the boot went on)"
  echo "Made the wine prefix $prefix in $((SECONDS - start)) s$note."
fi

if ! cmp -s "$here/prefix.reg" "$prefix/velmark-settings.reg"; then
  echo "Applying the test settings to the wine prefix $prefix..."
  # Z: is the Linux root in every prefix. The settings are on disk once the
  # server has ended; only then are they taken as applied.
  "${run[@]}" regedit /S "Z:${here//\//\\}\\prefix.reg" </dev/null >/dev/null 2>&1
  if ! server_ends_within 900; then
    echo "Could not apply the test settings to the wine prefix $prefix: its server did not end within 900 s." >&2
    server -k 2>/dev/null || true
    exit 1
  fi
  cp "$here/prefix.reg" "$prefix/velmark-settings.reg"
fi
