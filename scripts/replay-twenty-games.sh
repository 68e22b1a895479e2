#!/usr/bin/env bash
# Twenty one-minute games played in the window with scripted keys (different seeds; dashes,
# power-ups when they come, game over and restart), each replayed headless and in the window
# with --verify: both must match every recorded state hash, and report the same hash of every
# tick's state.
#
#     scripts/replay-twenty-games.sh [BUILD_DIR] [OUT_DIR] [COUNT] [SECONDS]
#
# Needs DISPLAY, xdotool, and for some endings a window manager with wmctrl. Takes real time:
# the games are played one after another; the windowed replays run four at a time.
set -u
build=${1:-build/dev}
dir=${2:-/tmp/zeph-twenty}
count=${3:-20}
seconds=${4:-61}
zeph=$build/zeph
mkdir -p "$dir"
for i in $(seq 1 "$count"); do
    scripts/play-scripted.sh "$zeph" "$dir/game$i.replay" "$seconds" "$i" play \
        > "$dir/game$i.play.log" 2>&1
    echo "game $i recorded: $(tail -1 "$dir/game$i.play.log")"
done
for i in $(seq 1 "$count"); do
    env -u DISPLAY "$zeph" --replay "$dir/game$i.replay" --headless --verify \
        > "$dir/game$i.headless.log" 2>&1
    echo "game $i headless: exit $? $(tr '\n' ' ' < "$dir/game$i.headless.log")"
done
for i in $(seq 1 "$count"); do
    ALSOFT_DRIVERS=null "$zeph" --replay "$dir/game$i.replay" --verify \
        > "$dir/game$i.window.log" 2>&1 &
    if [ $((i % 4)) -eq 0 ]; then wait; fi
done
wait
failures=0
for i in $(seq 1 "$count"); do
    headless=$(grep -o "hash of every tick's state [0-9a-f]*" "$dir/game$i.headless.log")
    window=$(grep -o "hash of every tick's state [0-9a-f]*" "$dir/game$i.window.log")
    ticks=$(grep -o "[0-9]* ticks," "$dir/game$i.headless.log")
    if [ -n "$headless" ] && [ "$headless" = "$window" ]; then
        echo "game $i: $ticks headless and windowed agree ($headless)"
    else
        echo "game $i: DIFFERENT: headless '$headless' windowed '$window'"
        failures=$((failures + 1))
    fi
done
echo "$failures of $count games differ"
[ "$failures" -eq 0 ]
