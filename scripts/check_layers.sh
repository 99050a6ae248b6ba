#!/usr/bin/env bash
# Checks that includes run from higher layers to lower ones only, and that the
# format library includes no operating-system, font-engine or platform-backend header.
# Layers, bottom-up: platform, format, archive, programs (driver, lbxtool).
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
complain() { echo "$1"; status=1; }

check() {  # folder, pattern of includes it must not have, what that means
  local hits
  hits=$(grep -rnE "$2" "$1" --include='*.h' --include='*.cpp' 2>/dev/null)
  [ -z "$hits" ] || complain "$3:"$'\n'"$hits"
}

check velmark/platform '#include "(format|archive|driver)/' "the platform layer includes a higher layer"
check velmark/format '#include "(archive|driver)/' "the format library includes a higher layer"
check velmark/archive '#include "driver/' "the archive model includes the program"
check velmark/format '#include <(windows\.h|unistd\.h|fcntl\.h|sys/[^>]*|ft2build\.h|fontconfig/[^>]*|dirent\.h|spawn\.h|signal\.h)>' \
  "the format library includes an operating-system header"
check velmark/format '#include "platform/(posix|win32)/' "the format library includes a platform backend"
check seqconv '#include "(platform|format|archive|driver)/' "seqconv includes velmark code"
[ $status -eq 0 ] && echo "layers: every include runs downwards"
exit $status
