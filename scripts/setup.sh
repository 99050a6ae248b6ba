#!/usr/bin/env bash
# Installs what building and testing need, on Debian, and any further packages
# named as arguments (the benchmark's peers, the fuzzing compiler). Quick when all
# is there already.
#   bash scripts/setup.sh [PACKAGE ...]
set -euo pipefail

packages=(
  g++ cmake make pkg-config          # the tool chain
  libgtest-dev                       # unit tests
  libfreetype-dev libfontconfig-dev  # text on the terrain sheet
  libpng-dev nlohmann-json3-dev      # lbxtool's PNG files and JSON listings
  fontconfig fonts-liberation        # a narrow sans face for the sheet's labels
  imagemagick sox                    # independent readers of our BMP and WAV files
  python3 python3-pil python3-mido   # independent readers of our BMP and MIDI files
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest zip  # the Windows build
  wine wine64 wine32:i386            # running the Windows build's tests
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done

if ((${#missing[@]} > 0)); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386  # for wine32
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
