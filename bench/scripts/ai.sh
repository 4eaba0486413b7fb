#!/usr/bin/env bash
# Speed of planning an AI edit on this computer for a generated two-hour
# transcript (about 18,000 words), on one core (target: under 100 ms).
# The last line is plan_2h_ms=<median milliseconds>.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${VANTREL_BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || scripts/quietly cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
scripts/quietly cmake --build "$build" -j3 --target ai_bench
if command -v taskset >/dev/null 2>&1; then
  exec taskset -c 0 "$build/bench/ai_bench"
fi
exec "$build/bench/ai_bench"
