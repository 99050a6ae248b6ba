#!/usr/bin/env bash
# Runs a Windows program under wine in a test prefix, with no display (unless
# VELMARK_WINE_DISPLAY names one), so a message box returns at once instead of
# waiting for a click, and without wine's own diagnostics. Arguments: the prefix, the wine loader, the program
# and its arguments. Where 32-bit programs run under qemu, the emulator reserves
# the whole 32-bit address space up front, which wine needs to map its shared
# pages (without it, making a prefix fails with c0000018); natively the
# variable does nothing. The .NET runtime and the HTML engine stay off: none of
# our programs use them, and making a prefix then skips installing them; so does
# the menu builder, which a new session would otherwise start. VELMARK_WINEDEBUG
# asks for wine's diagnostics (WINEDEBUG's syntax), when making a prefix.
set -euo pipefail
export WINEPREFIX=$1 WINELOADER=$2 WINEDEBUG=${VELMARK_WINEDEBUG:--all} QEMU_RESERVED_VA=${QEMU_RESERVED_VA:-0xf7000000}
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
case "$WINELOADER" in */wine) export WINEARCH=win32 ;; esac
shift 2
unset DISPLAY WAYLAND_DISPLAY
# A test of what a user sees gives a display of its own.
[ -z "${VELMARK_WINE_DISPLAY:-}" ] || export DISPLAY=$VELMARK_WINE_DISPLAY
exec "$WINELOADER" "$@"
