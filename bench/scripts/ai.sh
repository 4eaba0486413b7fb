#!/usr/bin/env bash
# Speed of planning an AI edit on this computer for a generated two-hour
# transcript (about 18,000 words), on one core (target: under 100 ms).
# The last line is plan_2h_ms=<median milliseconds>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh

bench_build ai_bench
bench_pin 0
exec "${pin[@]}" "$build/bench/ai_bench"
