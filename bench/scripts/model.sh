#!/usr/bin/env bash
# The timeline maths on a one-hour take: smoothed and follow paths, automatic
# zoom, and zoom-state and output-clock look-ups. Last line:
# model_paths_1h_ms=<the slower of the two paths>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh
bench_build timeline_bench
# One core: the figures are for a single thread.
bench_pin 0
exec "${pin[@]}" "$build/bench/timeline_bench" "$@"
