#!/usr/bin/env bash
# Builds the game and runs it from the repository root, where its assets live.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh game
cmake -S . -B build/game -DCMAKE_BUILD_TYPE=Release -DZEPH_BUILD_TESTS=OFF >/dev/null
cmake --build build/game --target zeph -j"$(nproc)"
exec build/game/zeph
