#!/usr/bin/env bash
# What the build cannot see of the layers (platform, format, archive, programs)
# and of lbxtool's parts (views, manifest, list, extract, pack, gallery, cli).
# An include that runs upwards does not compile: each layer's and each part's
# target exports only its own include root (see "How the code is laid out" in the
# README). What is left to check here:
#   - a relative include ("../"), which reaches any folder whatever the roots;
#   - the format library including an operating-system or font-engine header,
#     or a platform backend's header, which its roots would let through.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
complain() { echo "$1"; status=1; }

check() {  # folder, pattern of includes it must not have, what that means
  local hits
  hits=$(grep -rnE "$2" "$1" --include='*.h' --include='*.cpp' 2>/dev/null)
  [ -z "$hits" ] || complain "$3:"$'\n'"$hits"
}

for folder in velmark lbxtool seqconv; do
  check "$folder" '#include "[^"]*\.\./' "an include in $folder reaches past the include roots with ../"
done
check velmark/format '#include <(windows\.h|unistd\.h|fcntl\.h|sys/[^>]*|ft2build\.h|fontconfig/[^>]*|dirent\.h|spawn\.h|signal\.h)>' \
  "the format library includes an operating-system header"
check velmark/format '#include "platform/(posix|win32)/' "the format library includes a platform backend"
[ $status -eq 0 ] && echo "layers: no relative include, no operating-system header in the format library"
exit $status
