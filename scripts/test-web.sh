#!/usr/bin/env bash
# Tests the viewer (web/) against velmark itself: builds it (build-web.sh),
# has the native velmark convert the sample archives (and a damaged one, and
# one of a hostile name), then
#   - node runs the viewer's module over the same archives and compares every
#     file it writes with velmark's, byte for byte (tests/web/node_test.cjs);
#   - headless Chromium opens the page over http (a loopback server) and the
#     one-file page from disk, gives it the archives through its file input,
#     and checks what it shows and plays (tests/web/browser_test.py).
#   scripts/test-web.sh [NATIVE-BUILD]
#     NATIVE-BUILD: a build folder of this tree (default: build); velmark,
#     seqconv and make_samples are built in it first when out of date.
# The viewer is built in build-web/; the test's files, screenshots among them,
# are left in build-web/test/. Exits with 1 when a check fails, 2 when the
# tests cannot run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="$(cd "${1:-$root/build}" && pwd)"
web="$root/build-web"

for tool in node python3 chromium chromedriver; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: bash scripts/setup.sh test"; exit 2; }
done
status=0
bash "$root/scripts/build-web.sh" "$web" || exit 2
if ! cmake --build "$native" -j2 --target velmark seqconv make_samples >"$web/native-build.log" 2>&1; then
  tail -n 20 "$web/native-build.log"
  echo "velmark does not build in $native"
  exit 2
fi

work="$web/test"
archives="$work/archives"
rm -rf "$work"
mkdir -p "$archives"
"$native/make_samples" "$archives" >/dev/null
python3 "$root/tests/web/extra_archives.py" "$archives"
# velmark beside each archive, as a user runs it; a refusal leaves its message.
(
  cd "$archives"
  for archive in *.LBX; do
    "$native/velmark" "$archive" 2>"$archive.message" && rm "$archive.message"
  done
) || true

echo "== the viewer's module under node against velmark"
node "$root/tests/web/node_test.cjs" "$web/viewer" "$archives" || status=1
exit "$status"
