# 32-bit x86 Linux on an x86-64 Debian: g++-multilib's -m32 and the :i386 -dev
# packages (scripts/test-m32.sh). size_t, pointers and long are 32 bits wide.
# No system name is set, so CMake does not take this for a cross build and runs
# the programs directly (natively, or under qemu-i386 where scripts/setup-i386.sh
# registered it).
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set_property(GLOBAL PROPERTY FIND_LIBRARY_USE_LIB64_PATHS FALSE)
set(PKG_CONFIG_EXECUTABLE /usr/bin/i686-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the i386 libraries")
