#!/usr/bin/env bash
# The transcript panel with 10,000 words (and 2,000 captions in the project),
# on one core: opening it the first time and again, and one 60 Hz playback
# tick with the changed chips repainted (target below 2 ms at p99). Last
# line: transcript_tick_ms=<p99>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh
bench_build transcript_view_bench
bench_pin 0
QT_QPA_PLATFORM=offscreen exec "${pin[@]}" "$build/bench/transcript_view_bench" "$@"
