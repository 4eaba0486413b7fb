#!/usr/bin/env bash
# The timeline maths on a one-hour take: smoothed and follow paths, automatic
# zoom, and zoom-state and output-clock look-ups. Last line:
# model_paths_1h_ms=<the slower of the two paths>.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VANTREL_BUILD_DIR:-build}
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
scripts/quietly cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
scripts/quietly cmake --build "$build" -j3 --target timeline_bench
# One core: the figures are for a single thread.
pin=()
command -v taskset >/dev/null 2>&1 && pin=(taskset -c 0)
exec "${pin[@]}" "$build/bench/timeline_bench" "$@"
