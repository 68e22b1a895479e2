#!/usr/bin/env bash
# Builds the game and runs it from the repository root, where its assets live. Arguments go to
# the game (zeph --help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh game
# Reuse earlier compilations when ccache is installed (paths taken relative to this checkout).
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$PWD
fi
cmake -S . -B build/game -DCMAKE_BUILD_TYPE=Release -DZEPH_BUILD_TESTS=OFF >/dev/null
cmake --build build/game --target zeph -j"$(nproc)"
exec build/game/zeph "$@"
