#!/usr/bin/env bash
# The Studio editor's track band on a three-hour project (1,000 clips, 500
# zooms, 200 sped-up stretches), on one core, at timeline zoom 1 and 20 (a
# band of about 30,000 points): a playhead tick with its repaint (target
# below 2 ms), a repaint of the whole visible band (below 8 ms), both flat
# with the zoom, and a tab switch of the properties until painted (below
# 16 ms). Last line: studio_tick_20x_ms=<p95 of the ticks at zoom 20>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh
bench_build studio_bench
bench_pin 0
QT_QPA_PLATFORM=offscreen exec "${pin[@]}" "$build/bench/studio_bench" "$@"
