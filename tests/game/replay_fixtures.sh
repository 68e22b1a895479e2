#!/usr/bin/env bash
# Replays every recorded game of tests/fixtures/replays/ headless (no display at all) with
# --verify: each must play to its end with every recorded state hash matched.
#     replay_fixtures.sh ZEPH SOURCE_DIR
set -u
zeph=$1
cd "$2" || exit 1
status=0
count=0
for replay in tests/fixtures/replays/*.replay; do
    count=$((count + 1))
    if ! env -u DISPLAY ALSOFT_DRIVERS=null "$zeph" --replay "$replay" --headless --verify; then
        echo "replay_fixtures: $replay does not replay as recorded" >&2
        status=1
    fi
done
if [ "$count" -eq 0 ]; then
    echo "replay_fixtures: no recorded games found" >&2
    status=1
fi
exit $status
