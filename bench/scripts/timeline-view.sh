#!/usr/bin/env bash
# The timeline panel, 1,100 points wide, on a three-hour project with 1,000
# clips, 500 zoom markers, 2,000 captions and 50 speed ranges, on one core:
# one 60 Hz playhead tick (the time changes, the events run, the dirty columns
# are painted) at timeline zoom 1 and 20, and a full repaint of what is in
# view. Last line: timeline_tick_ms=<99th percentile of the slower zoom>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh
bench_build timeline_view_bench
bench_pin 0
QT_QPA_PLATFORM=offscreen exec "${pin[@]}" "$build/bench/timeline_view_bench" "$@"
