#!/usr/bin/env bash
# Compositor frame with a full-video animated overlay and a two-line caption on
# the 2150x1430 canvas, one thread, caches warm (target: under 8 ms).
# The last line is overlay_frame_1080p_ms=<median>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh

bench_build overlay_bench
# One core, as the target says.
exec taskset -c 0 "$build/bench/overlay_bench" "$@"
