#!/usr/bin/env bash
# The memory that `kestrin-cli run -` holds while its input streams: the peak resident size
# (VmHWM) for inputs of growing size, which stays flat when one line at a time is held.
#   perf/stream-memory.sh [build/cli/kestrin-cli]
set -euo pipefail
cli=${1:-build/cli/kestrin-cli}
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
export XDG_STATE_HOME=$state

# Runs kestrin-cli on the input that "$@" writes and prints its peak resident size in KiB.
peak() {
    local fifo=$state/input hwm=0 pid line
    rm -f "$fifo"
    mkfifo "$fifo"
    "$cli" --ini "$state/none.ini" --sim --delay 0 run "$fifo" >/dev/null 2>&1 &
    pid=$!
    "$@" >"$fifo" &
    while kill -0 "$pid" 2>/dev/null; do
        line=$(grep VmHWM "/proc/$pid/status" 2>/dev/null || true)
        [[ -n $line ]] && hwm=$(awk '{print $2}' <<<"$line")
        sleep 0.05
    done
    wait "$pid" || true
    echo "$hwm"
}

lines() { yes "s 90 00 s 91 x x p" | head -n "$1"; }
oneLine() { head -c "$1" /dev/zero | tr '\0' 'a'; echo; }

printf '%-40s %s\n' "input" "peak resident KiB"
for n in 1000 10000 100000; do
    printf '%-40s %s\n' "$n command lines" "$(peak lines "$n")"
done
for bytes in 1000000 100000000 1000000000; do
    printf '%-40s %s\n' "one line of $bytes bytes" "$(peak oneLine "$bytes")"
done
