#!/usr/bin/env bash
# Makes the Debian package build-package/velmark_VERSION_ARCH.deb with CPack: velmark,
# seqconv and lbxtool in /usr/bin, their manual pages, the read-me, the licence as a
# machine-readable copyright file; its dependencies come from the shared libraries
# the programs link (dpkg-shlibdeps) and the narrow sans face of the terrain sheet.
# Checks it with lintian, which must report no error. Install it with
#   apt install ./build-package/velmark_*.deb
# Further arguments go to cmake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Beyond building: the package's dependencies (dpkg-shlibdeps reads the programs
# with file and objdump) and its checker.
bash "$root/scripts/setup.sh" build dpkg-dev file binutils lintian

folder="$root/build-package"
mkdir -p "$folder"
log="$folder/build.log"
: >"$log"
# Debian's compiler and linker flags, hardening included, as a Debian package is built.
# Only the three programs are built: installing does not wait for the other targets.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
echo "Building (Release, Debian's flags) in $folder..."
{
  cmake -S "$root" -B "$folder" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DVELMARK_DEBIAN_LAYOUT=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" "$@" &&
    cmake --build "$folder" -j"$(nproc)" --target velmark seqconv lbxtool
} >>"$log" 2>&1 || {
  tail -n 40 "$log"
  echo "The build failed; its whole output is in $log"
  exit 1
}

echo "Packing..."
rm -f "$folder"/velmark_*.deb
(cd "$folder" && cpack -G DEB) >>"$log" 2>&1 || {
  tail -n 40 "$log"
  echo "cpack failed; its whole output is in $log"
  exit 1
}
package=$(ls "$folder"/velmark_*.deb)

echo "Checking $package with lintian..."
status=0
lintian --fail-on error --display-info "$package" || status=$?
dpkg-deb --info "$package" | sed -n '/Package:/,$p'
if [ "$status" -ne 0 ]; then
  echo "lintian reports errors on $package"
  exit "$status"
fi
echo "Package: $package"
