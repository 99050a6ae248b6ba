#!/usr/bin/env bash
# Installs, on Debian, what a task needs and nothing more. Quick when all is there.
#   bash scripts/setup.sh [build] [test] [windows] [PACKAGE ...]
# build    the tool chain and libraries the programs build with (the default)
# test     the test suite's libraries and the independent readers of our outputs
# windows  the Windows cross build, wine, and what runs 32-bit programs here
# Further words are Debian packages (the benchmark's peers, the fuzzing compiler).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

build=(
  g++ cmake make pkg-config          # the tool chain
  libfreetype-dev libfontconfig-dev  # text on the terrain sheet
  fontconfig fonts-liberation        # a narrow sans face for the sheet's labels
  libpng-dev nlohmann-json3-dev      # lbxtool's PNG files and JSON listings
  libfluidsynth-dev libsndfile1-dev  # lbxtool's songs as audio
)
test=(
  libgtest-dev                       # unit tests
  ccache                             # the compiler cache of repeated test runs
  imagemagick sox                    # independent readers of our BMP and WAV files
  python3 python3-pil python3-mido   # independent readers of our BMP and MIDI files
  groff-base man-db                  # the manual pages rendered in the tests
  timgm6mb-soundfont                 # the General MIDI sound font songs are rendered with
  fluidsynth                         # an independent renderer of songs packed back as XMI
  dosbox                             # SEQCONV.EXE run on MS-DOS (scripts/test-dos.sh)
  chromium chromium-driver python3-selenium nodejs  # the gallery in a real browser (npm: axe-core below)
  emscripten                         # the viewer's WebAssembly build (scripts/build-web.sh)
)
windows=(
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest zip unzip  # the Windows build
  wine wine64 wine32:i386            # running the Windows build's tests
  xvfb xdotool                       # velmark.exe's message boxes on a display of their own
  g++-multilib libfreetype-dev:i386 libfontconfig-dev:i386 libpng-dev:i386  # the 32-bit Linux build
)

packages=()
groups=()
for word in "$@"; do
  case "$word" in
    build | test | windows) groups+=("$word") ;;
    *) packages+=("$word") ;;
  esac
done
((${#groups[@]} > 0)) || groups=(build)
for group in "${groups[@]}"; do
  declare -n list="$group"
  packages+=("${list[@]}")
  unset -n list
done

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
    dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -q \
    --no-install-recommends "${missing[@]}"
fi

# axe-core, the accessibility checker the gallery's browser test runs, at one
# version, into the project's own (ignored) folder build-tools/.
axe_version=4.14.1
axe_folder="$here/../build-tools"
if printf '%s\n' "${groups[@]}" | grep -qx test &&
  ! grep -qs "\"version\": \"$axe_version\"" "$axe_folder/node_modules/axe-core/package.json"; then
  mkdir -p "$axe_folder"
  npm install --prefix "$axe_folder" --no-audit --no-fund --no-save "axe-core@$axe_version"
fi

# wine32 and the 32-bit Linux build are 32-bit programs: where the kernel
# refuses them, they run under emulation (setup-i386.sh registers it).
if printf '%s\n' "${groups[@]}" | grep -qx windows; then
  bash "$here/setup-i386.sh"
fi
