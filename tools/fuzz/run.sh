#!/bin/sh
# Builds one fuzz target with clang and runs it for the given number of seconds (default 600).
# Usage: tools/fuzz/run.sh [target] [seconds] [extra libFuzzer options...]
#   target: scene (the default), sheet, particles, level, placer, replay or sound
# The old form without a target, tools/fuzz/run.sh [seconds] [options...], fuzzes the scene.
set -e
# Sprite and text nodes need a graphics context: without a display, run on a virtual one.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s '-screen 0 1280x1024x24' "$0" "$@"
fi
export ALSOFT_DRIVERS=null
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
target=scene
case "${1:-}" in
  scene|sheet|particles|level|placer|replay|sound) target=$1; shift ;;
  ''|[0-9]*) ;;
  *) echo "Unknown fuzz target '$1' (scene, sheet, particles, level, placer, replay or sound)" >&2; exit 2 ;;
esac
seconds=${1:-600}
[ $# -gt 0 ] && shift
build="$root/build-fuzz"
mkdir -p "$build"
# Several targets may run at once: one of them configures and builds at a time.
(
  flock 9
  CXX=clang++ CC=clang cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZEPH_BUILD_FUZZ=ON -DZEPH_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target "zeph_${target}_fuzz" -j2
) 9>"$build/.build-lock"
corpus="$build/$target-corpus"
mkdir -p "$corpus"
dictionary="$build/$target.dict"
# Sound files hold no JSON: their dictionary is their own.
if [ "$target" = sound ]; then
  cat "$here/sound.dict" > "$dictionary"
else
  cat "$here/scene.dict" > "$dictionary"
  [ "$target" != scene ] && cat "$here/$target.dict" >> "$dictionary"
fi
# Seeds: the target's own, plus for the scene the test fixtures and the game's scenes (read,
# never written).
set -- "$here/seeds/$target" "$@"
if [ "$target" = scene ]; then
  set -- "$root/tests/fixtures/scene" "$@"
  [ -d "$root/assets/scripts" ] && set -- "$root/assets/scripts" "$@"
fi
# Replays: the recorded games of the tests, and inputs up to twice the target's lowered size
# limit (128 KB), so that every limit can be reached.
max_len=4096
if [ "$target" = replay ]; then
  set -- "$root/tests/fixtures/replays" "$@"
  max_len=262144
fi
# Sound files need room for a few OGG pages; the description files fit in 4 KB.
[ "$target" = sound ] && max_len=16384
cd "$build"
# The targets work in a scratch directory of their own: findings are written here instead.
exec "./tools/fuzz/zeph_${target}_fuzz" "$corpus" -dict="$dictionary" \
  -artifact_prefix="$build/$target-" \
  -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 "$@"
