#!/usr/bin/env bash
# A crop drag on the classic stage, on one core: a 3840x2160 recording in a
# 1440x900 window, 1,000 drag reports, each the store's write of the working
# rectangle and the repaint of the layer over the preview (target: under 8 ms
# of the main thread's processor time at the 99th percentile; the wall time,
# which holds what other programs took of the core, is shown beside it).
# Last line: stage_drag_ms=<p99>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh
bench_build stage_bench
bench_pin 0
QT_QPA_PLATFORM=offscreen exec "${pin[@]}" "$build/bench/stage_bench" "$@"
