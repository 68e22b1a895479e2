#!/usr/bin/env bash
# Re-records the replay fixtures of the test suite (tests/fixtures/replays/) by playing the real
# game in its window with scripted keys, then checks each one replays headless with --verify.
# Run it when a change alters gameplay on purpose; the new recordings show up in review.
#
#     scripts/record-replays.sh [BUILD_DIR]     (from the repository root; default build/dev)
#
# Needs DISPLAY (a virtual display will do: Xvfb :NN -screen 0 1280x1024x24 -noreset) and
# xdotool; closing the window needs a window manager (openbox) and wmctrl.
set -eu
build=${1:-build/dev}
zeph=$build/zeph
out=tests/fixtures/replays
mkdir -p "$out"
scripts/play-scripted.sh "$zeph" "$out/dashes.replay" 8 2 play
scripts/play-scripted.sh "$zeph" "$out/pause.replay" 8 4 pause
scripts/play-scripted.sh "$zeph" "$out/game-over-restart.replay" 42 1 idle
for replay in "$out"/*.replay; do
    env -u DISPLAY "$zeph" --replay "$replay" --headless --verify
done
