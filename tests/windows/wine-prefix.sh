#!/usr/bin/env bash
# Makes a wine prefix for the tests when it is missing, and brings its settings
# (prefix.reg beside this script) up to date when they changed. A prefix takes
# minutes to make, under emulation about eight, so it is kept between runs.
# Arguments: the prefix, the wine loader. The server may be a persistent one
# (wineserver -p): the settings reach the registry file when it saves or ends.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
prefix=$1
loader=$2
run=(bash "$here/wine-run.sh" "$prefix" "$loader")
# Everything here runs with its streams closed: the services wine starts stay
# for as long as the server does, holding whatever streams they were given.
if [ ! -f "$prefix/system.reg" ]; then
  echo "Making the wine prefix $prefix (minutes; kept for later runs)..."
  mkdir -p "$(dirname "$prefix")"
  "${run[@]}" wineboot -i </dev/null >/dev/null 2>&1
fi
if ! cmp -s "$here/prefix.reg" "$prefix/velmark-settings.reg"; then
  echo "Applying the test settings to the wine prefix $prefix..."
  # Z: is the Linux root in every prefix.
  "${run[@]}" regedit /S "Z:${here//\//\\}\\prefix.reg" </dev/null >/dev/null 2>&1
  cp "$here/prefix.reg" "$prefix/velmark-settings.reg"
fi
