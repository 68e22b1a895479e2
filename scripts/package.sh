#!/usr/bin/env bash
# Builds the Debian packages the way Debian builds them (debian/: debhelper, dh with CMake,
# dpkg-buildpackage -b) from a copy of this tree in build/package/source:
#   zeph_<version>_amd64.deb         the game: /usr/games/zeph, its data, menu entry, icon and
#                                    manual page (its font comes from fonts-dejavu-core);
#   libzeph-dev_<version>_amd64.deb  the engine: headers, static libraries, CMake package,
#                                    shaders, and the engine's zeph-check and zeph-view.
# Both land in build/package; prints their paths, the game's first. With --lintian, checks each
# with lintian (no error and no warning allowed) and prints its output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package

run_lintian=false
case "${1:-}" in
  --lintian) run_lintian=true ;;
  "") ;;
  *) echo "Usage: scripts/package.sh [--lintian]" >&2; exit 2 ;;
esac

version=$(sed -n 's/^project(zeph VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog=$(sed -n '1s/^zeph (\([^)]*\)).*/\1/p' debian/changelog)
if [ "$version" != "$changelog" ]; then
  echo "debian/changelog is at $changelog, CMakeLists.txt at $version: add a changelog entry" >&2
  exit 1
fi

out=$PWD/build/package
source=$out/source/zeph-$version
rm -rf "$out/source" "$out"/*.deb "$out"/*.ddeb "$out"/*.buildinfo "$out"/*.changes
mkdir -p "$source"
# The tree as it stands (committed or not), without build output.
tar -C . --exclude=./build --exclude=./.git --exclude='./obj-*' -cf - . | tar -C "$source" -xf -

if command -v ccache >/dev/null 2>&1; then
  # debhelper gives the build a HOME of its own: name the shared cache explicitly.
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$source
  export CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir 2>/dev/null || echo "$HOME/.cache/ccache")}
fi
# No debugging-symbol packages: nothing installs them here.
export DEB_BUILD_OPTIONS="parallel=$(nproc) noautodbgsym ${DEB_BUILD_OPTIONS:-}"
(cd "$source" && dpkg-buildpackage -b -us -uc) >"$out/build.log" 2>&1 ||
  { tail -n 40 "$out/build.log" >&2; echo "dpkg-buildpackage failed: $out/build.log" >&2; exit 1; }
# dpkg-buildpackage writes beside the source folder.
mv "$out/source"/*.deb "$out/source"/*.buildinfo "$out/source"/*.changes "$out"/

packages=("$out/zeph_${version}_amd64.deb" "$out/libzeph-dev_${version}_amd64.deb")
for package in "${packages[@]}"; do
  [ -f "$package" ] || { echo "dpkg-buildpackage made no $package" >&2; exit 1; }
done
if $run_lintian; then
  for package in "${packages[@]}"; do
    echo "== lintian $(basename "$package")" >&2
    lintian --fail-on error,warning "$package" >&2
  done
fi
printf '%s\n' "${packages[@]}"
