#!/usr/bin/env bash
# The classic editor's frame on a three-hour project with 1,000 clips, 500
# markers and 2,000 captions, on one core: a tool switch until the new panel
# has painted (target below 16 ms), a live slider step with the window painted
# (the padding and the webcam panel's Size; below 16 ms), and the memory ten
# minutes of playback ticks add after the first (below 2 MB). Last line:
# tool_switch_ms=<slowest median>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh
bench_build editor_views_bench
bench_pin 0
QT_QPA_PLATFORM=offscreen exec "${pin[@]}" "$build/bench/editor_views_bench" "$@"
