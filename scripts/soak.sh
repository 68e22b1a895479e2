#!/usr/bin/env bash
# Soak test: plays the real game for a long time and watches it for crashes, hangs, memory
# growth and stalls, and measures its tick rate.
#
#     scripts/soak.sh [--strict] [MINUTES] [ZEPH_BINARY]
#
# MINUTES defaults to 30. Without ZEPH_BINARY the game is built in Release into build/release.
# The game runs from the repository root on a virtual display of its own with a window manager;
# scripted random input steers it (W, A, S, D), dashes (a key press while arrow keys are held),
# spends the energy with dashes until the game is over and restarts it with Up and Down, about
# every 20 seconds. Every title the game sets (its frame and tick counts of the last second) is
# recorded as it comes (xprop -spy), every 5 s the resident set size (VmRSS); standard output and
# error of the game are kept in build/soak/.
#
# It fails on: the game ending or crashing, a hang (the window no longer answers; after the
# start-up's five titles, the title, which the logic thread renews after every second of ticks,
# is not renewed for 3 s, that is no tick for at least 2 s; those five titles take more than a
# minute; the logic thread uses no processor time for 10 s; the render thread draws no frame for
# 10 s), no restart within 30 s of the game being over, the resident set growing more than 2 MB
# above the most it used in the first minute, fewer than 30 ticks in any second after start-up (a
# stall a player sees), a sanitizer report on standard error, or an exit code other than 0 when
# the window is closed at the end.
#
# Below 30, the tick rate is a figure, not a gate: a busy machine slows the game without any
# fault in it. The summary prints the ticks per second the titles showed: the minimum, the
# 1st percentile and the share of seconds at 59 or more.
#
# --strict is the gate for a quiet machine: it fails on fewer than 59 ticks in any second after
# start-up, on a render thread that draws no frame for two seconds and on no restart within
# 15 s; the README's figures come from this mode.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
strict=0
if [ "${1:-}" = --strict ]; then
    strict=1
    shift
fi
minutes=${1:-30}
[[ $minutes =~ ^[0-9]+$ ]] && [ "$minutes" -gt 0 ] || {
    echo "usage: scripts/soak.sh [--strict] [MINUTES] [ZEPH_BINARY]" >&2
    exit 2
}
if [ "$strict" -eq 1 ]; then
    mode=strict
    least_ticks=59     # fewer ticks in a second fail
    frameless_limit=2  # seconds without a frame that fail
    restart_limit=15   # seconds of holding Up and Down before the game must have restarted
    drain_limit=60     # seconds of dashes before the game must be over
    helper_nice=10     # the display server, the window manager and this script, below the game
    tool_nice=9        # screenshots and their processing, below those
else
    mode=default
    least_ticks=30
    frameless_limit=10
    restart_limit=30
    drain_limit=120
    # On a machine busy with other work at normal priority, helpers below it would hardly run:
    # the window would not even be mapped. Everything runs at normal priority here.
    helper_nice=0
    tool_nice=0
