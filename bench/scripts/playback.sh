#!/usr/bin/env bash
# Playback of a 1080p60 screen-like recording with a tone, through the
# editor's player on two cores (taskset -c 0,1): decoding on the player's
# threads and, for every new frame, the composition with the default look at
# 1920x1080, for ten minutes of real time (PLAYBACK_SECONDS to change it).
# Prints frames shown per second, dropped frames, composition times and the
# A/V drift; the last line is playback_drift_ms=<max>.
set -euo pipefail
cd "$(dirname "$0")/../.."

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
  font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  mono=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
  ui="drawbox=x=0:y=0:w=280:h=1080:color=0xe2e8f0:t=fill"
  ui+=",drawbox=x=320:y=120:w=700:h=400:color=0xffffff:t=fill"
  ui+=",drawbox=x=320:y=560:w=1560:h=480:color=0xffffff:t=fill"
  for i in 0 1 2 3 4 5 6 7; do
    ui+=",drawtext=fontfile=$font:text='The quick brown fox jumps over the lazy dog, line $i':x=350:y=$((150 + i * 42)):fontsize=22:fontcolor=0x0f172a"
  done
  ui+=",drawtext=fontfile=$mono:text='%{pts\\:hms}':x=340:y=600:fontsize=36:fontcolor=0x334155"
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "color=c=0xf8fafc:s=1920x1080:r=60:d=10" \
    -f lavfi -i "color=c=0x111827:s=20x28:r=60:d=10" \
    -f lavfi -i "sine=f=330:d=10:sample_rate=48000" \
    -filter_complex "[0:v]$ui[ui];[ui][1:v]overlay=x='400+600*(1+sin(t*0.8))':y='300+250*(1+cos(t*1.1))'[v]" \
    -map "[v]" -map 2:a -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p -g 120 \
    -colorspace bt709 -color_primaries bt709 -color_trc bt709 -c:a aac -b:a 128k "$clip/screen.mp4"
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
