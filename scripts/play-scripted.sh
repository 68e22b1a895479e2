#!/usr/bin/env bash
# Plays the real game in its window with scripted keys (xdotool) and records it:
#
#     scripts/play-scripted.sh ZEPH OUT SECONDS SEED [STYLE]
#
# ZEPH is the game's binary, OUT the recording (zeph --record OUT), SECONDS how long to play,
# SEED the script's random seed (the game's own seeds come from the random device, as always).
# STYLE: "play" (steer, dash, hold Up + Down now and then to restart after a game over),
# "idle" (touch nothing until the game is over, then restart and play), "pause" (play with
# pauses). The game ends by P then Q (even seeds) or by closing its window (odd seeds, when a
# window manager runs). Needs DISPLAY; run from the repository root (the game reads ./assets).
# Prints the game's "POWERUP! YAAY" lines counted, so that a caller sees power-ups were taken.
set -u
zeph=$1
out=$2
seconds=$3
seed=$4
style=${5:-play}
RANDOM=$seed

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
log=$home/game.log
HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config ALSOFT_DRIVERS=null \
    "$zeph" --record "$out" > "$log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 200); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "play-scripted: no window appeared" >&2
    kill "$pid" 2>/dev/null
    exit 1
fi
xdotool windowmove --sync "$window" 0 0 >/dev/null 2>&1
xdotool windowfocus --sync "$window" >/dev/null 2>&1
sleep 0.5

tap() { xdotool keydown "$1"; sleep 0.05; xdotool keyup "$1"; }
steer_keys=(w a s d)
dash_keys=(Up Down Left Right)
end=$((SECONDS + seconds))
held=""
step=0
while [ $SECONDS -lt $end ]; do
    step=$((step + 1))
    case $style in
    idle)
        # Nothing until the energy has run out (about 33 s), then restart and play.
        if [ $SECONDS -lt $((end - seconds + 36)) ]; then
            sleep 0.5
            continue
        fi
        ;;
    pause)
        if [ $((step % 25)) -eq 10 ]; then
            tap p; sleep 1; tap p
        fi
        ;;
    esac
    # Change the held steering key now and then.
    if [ $((RANDOM % 3)) -eq 0 ]; then
        [ -n "$held" ] && xdotool keyup "$held"
        held=${steer_keys[$((RANDOM % 4))]}
        xdotool keydown "$held"
    fi
    # A dash: an arrow pressed (and so held while it is pressed).
    if [ $((RANDOM % 2)) -eq 0 ]; then
        tap "${dash_keys[$((RANDOM % 4))]}"
    fi
    # Up + Down held: the restart once the game is over.
    if [ $((step % 20)) -eq 0 ]; then
        xdotool keydown Up keydown Down; sleep 0.4; xdotool keyup Up keyup Down
    fi
    sleep 0.$((RANDOM % 3 + 1))
done
[ -n "$held" ] && xdotool keyup "$held"

if [ $((seed % 2)) -eq 1 ] && command -v wmctrl >/dev/null && wmctrl -l >/dev/null 2>&1; then
    wmctrl -i -c "$window"
else
    tap p; sleep 0.3; tap q
fi
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    echo "play-scripted: the game did not end" >&2
    exit 1
fi
wait "$pid"
status=$?
echo "power-ups $(grep -c 'POWERUP' "$log")"
exit $status
