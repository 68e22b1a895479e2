#!/usr/bin/env bash
# Builds the engine and zeph_compare in Release (build/bench), for compare.sh and
# world-instructions.sh. Run from the repository root.
set -euo pipefail
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DZEPH_BUILD_BENCH=ON \
      -DZEPH_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench -j2 --target zeph_compare >/dev/null
