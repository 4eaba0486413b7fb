#!/usr/bin/env bash
# Playback of a 1080p60 screen-like recording with a tone, through the
# editor's player on two cores (taskset -c 0,1): decoding on the player's
# threads and, for every new frame, the composition with the default look at
# 1920x1080, for ten minutes of real time (`bench/run playback SECONDS` or
# PLAYBACK_SECONDS for a shorter run). Prints frames shown per second, dropped
# frames, composition times, the A/V drift and what went on at its ten largest
# values; the last line is playback_drift_ms=<max>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh
. bench/Support/screen-clip.sh

bench_build playback_tool
seconds=${1:-${PLAYBACK_SECONDS:-600}}

rec="$build/bench-data/playback/recording"
make_screen_recording "$rec" 60

bench_pin 0,1
QT_QPA_PLATFORM=offscreen exec "${pin[@]}" "$build/bench/playback_tool" "$rec" "$seconds"
