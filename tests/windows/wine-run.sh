#!/usr/bin/env bash
# Runs a Windows program under wine in a test prefix, with no display, so a
# message box returns at once instead of waiting for a click, and without
# wine's own diagnostics. Arguments: the prefix, the wine loader, the program
# and its arguments.
set -euo pipefail
export WINEPREFIX=$1 WINELOADER=$2 WINEDEBUG=-all
shift 2
unset DISPLAY WAYLAND_DISPLAY
exec "$WINELOADER" "$@"
