#!/usr/bin/env bash
# Starts the standalone program on a virtual display, saves a picture of its
# window for a person to look at, and ends it again.
#   screenshot.sh <program> <home folder> <output png>
set -euo pipefail

program=$1
home=$2
output=$3

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$@"
fi

mkdir -p "$home"
rm -f "$output"

HOME="$home" "$program" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

# The window maps within a second or two; give the first paints time as well.
for _ in $(seq 1 40); do
    sleep 0.25
    kill -0 "$pid" 2>/dev/null || { echo "the program ended early" >&2; exit 1; }
    if xwininfo -root -tree 2>/dev/null | grep -q '"Quillobrantine"'; then
        break
    fi
done
sleep 2

kill -0 "$pid" 2>/dev/null || { echo "the program ended early" >&2; exit 1; }
import -window root "$output"
test -s "$output"
echo "saved $output"
