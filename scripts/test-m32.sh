#!/usr/bin/env bash
# Builds everything for 32-bit x86 Linux (-m32, Debian's g++-multilib) into
# build-m32/ and runs the whole unit and program test suite there: size_t,
# pointers and long are 32 bits wide, and the address space is 4 GiB, so the
# decoders, the entry model, pack and seqconv are checked for 32-bit arithmetic
# and the memory-bounded tests for fitting. GoogleTest is built for -m32 from
# Debian's sources (package googletest). Where the kernel refuses 32-bit
# programs they run under qemu-i386 (scripts/setup-i386.sh registers it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="$root/build-m32"
toolchain="$root/cmake/toolchain-i686-linux-gnu.cmake"
# qemu reserves the guest's whole address space up front; natively this does nothing.
export QEMU_RESERVED_VA=${QEMU_RESERVED_VA:-0xf7000000}

gtest="$folder/googletest"
if [ ! -f "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$gtest/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$gtest/install" >/dev/null
  cmake --build "$gtest/build" -j"$(nproc)"
  cmake --install "$gtest/build" >/dev/null
fi

# lbxtool's optional media formats need libraries that have no place in this
# check; nor does debug information, and -O1 compiles in half the time of -O2.
bash "$root/scripts/build.sh" build-m32 -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$gtest/install" \
  -DCMAKE_PROJECT_velmark_INCLUDE="$root/cmake/m32-checks.cmake" -DVELMARK_MEDIA=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG"

# Under qemu-i386 a child forked from a program whose other threads are busy can
# hang in the emulator before it runs (seen once in lbxtool's four-thread test,
# never natively): there a test gets 5 minutes, 100 times what any needs, and
# one that runs out of time is run again, twice at most.
retry=()
if bash "$root/scripts/i386-emulated.sh"; then retry=(--timeout 300 --repeat after-timeout:3); fi
ctest --test-dir "$folder" -j"$(nproc)" --output-on-failure "${retry[@]}"
