#!/usr/bin/env bash
# Builds into the given folder (default: build); any further arguments go to cmake.
# BUILD_TARGETS, when set, names the only targets to build.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-build}
shift || true
cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$folder" -j"$(nproc)" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
