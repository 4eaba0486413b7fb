#!/usr/bin/env bash
# The live preview while a 1080p60 screen-like recording plays with the
# default look, on two cores (taskset -c 0,1): frames painted per second at
# 1280x720 and 1920x1080 preview sizes (targets 60 and 30) and the longest
# stretch the main thread was busy (target at most 8 ms). PREVIEW_SECONDS sets
# the seconds measured per size. Last line: preview_720p_fps=<median>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/screen-clip.sh

build=${VANTREL_BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake "$build" >/dev/null
cmake --build "$build" -j3 --target preview_tool >/dev/null
seconds=${PREVIEW_SECONDS:-15}

data="$build/bench-data/preview"
clip="$data/clip"
rec="$data/recording"
mkdir -p "$clip" "$rec"
if [ ! -s "$rec/screen.mp4" ] || [ ! -s "$rec/vantrel.meta.json" ]; then
  echo "making the 1 min 1080p60 screen-like recording (once)..." >&2
  make_screen_clip "$clip/screen.mp4"
  ffmpeg -nostdin -hide_banner -loglevel error -y -stream_loop 5 -i "$clip/screen.mp4" -c copy "$rec/screen.tmp.mp4"
  mv "$rec/screen.tmp.mp4" "$rec/screen.mp4"
  printf '%s' '{"version":1,"video":"screen.mp4","duration":60,"width":1920,"height":1080,"displaySurface":"monitor","cliCursorBaked":false,"hasAudio":true,"cursorPositions":[],"clickTimestamps":[],"clickPositions":[],"zoomTimestamps":[]}' \
    > "$rec/vantrel.meta.json"
fi
rm -f "$rec/project.json"  # the default look

pin=()
command -v taskset >/dev/null 2>&1 && pin=(taskset -c 0,1)
QT_QPA_PLATFORM=offscreen exec "${pin[@]}" "$build/bench/preview_tool" "$rec" "$seconds"
