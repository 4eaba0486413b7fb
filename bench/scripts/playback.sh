#!/usr/bin/env bash
# Playback of a 1080p60 screen-like recording with a tone, through the
# editor's player on two cores (taskset -c 0,1): decoding on the player's
# threads and, for every new frame, the composition with the default look at
# 1920x1080, for ten minutes of real time (PLAYBACK_SECONDS to change it).
# Prints frames shown per second, dropped frames, composition times and the
# A/V drift; the last line is playback_drift_ms=<max>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/screen-clip.sh

build=${VANTREL_BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake "$build" >/dev/null
cmake --build "$build" -j3 --target playback_tool >/dev/null
seconds=${PLAYBACK_SECONDS:-600}

data="$build/bench-data/playback"
clip="$data/clip"
rec="$data/recording"
mkdir -p "$clip" "$rec"
if [ ! -s "$rec/screen.mp4" ] || [ ! -s "$rec/vantrel.meta.json" ]; then
  echo "making the 10 min 1080p60 screen-like recording (once)..." >&2
  make_screen_clip "$clip/screen.mp4"
  # The ten-second clip sixty times over: ten minutes without encoding them.
  ffmpeg -nostdin -hide_banner -loglevel error -y -stream_loop 59 -i "$clip/screen.mp4" -c copy "$rec/screen.tmp.mp4"
  mv "$rec/screen.tmp.mp4" "$rec/screen.mp4"
  printf '%s' '{"version":1,"video":"screen.mp4","duration":600,"width":1920,"height":1080,"displaySurface":"monitor","cliCursorBaked":false,"hasAudio":true,"cursorPositions":[],"clickTimestamps":[],"clickPositions":[],"zoomTimestamps":[]}' \
    > "$rec/vantrel.meta.json"
fi
rm -f "$rec/project.json"  # the default look

pin=()
command -v taskset >/dev/null 2>&1 && pin=(taskset -c 0,1)
QT_QPA_PLATFORM=offscreen exec "${pin[@]}" "$build/bench/playback_tool" "$rec" "$seconds"
