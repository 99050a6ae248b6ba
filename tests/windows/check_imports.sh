#!/usr/bin/env bash
# Checks that each Windows program imports only DLLs that every Windows has:
# the C and C++ runtimes and the threads library are linked in, not shipped.
set -euo pipefail
allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|SHELL32|msvcrt|api-ms-win-[a-z0-9-]+)[.]dll$'
status=0
for exe in "$@"; do
  dlls=$(i686-w64-mingw32-objdump -p "$exe" 2>/dev/null || x86_64-w64-mingw32-objdump -p "$exe")
  dlls=$(grep "DLL Name:" <<<"$dlls" | awk '{print $3}')
  [ -n "$dlls" ] || { echo "$exe: no import table found"; status=1; }
  for dll in $dlls; do
    if grep -Eiq "$allowed" <<<"$dll"; then echo "$(basename "$exe"): $dll"; else
      echo "$(basename "$exe") imports $dll, which Windows does not have"; status=1; fi
  done
done
exit $status
