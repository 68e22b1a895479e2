#!/usr/bin/env bash
# Counts the instructions of world-1000 (a World without an application filled with 1,000 boxes
# from a scene description and deleted, against the same boxes in a bare b2World) under
# callgrind, which a loaded machine does not disturb as it does times:
#   bench/world-instructions.sh
# Prints each side's instructions for one build and delete, and the ratio engine / bare. Runs
# with DISPLAY unset: the World must touch no graphics resource.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bench/build-release.sh

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# --quick: 40 rounds of each side.
rounds=40
env -u DISPLAY ALSOFT_DRIVERS=null valgrind --tool=callgrind --callgrind-out-file="$out/world.out" \
    build/bench/bench/zeph_compare --only world --quick >"$out/run.log" 2>"$out/valgrind.log"
grep -q "identical world-1000 yes" "$out/run.log" || { cat "$out/run.log"; exit 1; }
callgrind_annotate --inclusive=yes "$out/world.out" >"$out/annotated.txt"
count() {
    # The inclusive count of the function named $1, without thousands separators.
    grep -m1 -E "[: ]$1\(" "$out/annotated.txt" | awk '{ gsub(",", "", $1); print $1 }'
}
engine=$(count buildEngineWorld)
bare=$(count buildBareWorld)
awk -v e="$engine" -v b="$bare" -v r="$rounds" 'BEGIN {
    printf "world-1000 instructions per build and delete: engine %.0f, bare Box2D %.0f, ratio %.2f\n",
           e / r, b / r, e / b }'
