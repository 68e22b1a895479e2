#!/usr/bin/env bash
# Builds the engine in Release (build/bench) and runs it side by side with the bare libraries:
#   bench/compare.sh [--quick]
# Prints "ratio <name> <engine median ms> <bare median ms> <ratio>" per comparison, whether both
# sides ended identical, the game's own figures and the markdown table for the README.
# Frames are drawn: without DISPLAY a virtual display is started for the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bench/build-release.sh

started_display=""
if [ -z "${DISPLAY:-}" ]; then
    display=":$(( 150 + RANDOM % 100 ))"
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    started_display=$!
    trap 'kill "$started_display" 2>/dev/null || true' EXIT
    export DISPLAY="$display"
    sleep 1
fi
ALSOFT_DRIVERS=null build/bench/bench/zeph_compare "$@"
