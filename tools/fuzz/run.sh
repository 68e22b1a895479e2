#!/bin/sh
# Builds the scene fuzzer with clang and runs it for the given number of seconds (default 600).
# Usage: tools/fuzz/run.sh [seconds] [extra libFuzzer options...]
set -e
# Sprite and text nodes need a graphics context: without a display, run on a virtual one.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s '-screen 0 1280x1024x24' "$0" "$@"
fi
export ALSOFT_DRIVERS=null
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-600}
[ $# -gt 0 ] && shift
build="$root/build-fuzz"
CXX=clang++ CC=clang cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEPH_BUILD_FUZZ=ON -DZEPH_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target zeph_scene_fuzz -j2
corpus="$build/scene-corpus"
mkdir -p "$corpus"
# Seeds: the fuzzer's own, the test fixtures and the game's scenes (read, never written).
set -- "$here/seeds" "$root/tests/fixtures/scene" "$@"
[ -d "$root/assets/scripts" ] && set -- "$root/assets/scripts" "$@"
cd "$build"
exec ./tools/fuzz/zeph_scene_fuzz "$corpus" -dict="$here/scene.dict" \
  -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 "$@"
