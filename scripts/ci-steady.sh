#!/usr/bin/env bash
# Runs the whole test suite (scripts/test.sh) N times in a row from a fresh clone of the current
# commit while stress-ng keeps both processors busy, and prints one line per run. A steady suite
# passes every run: a busy machine makes it slower, never red.
#
#     scripts/ci-steady.sh [N]
#
# N defaults to 5. The clone is made in a temporary directory, which is kept with the logs of
# the runs (run-1.log, ...) and named at the end; the first run builds everything there, later
# runs rebuild nothing. Exit code 0 when every run passed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
[[ $runs =~ ^[0-9]+$ ]] && [ "$runs" -gt 0 ] || {
    echo "usage: scripts/ci-steady.sh [N]" >&2
    exit 2
}
"$root/scripts/install-deps.sh" test

work=$(mktemp -d "${TMPDIR:-/tmp}/zeph-steady.XXXXXX")
stress_pid=
cleanup() {
    if [ -n "$stress_pid" ]; then
        kill "$stress_pid" 2>/dev/null || true
        wait "$stress_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

commit=$(git -C "$root" rev-parse HEAD)
git clone --quiet --no-hardlinks "$root" "$work/zeph"
git -C "$work/zeph" checkout --quiet --detach "$commit"
echo "== $runs run(s) of scripts/test.sh at $(git -C "$work/zeph" log -1 --format='%h %s')"
echo "== in $work/zeph, with stress-ng --cpu 2 beside it"

# Both processors busy for the whole of every run.
stress-ng --cpu 2 --quiet >/dev/null 2>&1 &
stress_pid=$!

passed=0
for run in $(seq "$runs"); do
    log=$work/run-$run.log
    start=$SECONDS
    status=0
    (cd "$work/zeph" && scripts/test.sh) >"$log" 2>&1 || status=$?
    took=$((SECONDS - start))
    kill -0 "$stress_pid" 2>/dev/null || {
        echo "stress-ng ended during run $run: the machine was not kept busy" >&2
        exit 1
    }
    if [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
        echo "run $run of $runs: passed in $((took / 60)) min $((took % 60)) s"
    else
        echo "run $run of $runs: FAILED (exit code $status) after $((took / 60)) min $((took % 60)) s, log $log"
        grep -E '^[0-9]+% tests passed|The following tests FAILED|^\s+[0-9]+ - |SOAK FAILED|FAIL:' \
            "$log" | head -n 20 | sed 's/^/    /' || true
    fi
    grep -E '^ticks per second over' "$log" | sed 's/^/    soak: /' || true
    grep -E '^== \[' "$log" | sed 's/^== /    /' || true
done
echo "== $passed of $runs run(s) passed; clone and logs in $work"
[ "$passed" -eq "$runs" ]
