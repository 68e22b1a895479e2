#!/usr/bin/env bash
# Builds the game and its tools (Release, no tests) in build/game, the folder scripts/play.sh
# uses: build/game/zeph, build/game/zeph-check, build/game/zeph-view, build/game/zeph-balance.
# Installs the Debian packages it needs when they are missing (as scripts/play.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh game
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$PWD
fi
cmake -S . -B build/game -DCMAKE_BUILD_TYPE=Release -DZEPH_BUILD_TESTS=OFF >/dev/null
cmake --build build/game --target zeph zeph-check zeph-view zeph-balance -j"$(nproc)"
for program in zeph zeph-check zeph-view zeph-balance; do
  echo "build/game/$program"
done
