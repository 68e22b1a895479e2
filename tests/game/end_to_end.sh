#!/usr/bin/env bash
# Plays the real game as a person would: starts `zeph` from the repository root on a virtual
# display of its own with a window manager, reads the window title, takes screenshots, holds
# keys to steer the creature and closes the window with its close button.
#
#     end_to_end.sh ZEPH_BINARY REPOSITORY_ROOT [SCREENSHOT_DIRECTORY]
#
# With a screenshot directory it also keeps playing until the game is over and saves start.png,
# play.png and gameover.png there (the README's pictures).
set -euo pipefail

zeph=$(realpath "$1")
root=$2
shots=${3:-}
work=$(mktemp -d)
xvfb_pid=
wm_pid=
zeph_pid=

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/stderr" ]; then
        echo "--- standard error of zeph:" >&2
        cat "$work/stderr" >&2
    fi
    exit 1
}

cleanup() {
    for pid in $zeph_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses: the X server picks it and writes it to file descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "the virtual display did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

openbox >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.1
done
wmctrl -m >/dev/null 2>&1 || fail "the window manager did not start"

# The program leaves its root scene to the operating system at exit, which LeakSanitizer would
# count as a leak in a sanitizer build; everything else of ASan stays on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ALSOFT_DRIVERS=null
# The settings and the best score go below a home of the test's own.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$HOME"
(cd "$root" && exec "$zeph" >"$work/stdout" 2>"$work/stderr") &
zeph_pid=$!

# Every check of what the game shows waits for it with a generous deadline instead of a fixed
# pause: a busy machine (or a sanitizer build) may take seconds to draw what an idle one draws
# at once, and only a game that never gets there fails.
eventually() { # seconds, command...
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# The title shows "Loading.." first, then the rates about once a second; a frame has been
# drawn once the frame rate is not 0.
title_pattern='^Zeph - Title tbd   [1-9][0-9]* FPS [0-9]+ TPS$'
window=
title=
# The start-up (loading the level and its textures) is slow on a busy machine: up to 2 minutes.
until_shown=$((SECONDS + 120))
while [ "$SECONDS" -lt "$until_shown" ]; do
    kill -0 "$zeph_pid" 2>/dev/null || fail "zeph ended before its window showed the rates"
    window=$(xdotool search --name '^Zeph - Title tbd' 2>/dev/null | head -n 1 || true)
    if [ -n "$window" ]; then
        title=$(xdotool getwindowname "$window")
        [[ $title =~ $title_pattern ]] && break
    fi
    sleep 0.1
done
[[ $title =~ $title_pattern ]] || fail "window title '$title' does not read 'Zeph - Title tbd   N FPS N TPS' with frames drawn"
echo "title: $title"
wmctrl -l | grep -q "Zeph - Title tbd   " || fail "wmctrl does not list the game's window"

xdotool windowmove --sync "$window" 0 0
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

shot() { # file name
    import -window "$window" "$work/$1"
    case "$1" in
    start.png | play.png | gameover.png | replay.png) [ -z "$shots" ] || cp "$work/$1" "$shots/$1" ;;
    esac
}

# Where the creature is: the centre of its teal pixels (green well above red, blue not far below
# green; nothing else in the game is that colour). The HUD strip at the top is left out.
# Counts the pixels of a region of a screenshot whose colour meets an awk condition on r, g, b,
# and prints their count and centre: "count x y" (x and y -1 when there are none). Only every
# fourth pixel of every fourth row is looked at, which keeps this quick on a busy machine.
pixels_where() { # file name, region WxH+X+Y, condition
    local left top
    IFS='+' read -r _ left top <<<"$2"
    convert "$work/$1" -crop "$2" +repage -sample 25% -depth 8 txt:- | awk -F'[,:() ]+' \
        -v left="$left" -v top="$top" "
        NR > 1 { r = \$3; g = \$4; b = \$5; if ($3) { sx += \$1; sy += \$2; n++ } }
        END { if (n > 0) printf \"%d %d %d\\n\", n, left + 4 * sx / n, top + 4 * sy / n; else print \"0 -1 -1\" }"
}

# Where the creature is: the centre of its teal pixels (green well above red, blue not far below
# green; nothing else in the game is that colour). The HUD strip at the top is left out.
creature_at() { # file name; prints "count x y"
    pixels_where "$1" 1024x496+0+80 'g > r + 80 && b > 110 && g >= b - 5 && g > 110'
}

# Takes a screenshot and finds the creature in it. A falling object or an effect may cover the
# creature for a moment, so a few more screenshots are taken before it counts as lost.
shoot_creature() { # file name; prints "count x y"
    local found
    for _ in 1 2 3 4 5; do
        shot "$1"
        found=$(creature_at "$1")
        [ "${found%% *}" -ge 8 ] && break
        sleep 0.3
    done
    echo "$found"
}

# The dark violet of the pause and game-over panels.
panel_violet='r < 70 && g < 60 && b > 45 && b < 110 && b > r + 15'
# The game-over panel reaches further left than the pause panel (which may move up or down, but
# never sideways), and is dimmed (no longer this violet) while the game is paused: violet in
# this strip means the game is over and not paused.
game_over_shown() { # file name of a screenshot already taken
    local count
    read -r count _ < <(pixels_where "$1" 32x160+278+200 "$panel_violet")
    [ "$count" -ge 150 ]
}
# Without pick-ups a game's energy lasts about half a minute of play, and on a slow machine the
# steering below may take longer: Enter starts a new game (holding Up and Down does too).
new_game() {
    echo "the game is over (its energy ran out): Enter for a new one"
    xdotool key Return
    restarted=1
}

hold() { # seconds, keys...
    local seconds=$1
    shift
    xdotool keydown "$@"
    sleep "$seconds"
    xdotool keyup "$@"
}

# The first picture: the scene drawn (many colours) with the creature in it.
start_drawn() {
    shot start.png
    colours=$(convert "$work/start.png" -format %k info:)
    read -r n0 x0 y0 < <(creature_at start.png)
    [ "$colours" -ge 40 ] && [ "$n0" -ge 8 ]
}
colours=0 n0=0
eventually 60 start_drawn || {
    [ "$colours" -ge 40 ] || fail "the first screenshot has only $colours colours: the game is not drawn"
    fail "the creature is not in the first screenshot"
}
echo "start: $colours colours, creature at ($x0, $y0)"

# Left alone the creature sinks to the ground at the bottom of the picture, so a few seconds of
# A or D on a slow machine can take it down there. This holds W a second at a time until it is
# in the upper part of the view again: a shorter pulse lifts it less than it sinks while the
# screenshot is taken. On a slow machine a
# screenshot can be a second behind, and the pulses may carry it out of sight above; then it is
# left to sink back into view.
last_seen_y=
lifted_x=
restarted=
lifted() { # screenshot name
    local found count x y
    found=$(shoot_creature "$1")
    if game_over_shown "$1"; then
        new_game
        return 1
    fi
    read -r count x y <<<"$found"
    if [ "$count" -ge 8 ]; then
        last_seen_y=$y
        lifted_x=$x
        [ "$y" -le 360 ] && return 0
    elif [ -n "$last_seen_y" ] && [ "$last_seen_y" -lt 288 ]; then
        return 1
    fi
    hold 1 w
    return 1
}

# Holds a key in steps of two seconds until the creature has moved at least 60 pixels from where
# it was, at most five steps: a busy machine runs fewer ticks a second, and each tick moves the
# creature the same. Sets n, x and y to what the last screenshot shows, and pushed_from to the
# coordinate the move counts from (where a new game placed the creature, if one started).
# Before each step of a sideways push the creature is lifted back into view (W does not move it
# sideways).
push() { # key, screenshot name, axis (x or y), direction (1 or -1), coordinate before
    local key=$1 file=$2 axis=$3 direction=$4 before=$5
    pushed_from=$before
    for _ in 1 2 3 4 5; do
        if [ "$axis" = x ]; then
            eventually 60 lifted "$file" || fail "the creature could not be lifted back into view before holding $key (last seen at y ${last_seen_y:-none})"
            # A new game starts the creature elsewhere: the move counts from there.
            if [ -n "$restarted" ]; then
                before=$lifted_x
                pushed_from=$before
                restarted=
            fi
        fi
        hold 2 "$key"
        read -r n x y < <(shoot_creature "$file")
        if [ "$axis" = x ]; then
            # Out of sight below: the next step lifts it first.
            [ "$n" -ge 8 ] || continue
            [ $(((x - before) * direction)) -lt 60 ] || return 0
        elif [ "$n" -lt 8 ]; then
            return 0
        else
            [ $(((y - before) * direction)) -lt 60 ] || return 0
        fi
    done
}

# W pushes up (against the gravity, which makes a creature left alone sink to the ground),
# then D pushes right. Each is checked against the position just before it, so the slow
# sinking of the creature does not count.
push w up.png y -1 "$y0"
n1=$n x1=$x y1=$y
[ "$n1" -ge 8 ] || fail "the creature is lost after holding W"
[ $((y0 - y1)) -ge 60 ] || fail "holding W moved the creature from y $y0 to $y1 only"
echo "after W: creature at ($x1, $y1)"

push d play.png x 1 "$x1"
n2=$n x2=$x y2=$y
[ "$n2" -ge 8 ] || fail "the creature is lost after holding D"
[ $((x2 - pushed_from)) -ge 60 ] || fail "holding D moved the creature from x $pushed_from to $x2 only"
echo "after D: creature at ($x2, $y2)"

push a left.png x -1 "$x2"
n3=$n x3=$x y3=$y
[ "$n3" -ge 8 ] || fail "the creature is lost after holding A"
[ $((pushed_from - x3)) -ge 60 ] || fail "holding A moved the creature from x $pushed_from to $x3 only"
echo "after A: creature at ($x3, $y3)"
cmp -s "$work/start.png" "$work/left.png" && fail "the game did not change between screenshots"

# Mean brightness (0 to 1) of a region of a screenshot.
brightness() { # file name, region WxH+X+Y
    convert "$work/$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:
}
# Pixels of the pause panel's dark violet: in the middle of the window, or where it moves to
# (up or down) when the creature is behind it.
panel_pixels() { # file name
    local most=0 count strip
    for strip in 360x40+332+200 360x40+332+46 360x40+332+354; do
        count=$(pixels_where "$1" "$strip" "$panel_violet" | cut -d' ' -f1)
        [ "$count" -le "$most" ] || most=$count
    done
    echo "$most"
}
# Pixels of a region that are not black (the bars beside a letterboxed scene are).
lit_pixels() { # file name, region
    pixels_where "$1" "$2" 'r + g + b > 30' | cut -d' ' -f1
}
find_window() {
    xdotool search --name '^Zeph - Title tbd' 2>/dev/null | tail -n 1 || true
}
# The pause panel covers the middle; the game-over panel covers it too, so each check also looks
# above it, where only the game-over panel reaches. A game may end while the test runs.
panel_shown() { # file name
    shot "$1"
    [ "$(panel_pixels "$1")" -ge 300 ] && ! game_over_shown "$1"
}
panel_gone() { # file name
    shot "$1"
    [ "$(panel_pixels "$1")" -lt 100 ] || game_over_shown "$1"
}
window_is() { # geometry WxH; also sets window to the game's newest window
    window=$(find_window)
    [ -n "$window" ] &&
        [ "$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')" = "$1" ]
}
fullscreen_letterboxed() {
    shot fullscreen.png
    [ "$(lit_pixels fullscreen.png 1280x140+0+0)" -eq 0 ] &&
        [ "$(lit_pixels fullscreen.png 1280x140+0+884)" -eq 0 ] &&
        [ "$(lit_pixels fullscreen.png 1280x600+0+200)" -ge 40000 ]
}
resized_pillarboxed() {
    shot resized.png
    [ "$(lit_pixels resized.png 170x576+0+0)" -eq 0 ] &&
        [ "$(lit_pixels resized.png 170x576+1230+0)" -eq 0 ] &&
        [ "$(lit_pixels resized.png 1000x576+200+0)" -ge 30000 ]
}

# P pauses: the picture holds still, dimmed, under the panel; Escape plays on.
xdotool key p
eventually 30 panel_shown paused.png || fail "no pause panel after pressing P"
# One more frame may still be on its way when the panel first shows.
sleep 0.5
shot paused.png
sleep 0.8
shot paused_later.png
changed=$(compare -metric AE "$work/paused.png" "$work/paused_later.png" null: 2>&1 || true)
[ "${changed%% *}" = 0 ] || fail "the paused picture changed in $changed pixels"
sky_playing=$(brightness left.png 200x100+800+400)
sky_paused=$(brightness paused.png 200x100+800+400)
awk -v a="$sky_paused" -v b="$sky_playing" 'BEGIN { exit !(a < b * 0.75) }' ||
    fail "the paused picture is not dimmed (sky $sky_paused, was $sky_playing)"
[ -z "$shots" ] || cp "$work/paused.png" "$shots/paused.png"
echo "paused: panel shown, picture held still and dimmed ($sky_playing -> $sky_paused)"
xdotool key Escape
eventually 30 panel_gone resumed.png || fail "the pause panel stayed after Escape"
echo "Escape: playing again"

# F11: a window of the whole screen (1280 x 1024), the scene letterboxed in it; F11 again: back.
xdotool key F11
eventually 30 window_is 1280x1024 ||
    fail "after F11 the window is $(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }'), not 1280x1024"
geometry=1280x1024
if ! eventually 30 fullscreen_letterboxed; then
    [ "$(lit_pixels fullscreen.png 1280x140+0+0)" -eq 0 ] || fail "no black bar above the full-screen scene"
    [ "$(lit_pixels fullscreen.png 1280x140+0+884)" -eq 0 ] || fail "no black bar below the full-screen scene"
    fail "the full-screen scene is not drawn"
fi
echo "F11: full screen $geometry, letterboxed"
xdotool key F11
eventually 30 window_is 1024x576 ||
    fail "after F11 again the window is $(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }'), not 1024x576"
geometry=1024x576
xdotool windowmove --sync "$window" 0 0
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
shot windowed_again.png
# The focus moving to the new windows does not count as the player leaving: no pause.
[ "$(panel_pixels windowed_again.png)" -lt 100 ] || game_over_shown windowed_again.png ||
    fail "going full screen and back paused the game"
echo "F11 again: window $geometry, still playing"

# A wider window: the scene keeps its shape, with black bars left and right.
xdotool windowsize --sync "$window" 1400 576
if ! eventually 30 resized_pillarboxed; then
    [ "$(lit_pixels resized.png 170x576+0+0)" -eq 0 ] || fail "no black bar left of the resized scene"
    [ "$(lit_pixels resized.png 170x576+1230+0)" -eq 0 ] || fail "no black bar right of the resized scene"
    fail "the resized scene is not drawn"
fi
# The overlay's dark score panel spans the scene's x 12 to 312, which is 200 to 500 in the
# window; where the window's own x 12 to 312 would put it, beyond 312, it must still be there.
read -r hud _ < <(pixels_where resized.png 150x40+330+20 'r + g + b < 300')
[ "$hud" -ge 250 ] || fail "the overlay's score panel is not on the scene ($hud dark pixels)"
[ -z "$shots" ] || cp "$work/resized.png" "$shots/resized.png"
echo "resized: pillarboxed"
xdotool windowsize --sync "$window" 1024 576
sleep 0.5

# A whole game: dashing until the energy runs out (every dash costs 50, a miss with two arrows
# twice that). The game-over panel shows, and the game is kept as last.replay at once.
ended() { # screenshot name
    hold 1 Left Up
    shot "$1"
    game_over_shown "$1"
}
play_to_end() { # screenshot name
    eventually 240 ended "$1" || fail "the game did not end after four minutes of dashing"
}
play_to_end ended.png
replay_file="$XDG_DATA_HOME/zeph/last.replay"
kept() { [ -s "$replay_file" ]; }
eventually 10 kept || fail "no last.replay in $XDG_DATA_HOME/zeph after the game over"
echo "game over: panel shown, last.replay kept"

# Enter starts a new game: the panel goes, and no replay mark is drawn over a game.
# The replay mark: the dark strip of its panel across the top middle, where a game shows sky.
mark_shown() { # file name of a screenshot already taken
    local count
    read -r count _ < <(pixels_where "$1" 300x28+362+18 'r + g + b < 300')
    [ "$count" -ge 350 ]
}
restarted_by_enter() {
    shot restarted.png
    ! game_over_shown restarted.png && ! mark_shown restarted.png
}
xdotool key Return
eventually 30 restarted_by_enter || fail "Enter on the game-over panel did not start a new game"
echo "Enter: a new game"

# That game to its end too, then R watches it: the mark is over the picture; Escape leaves it
# for a new game, which runs (no pause panel, no mark).
play_to_end ended_again.png
watching() {
    shot replay.png
    mark_shown replay.png && ! game_over_shown replay.png
}
xdotool key r
eventually 30 watching || fail "R on the game-over panel did not show the replay with its mark"
echo "R: the replay, marked"
left_replay() {
    shot after_replay.png
    ! mark_shown after_replay.png && [ "$(panel_pixels after_replay.png)" -lt 100 ] &&
        ! game_over_shown after_replay.png
}
xdotool key Escape
eventually 30 left_replay || fail "Escape did not leave the replay for a running game"
echo "Escape: left the replay, a new game runs"

if [ -n "$shots" ]; then
    # Dash until the energy runs out: every dash costs 50 and misses cost twice that.
    for _ in $(seq 60); do
        hold 1 Left Up
        shot gameover.png
        # The game-over panel's dark violet, over the middle of the window.
        read -r panel _ < <(pixels_where gameover.png 400x100+312+380 "$panel_violet")
        [ "$panel" -ge 120 ] && break
    done
    echo "game over screenshot saved"
fi

# The close button: the window manager asks the window to close, and the game ends with 0.
zeph_ended() { ! kill -0 "$zeph_pid" 2>/dev/null; }
wmctrl -c "Zeph - Title tbd" || fail "wmctrl could not ask the window to close"
eventually 60 zeph_ended || fail "zeph still runs 60 s after its window was closed"
status=0
wait "$zeph_pid" || status=$?
zeph_pid=
[ "$status" -eq 0 ] || fail "zeph ended with exit code $status"
echo "closed: exit code 0"

# Q while paused ends the program with exit code 0 too.
(cd "$root" && exec "$zeph" >"$work/stdout" 2>"$work/stderr") &
zeph_pid=$!
window=
playing() { # the window shows the rates with frames drawn: the level is loaded
    window=$(find_window)
    [ -n "$window" ] && [[ $(xdotool getwindowname "$window") =~ $title_pattern ]]
}
eventually 120 playing || fail "zeph did not show its rates a second time"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key p
eventually 30 panel_shown paused_again.png || fail "no pause panel after pressing P a second time"
xdotool key q
eventually 60 zeph_ended || fail "zeph still runs 60 s after P and Q"
status=0
wait "$zeph_pid" || status=$?
zeph_pid=
[ "$status" -eq 0 ] || fail "zeph ended with exit code $status after P and Q"
echo "P, Q: exit code 0"

# The daily run raced against a ghost: a short recorded game in which the creature flies right
# is raced with --ghost, in today's daily run, which the creature spends sinking where it
# starts. The daily run's mark ("Daily" and the date, in yellow at the top) and the ghost (a
# see-through creature, its teal mixed with the sky behind it, away from the live creature)
# must be drawn, and neither is in the normal game's first screenshot.
daily_run_with_ghost() {
    local mark_yellow='r > 200 && g > 170 && b < 150'
    # Teal let through by what is behind it: not the creature's own opaque colours.
    local ghost_teal='r > 80 && g > r + 50 && g - b > -35'
    # Ghost-coloured pixels away from the live creature (outside a box of 120 pixels around
    # where it is): "count x".
    ghost_pixels() { # file name
        local n x y
        read -r n x y < <(creature_at "$1")
        [ "$n" -ge 8 ] || { x=-1000 y=-1000; }
        convert "$work/$1" -crop 1024x496+0+80 +repage -sample 25% -depth 8 txt:- |
            awk -F'[,:() ]+' -v cx="$x" -v cy="$((y - 80))" "
            NR > 1 { r = \$3; g = \$4; b = \$5; px = 4 * \$1; py = 4 * \$2
                     if (($ghost_teal) && (px < cx - 60 || px > cx + 60 || py < cy - 60 || py > cy + 60)) { n++; sx += px } }
            END { printf \"%d %d\\n\", n + 0, (n > 0 ? sx / n : -1) }"
    }
    mark_pixels() { # file name
        pixels_where "$1" 320x44+352+14 "$mark_yellow" | cut -d' ' -f1
    }
    local control_mark control_ghost
    control_mark=$(mark_pixels start.png)
    read -r control_ghost _ < <(ghost_pixels start.png)
    [ "$control_mark" -lt 20 ] || fail "the normal game shows the daily run's mark ($control_mark yellow pixels)"
    [ "$control_ghost" -lt 15 ] || fail "the normal game's first picture already has $control_ghost ghost-coloured pixels"

    local game_window
    game_window() { xdotool search --name '^Zeph - Title tbd   [1-9]' 2>/dev/null | tail -n 1 || true; }
    start_game() { # arguments...
        (cd "$root" && exec "$zeph" "$@" >"$work/stdout" 2>"$work/stderr") &
        zeph_pid=$!
        window=
        has_window() { window=$(game_window); [ -n "$window" ]; }
        eventually 120 has_window || fail "zeph $* did not show its window"
        xdotool windowmove --sync "$window" 0 0
        xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    }
    end_game() {
        wmctrl -c "Zeph - Title tbd" || fail "wmctrl could not ask the window to close"
        eventually 60 zeph_ended || fail "zeph still runs 60 s after its window was closed"
        local status=0
        wait "$zeph_pid" || status=$?
        zeph_pid=
        [ "$status" -eq 0 ] || fail "zeph ended with exit code $status"
    }

    # The ghost is drawn for as long as its game lasted: some seconds more after the push, so
    # that a slow machine has time for its screenshots.
    start_game --record "$work/ghost.replay"
    hold 3 d
    sleep 8
    end_game
    [ -s "$work/ghost.replay" ] || fail "no recording of the game to race"

    start_game --daily --ghost "$work/ghost.replay"
    daily_drawn() {
        shot daily.png
        mark=$(mark_pixels daily.png)
        read -r ghost ghost_x < <(ghost_pixels daily.png)
        [ "$mark" -ge 60 ] && [ "$ghost" -ge 15 ]
    }
    local mark=0 ghost=0 ghost_x=-1
    eventually 60 daily_drawn || {
        [ "$mark" -ge 60 ] || fail "the daily run's mark is not drawn ($mark yellow pixels at the top)"
        fail "the ghost is not drawn ($ghost ghost-coloured pixels away from the creature)"
    }
    [ -z "$shots" ] || cp "$work/daily.png" "$shots/daily.png"
    echo "daily run: mark drawn ($mark pixels), ghost drawn ($ghost pixels, around x $ghost_x)"
    end_game
    # The daily run's game was not over: nothing entered a daily table.
    "$zeph" --scores >"$work/scores" 2>"$work/stderr" || fail "zeph --scores ended with an error"
    ! grep -q "^daily-" "$work/scores" || fail "an unfinished daily run is in the tables: $(cat "$work/scores")"
    echo "daily run: closed, no unfinished game in its table"
}
daily_run_with_ghost
