#!/usr/bin/env bash
# Counts the instructions of world-1000 (a World without an application filled with 1,000 boxes
# from a scene description and deleted, against the same boxes in a bare b2World) and of its two
# parts (the nodes and bodies made in code, and one read of every value of the descriptions)
# under callgrind, which a loaded machine does not disturb as it does times:
#   bench/world-instructions.sh
# Prints each one's instructions per call, and the ratios to bare Box2D. Runs with DISPLAY
# unset: the World must touch no graphics resource.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bench/build-release.sh

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
env -u DISPLAY ALSOFT_DRIVERS=null valgrind --tool=callgrind --callgrind-out-file="$out/world.out" \
    build/bench/bench/zeph_compare --only world-parts --quick >"$out/run.log" 2>"$out/valgrind.log"
for name in world-1000 world-1000-code world-1000-read; do
    grep -q "identical $name yes" "$out/run.log" || { cat "$out/run.log"; exit 1; }
done
callgrind_annotate --inclusive=yes --tree=caller "$out/world.out" >"$out/annotated.txt"
per_call() {
    # The inclusive count of the function named $1 divided by its calls, summed over the
    # callers listed above it ("< caller (40x)").
    awk -v name="$1" '
        /^$/ { calls = 0; next }
        / < / && match($0, /\(([0-9]+)x\)/) { calls += substr($0, RSTART + 1, RLENGTH - 3) }
        / \* / && index($0, ":" name "(") { gsub(",", "", $1); printf "%.0f\n", $1 / calls; exit }
    ' "$out/annotated.txt"
}
engine=$(per_call buildEngineWorld)
bare=$(per_call buildBareWorld)
code=$(per_call buildCodeWorld)
read=$(per_call readEveryValue)
awk -v e="$engine" -v b="$bare" -v c="$code" -v r="$read" 'BEGIN {
    printf "world-1000 instructions per build and delete: engine %.0f, bare Box2D %.0f, ratio %.2f\n",
           e, b, e / b
    printf "  its parts: nodes and bodies made in code %.0f (%.2f), one read of the descriptions %.0f (%.2f), together %.2f\n",
           c, c / b, r, r / b, (c + r) / b }'