fi
if [ $# -ge 2 ]; then
    zeph=$(realpath "$2")
else
    echo "== building the game in Release (build/release)"
    cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DZEPH_BUILD_TESTS=OFF \
        >/dev/null
    cmake --build "$root/build/release" --target zeph -j2 >/dev/null
    zeph=$root/build/release/zeph
fi

logs=$root/build/soak
rm -rf "$logs"
mkdir -p "$logs"
: >"$logs/samples"
# The game keeps its settings and best score under the player's folders: a soak gets folders
# of its own, so it neither reads nor changes the user's.
export HOME="$logs/home" XDG_DATA_HOME="$logs/home/data" XDG_CONFIG_HOME="$logs/home/config"
mkdir -p "$HOME"
: >"$logs/failure"
xvfb_pid=
wm_pid=
zeph_pid=
sampler_pid=
titles_pid=
keys_down=()

cleanup() {
    [ ${#keys_down[@]} -eq 0 ] || xdotool keyup "${keys_down[@]}" 2>/dev/null || true
    for pid in $titles_pid $sampler_pid $zeph_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

# ----- summary and failure

restarts=0

# The tick rate figures of the counted seconds: "seconds minimum p1 share59" (share in %), or
# "0 none none none" before the first.
tick_figures() {
    awk '$2 == "title" && $5 == "counted" { print $4 }' "$logs/samples" | sort -n | awk '
        { v[NR] = $1; if ($1 >= 59) high++ }
        END {
            if (NR == 0) { print "0 none none none"; exit }
            p1 = int((NR + 99) / 100)
            printf "%d %d %d %.1f\n", NR, v[1], v[p1], 100 * high / NR
        }'
}

summary() {
    local rss_first_minute rss_start rss_end seconds min_tps p1_tps share min_fps gap
    rss_first_minute=$(awk '$2 == "rss" && $1 <= 60 { if ($3 > m) m = $3 } END { print m + 0 }' \
        "$logs/samples")
    rss_start=$(awk '$2 == "rss" { print $3; exit }' "$logs/samples")
    rss_end=$(awk '$2 == "rss" { v = $3 } END { print v }' "$logs/samples")
    read -r seconds min_tps p1_tps share < <(tick_figures)
    min_fps=$(awk '$2 == "title" && $5 == "counted" { if (m == "" || $3 < m) m = $3 }
        END { print (m == "" ? "none" : m) }' "$logs/samples")
    gap=$(awk '$2 == "title" && $5 == "counted" { if (last != "" && $1 - last > g) g = $1 - last; last = $1 }
        END { printf "%.1f\n", g }' "$logs/samples")
    echo "== soak summary ($minutes min, $mode mode, logs in $logs)"
    echo "RSS start ${rss_start:-?} kB, most in the first minute ${rss_first_minute} kB, end ${rss_end:-?} kB"
    echo "ticks per second over $seconds seconds counted: minimum $min_tps, 1st percentile $p1_tps, $share % of the seconds at 59 or more"
    echo "frames per second: minimum $min_fps; longest time between two titles: $gap s"
    echo "restarts done: $restarts"
    echo "standard error: $(wc -l <"$logs/stderr") lines"
    if [ -s "$logs/stderr" ]; then
        sort "$logs/stderr" | uniq -c | sort -rn | head -n 20 | sed 's/^/    /'
    fi
}

fail() {
    echo "SOAK FAILED: $*" >&2
    summary >&2
    exit 1
}

# ----- display, window manager, game

# In strict mode the display server runs below the game: on two processors its bursts of work
# (a frame or a screenshot copied at a time) otherwise hold a processor for up to 40 ms and make
# the logic thread wake late. The logic thread is then the only work at normal priority.
nice -n "$helper_nice" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$logs/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$logs/display" ] && break
    sleep 0.1
done
[ -s "$logs/display" ] || fail "the virtual display did not start"
export DISPLAY=":$(head -n 1 "$logs/display")"
nice -n "$helper_nice" openbox >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.1
done

export ALSOFT_DRIVERS=null
# The game leaves its last scene to the operating system at exit, which LeakSanitizer would
# count as a leak in a sanitizer build.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
(cd "$root" && exec "$zeph" >"$logs/stdout" 2>"$logs/stderr") &
zeph_pid=$!
started=$SECONDS
started_micros=${EPOCHREALTIME/./}
# In strict mode the script's own work (xdotool, screenshots) runs below the game and the
# display server, so that it measures the game rather than competing with it for the processors.
renice -n "$helper_nice" -p $$ >/dev/null

title_pattern='^Zeph - Title tbd   ([0-9]+) FPS ([0-9]+) TPS$'
window=
# The start-up (loading the level and its textures) is slow on a busy machine: up to 2 minutes.
until_shown=$((SECONDS + 120))
while [ "$SECONDS" -lt "$until_shown" ]; do
    kill -0 "$zeph_pid" 2>/dev/null || fail "zeph ended before its window showed the rates"
    window=$(xdotool search --name '^Zeph - Title tbd' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && [[ $(xdotool getwindowname "$window") =~ $title_pattern ]] && break
    sleep 0.1
done
[ -n "$window" ] || fail "the game's window did not show the rates"
xdotool windowmove --sync "$window" 0 0
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

# ----- titles, memory and processor time, in the background

# Sets the variable named $1 to the seconds since the game started, with a microsecond fraction.
elapsed() {
    local micros=$((${EPOCHREALTIME/./} - started_micros))
    printf -v "$1" '%d.%06d' $((micros / 1000000)) $((micros % 1000000))
}

# Reads the titles xprop reports as the game sets them: one line per second of ticks, also when
# two seconds show the same rates.
read_titles() {
    local line title fps tps now titles=0 frameless=0
    while IFS= read -r line; do
        [[ $line =~ ^_NET_WM_NAME\(UTF8_STRING\)\ =\ \"(.*)\"$ ]] || continue
        title=${BASH_REMATCH[1]}
        [[ $title =~ $title_pattern ]] || continue
        fps=${BASH_REMATCH[1]}
        tps=${BASH_REMATCH[2]}
        elapsed now
        titles=$((titles + 1))
        # The first five titles cover the start-up (window, textures, first frames).
        if [ "$titles" -le 5 ]; then
            echo "$now title $fps $tps start-up" >>"$logs/samples"
            continue
        fi
        # Renamed into place, so that the watcher never reads a file half written.
        echo "${EPOCHREALTIME/./}" >"$logs/last_title.new"
        mv -f "$logs/last_title.new" "$logs/last_title"
        echo "$now title $fps $tps counted" >>"$logs/samples"
        [ "$tps" -ge "$least_ticks" ] ||
            echo "only $tps ticks in the second before ${now%.*} s" >>"$logs/failure"
        if [ "$fps" -eq 0 ]; then
            frameless=$((frameless + 1))
            [ "$frameless" -lt "$frameless_limit" ] ||
                echo "the render thread drew no frame for $frameless seconds (${now%.*} s)" >>"$logs/failure"
        else
            frameless=0
        fi
    done
}

# Processor time of the main (logic) thread, in clock ticks.
logic_cpu() {
    awk '{ print $14 + $15 }' "/proc/$zeph_pid/task/$zeph_pid/stat" 2>/dev/null || echo 0
}

sample() {
    local now last_rss=-5 last_cpu_time=0 cpu last_cpu=-1 last_answer=0 last_title limit
    while kill -0 "$zeph_pid" 2>/dev/null; do
        now=$((SECONDS - started))
        if [ $((now - last_answer)) -ge 2 ]; then
            timeout 5 xdotool getwindowname "$window" >/dev/null 2>&1 || {
                kill -0 "$zeph_pid" 2>/dev/null || break
                echo "the window did not answer within 5 s (${now} s)" >>"$logs/failure"
            }
            last_answer=$now
        fi
        # The logic thread renews the title after each second of ticks; the start-up's titles
        # may come slower, but not for more than a minute.
        last_title=$(cat "$logs/last_title" 2>/dev/null || true)
        if [ -n "$last_title" ]; then
            [ $((${EPOCHREALTIME/./} - last_title)) -le 3000000 ] ||
                echo "no new title for 3 s: no tick for at least 2 s (${now} s)" >>"$logs/failure"
        elif [ ! -e "$logs/last_title" ] && [ $((SECONDS - shown)) -gt 60 ]; then
            echo "the start-up's five titles took more than a minute (${now} s)" >>"$logs/failure"
        fi
        if [ $((now - last_rss)) -ge 5 ]; then
            echo "$now rss $(awk '/^VmRSS:/ { print $2 }' "/proc/$zeph_pid/status" 2>/dev/null || echo 0)" \
                >>"$logs/samples"
            last_rss=$now
        fi
        if [ $((now - last_cpu_time)) -ge 10 ]; then
            cpu=$(logic_cpu)
            [ "$cpu" != "$last_cpu" ] ||
                echo "the logic thread used no processor time for 10 s (${now} s)" >>"$logs/failure"
            last_cpu=$cpu
            last_cpu_time=$now
        fi
        # RSS growth: against the most the game used in its first minute.
        if [ "$now" -gt 60 ]; then
            limit=$(awk '$2 == "rss" && $1 <= 60 { if ($3 > m) m = $3 } END { print m + 2048 }' \
                "$logs/samples")
            awk -v limit="$limit" -v now="$now" '$2 == "rss" && $1 > 60 && $3 > limit {
                printf "resident set %d kB at %d s, more than 2 MB above the first minute'"'"'s most\n", $3, $1; exit }' \
                "$logs/samples" >>"$logs/failure"
        fi
        sleep 0.4
    done
}
shown=$SECONDS
xprop -spy -id "$window" _NET_WM_NAME 2>/dev/null > >(read_titles) &
titles_pid=$!
sample &
sampler_pid=$!

# ----- input

check() {
    kill -0 "$zeph_pid" 2>/dev/null || {
        local status=0
        wait "$zeph_pid" || status=$?
        zeph_pid=
        fail "zeph ended during the soak with exit code $status"
    }
    [ ! -s "$logs/failure" ] || fail "$(head -n 1 "$logs/failure")"
    if grep -Eq 'AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|ThreadSanitizer|runtime error:' \
        "$logs/stderr"; then
        fail "sanitizer report on standard error"
    fi
}

press_down() {
    xdotool keydown "$@"
    keys_down+=("$@")
}

release_all() {
    [ ${#keys_down[@]} -eq 0 ] || xdotool keyup "${keys_down[@]}"
    keys_down=()
}

pause() { # tenths of a second
    sleep "$(($1 / 10)).$(($1 % 10))"
}

# Count and centre of the pixels of a region of a screenshot that meet an awk condition on
# r, g, b: "count x y". Every fourth pixel of every fourth row is looked at.
pixels_where() { # file, region WxH+X+Y, condition
    local left top
    IFS='+' read -r _ left top <<<"$2"
    nice -n "$tool_nice" convert "$1" -crop "$2" +repage -sample 25% -depth 8 txt:- | awk -F'[,:() ]+' \
        -v left="$left" -v top="$top" "
        NR > 1 { r = \$3; g = \$4; b = \$5; if ($3) { sx += \$1; sy += \$2; n++ } }
        END { if (n > 0) printf \"%d %d %d\\n\", n, left + 4 * sx / n, top + 4 * sy / n; else print \"0 -1 -1\" }"
}

# The game-over panel's dark violet over the middle of the window.
game_over_shown() {
    local count
    # A window that has just gone can leave import waiting: the game is checked first.
    check
    nice -n "$tool_nice" timeout 10 import -window "$window" "$logs/shot.png" 2>/dev/null || return 1
    read -r count _ < <(pixels_where "$logs/shot.png" 400x100+312+380 \
        'r < 70 && g < 60 && b > 45 && b < 110 && b > r + 15')
    [ "$count" -ge 120 ]
}

# A few seconds of random play: steering keys held for a moment, now and then a dash in a
# random direction.
play() { # seconds
    local until=$((SECONDS + $1)) steer=(w a s d) arrows=(Up Down Left Right)
    while [ "$SECONDS" -lt "$until" ]; do
        check
        press_down "${steer[RANDOM % 4]}"
        [ $((RANDOM % 2)) -eq 0 ] && press_down "${steer[RANDOM % 4]}"
        if [ $((RANDOM % 3)) -eq 0 ]; then
            press_down "${arrows[RANDOM % 4]}"
            xdotool key space
        fi
        pause $((2 + RANDOM % 9))
        release_all
    done
}

# Spends the energy: Left and Right held together make every key press two kicks that cancel,
# at the price of two dashes. Ends once the game-over panel shows. The dashes are pressed with
# X, not Space: Enter and Space also start a new game once the game is over, which would take
# the panel away before it is seen.
drain() {
    local until=$((SECONDS + drain_limit))
    press_down Left Right
    while [ "$SECONDS" -lt "$until" ]; do
        # Screenshots are costly on a two-core machine: one every three seconds.
        for _ in $(seq 10); do
            check
            xdotool key x
            pause 3
        done
        if game_over_shown; then
            release_all
            return 0
        fi
    done
    release_all
    fail "the game was not over after $drain_limit s of dashes"
}

# Holds Up and Down until the game-over panel has gone: the game has restarted.
restart() {
    local until=$((SECONDS + restart_limit))
    press_down Up Down
    while [ "$SECONDS" -lt "$until" ]; do
        check
        pause 10
        if ! game_over_shown; then
            release_all
            restarts=$((restarts + 1))
            echo "$((SECONDS - started)) restart $restarts" >>"$logs/samples"
            return 0
        fi
    done
    release_all
    fail "no restart within $restart_limit s of holding Up and Down after the game was over"
}

deadline=$((started + minutes * 60))
echo "== soak: $minutes min of play (display $DISPLAY, logs in $logs)"
while [ "$SECONDS" -lt "$deadline" ]; do
    play $((6 + RANDOM % 5))
    [ "$SECONDS" -lt "$deadline" ] || break
    drain
    restart
done
# One more round of samples after the last input.
sleep 2
check

# ----- the close button ends the game with 0

for pid in $sampler_pid $titles_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
sampler_pid=
titles_pid=
wmctrl -c "Zeph - Title tbd" || fail "wmctrl could not ask the window to close"
until_closed=$((SECONDS + 30))
while [ "$SECONDS" -lt "$until_closed" ]; do
    kill -0 "$zeph_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$zeph_pid" 2>/dev/null && fail "zeph still runs 30 s after its window was closed"
status=0
wait "$zeph_pid" || status=$?
zeph_pid=
[ "$status" -eq 0 ] || fail "zeph ended with exit code $status after its window was closed"
grep -Eq 'AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|ThreadSanitizer|runtime error:' \
    "$logs/stderr" && fail "sanitizer report on standard error"
[ "$restarts" -gt 0 ] || fail "no restart was done"
summary
echo "SOAK PASSED"
