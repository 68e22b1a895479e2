#!/usr/bin/env bash
# Builds the engine (Release, no tests), installs it into a temporary prefix and builds the
# example game examples/hello against that installation, as another game would.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
build=build/install-check
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake -S . -B "$build/engine" -DCMAKE_BUILD_TYPE=Release -DZEPH_BUILD_TESTS=OFF -DZEPH_WERROR=ON \
  >/dev/null
cmake --build "$build/engine" -j"$jobs" --target zeph_engine
cmake --install "$build/engine" --prefix "$prefix" >/dev/null

# A fresh configuration each time, so the example never picks up an earlier prefix.
rm -rf "$build/hello"
cmake -S examples/hello -B "$build/hello" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror" >/dev/null
cmake --build "$build/hello" -j"$jobs"
echo "The example game built against the installed engine: $build/hello/hello"
