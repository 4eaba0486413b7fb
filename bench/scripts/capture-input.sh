#!/usr/bin/env bash
# Pointer-line latency of vantrel-recorder: the time from a pointer move to its
# "m" line while the program records and encodes a busy 1920x1080 screen at
# 60 fps on a private Xvfb (target: under 10 ms).
# The last line is pointer_line_latency_ms=<95th percentile>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh

bench_build vantrel-recorder pointer_latency_bench

work=$(mktemp -d /tmp/vantrel-bench-input.XXXXXX)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server; it picks a free display number itself.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"

"$build/bench/pointer_latency_bench" "$build/bin/vantrel-recorder" "$work/take.mp4" 300
