#!/usr/bin/env bash
# Builds the Debian package of the game, its tools and data and the engine's development files:
# a Release build installed below /usr, packed by CPack (cmake/ZephPackage.cmake) into
# build/package/zeph_<version>_amd64.deb, its dependencies found by dpkg-shlibdeps. Prints the
# package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package

build=build/package
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$PWD
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEPH_BUILD_TESTS=OFF -DZEPH_INSTALL_GAME=ON \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/zeph_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/zeph_*_amd64.deb)
echo "$package"
