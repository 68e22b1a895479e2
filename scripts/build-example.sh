#!/usr/bin/env bash
# Builds the engine (Release, no tests), installs it alone (without the game) into a temporary prefix and, against that
# installation alone, as another game would:
# - compiles each installed public header on its own (examples/header-check) and checks that
#   only the public headers were installed;
# - builds the example games examples/hello (the code of docs/using-the-engine.md) and
#   examples/breakout with their own zeph-check and zeph-view (zeph_add_tools), runs each checker
#   over its game's assets, checks that an edited scene is seen by the checker's next run without
#   a build and that each viewer takes its game's view size, and runs hello's ticks and breakout's test of its rules without a display.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
build=build/install-check
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
flags="-Wall -Wextra -Wpedantic -Werror"

cmake -S . -B "$build/engine" -DCMAKE_BUILD_TYPE=Release -DZEPH_BUILD_TESTS=OFF -DZEPH_WERROR=ON \
  -DZEPH_INSTALL_GAME=OFF >/dev/null
cmake --build "$build/engine" -j"$jobs" --target zeph_engine zeph_check zeph_view zeph_man_pages \
  zeph-engine-check zeph-engine-view
cmake --install "$build/engine" --prefix "$prefix" >/dev/null

# Exactly the public headers are installed.
expected=$(sed -n 's/^ *\(engine\/[^ ]*\.h\).*/\1/p' cmake/ZephPublicHeaders.cmake | sort)
installed=$(cd "$prefix/include" && find engine -name '*.h' | sort)
if [ "$expected" != "$installed" ]; then
  echo "Installed headers differ from cmake/ZephPublicHeaders.cmake:" >&2
  diff <(echo "$expected") <(echo "$installed") >&2 || true
  exit 1
fi

# A fresh configuration each time, so nothing picks up an earlier prefix.
configure() { # source dir, build dir
  rm -rf "$2"
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="$flags" >/dev/null
}

configure examples/header-check "$build/header-check"
cmake --build "$build/header-check" -j"$jobs"
echo "Each of the $(echo "$expected" | wc -l) public headers compiles on its own"

# The installed tools know the engine's types only: a game's own type is unknown to them.
if "$prefix/bin/zeph-check" examples/hello/assets >/dev/null; then
  echo "The installed zeph-check accepted the unknown type \"spinner\"" >&2
  exit 1
fi

for game in hello breakout; do
  configure "examples/$game" "$build/$game"
  cmake --build "$build/$game" -j"$jobs"
  # The game's own checker knows its types and keys; it runs where the game runs.
  (cd "$build/$game" && "./$game-check" assets)
  echo "examples/$game built against the installed engine; $game-check finds its assets clean"
done

# The build folder's assets are links to the game's own: an edit is seen at the next run.
scene=examples/hello/assets/hello.json
cp "$scene" "$build/hello.json.orig"
restore() { cp "$build/hello.json.orig" "$scene"; }
trap 'restore; rm -rf "$prefix"' EXIT
sed -i 's/"speed" : 90/"sped" : 90/' "$scene"
edited=$(cd "$build/hello" && ./hello-check assets || true)
restore
trap 'rm -rf "$prefix"' EXIT
if [[ "$edited" != *'unknown key "sped", did you mean "speed"?'* ]]; then
  echo "hello-check did not see the edited scene without a build: $edited" >&2
  exit 1
fi
echo "hello-check sees an edited scene at its next run"

# Each viewer shows scenes through its game's view: breakout's stands upright (VIEW_SIZE).
for pair in hello:1024x576 breakout:480x640; do
  game=${pair%%:*}
  help=$("$build/$game/$game-view" --help)
  if [[ "$help" != *"(default ${pair#*:})"* ]]; then
    echo "$game-view does not show scenes through the game's view ${pair#*:}: $help" >&2
    exit 1
  fi
done
echo "hello-view and breakout-view show scenes through their games' views"

# hello's ticks and breakout's rules, played on a World without an application or a display.
(cd "$build/hello" && env -u DISPLAY ./hello-ticks)
(cd "$build/breakout" && env -u DISPLAY ./breakout-rules)
