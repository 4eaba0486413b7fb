#!/usr/bin/env bash
# The live preview while a 1080p60 screen-like recording plays with the
# default look, on two cores (taskset -c 0,1): frames painted per second at
# 1280x720 and 1920x1080 preview sizes (targets 60 and 30) and the longest
# stretch the main thread was busy (target at most 8 ms). PREVIEW_SECONDS sets
# the seconds measured per size. Last line: preview_720p_fps=<median>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh
. bench/Support/screen-clip.sh

bench_build preview_tool
seconds=${PREVIEW_SECONDS:-15}

rec="$build/bench-data/preview/recording"
make_screen_recording "$rec" 6

bench_pin 0,1
QT_QPA_PLATFORM=offscreen exec "${pin[@]}" "$build/bench/preview_tool" "$rec" "$seconds"
