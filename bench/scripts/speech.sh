#!/usr/bin/env bash
# Speed of the speech and screen analyses, on all processors:
#   1. screen motion of a generated one-hour 1080p recording (target: under 20 s);
#   2. recognition of ten minutes of synthesised speech with pauses, as AAC
#      (target: at least 10x faster than real time on 8 cores).
# The last line is speech_rtf=<recognition seconds per audio second>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh

bench_build speech_bench
bench="$build/bench/speech_bench"

data="$build/bench-data"
mkdir -p "$data"

# One hour of a changing 1080p picture with a key frame every second, as the
# capture program writes it (two frames a second keep making it quick).
hour="$data/screen-hour.mp4"
if [ ! -s "$hour" ]; then
  echo "making a one-hour screen recording (once)..." >&2
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "testsrc2=s=1920x1080:r=2:d=3600" \
    -c:v libx264 -preset ultrafast -g 2 -keyint_min 2 -pix_fmt yuv420p "$hour.tmp.mp4"
  mv "$hour.tmp.mp4" "$hour"
fi

# Ten minutes of speech: sentences read by espeak-ng with pauses of 0.4 to
# 2.5 s between them, in AAC as a microphone file holds it.
speech="$data/speech-10min.m4a"
if [ ! -s "$speech" ]; then
  echo "making ten minutes of speech (once)..." >&2
  tmp=$(mktemp -d)
  sentences=("open the settings window and choose a theme" "then press the record button to start"
    "now we click on the export menu and pick a size" "this part of the video shows the new timeline"
    "let me zoom in on the toolbar so you can see it" "and that is everything you need to know today")
  pauses=(0.4 1.2 0.6 2.5 0.8 1.6)
  list=()
  total=0
  i=0
  while [ "$(echo "$total < 600" | bc)" = 1 ]; do
    s=${sentences[$((i % 6))]}
    p=${pauses[$((i % 6))]}
    espeak-ng -s $((140 + (i % 5) * 10)) -w "$tmp/v$i.wav" "$s"
    sox "$tmp/v$i.wav" -r 16000 -c 1 -b 16 "$tmp/s$i.wav"
    sox -D -n -r 16000 -c 1 -b 16 "$tmp/p$i.wav" trim 0 "$p"
    list+=("$tmp/s$i.wav" "$tmp/p$i.wav")
    total=$(echo "$total + $(soxi -D "$tmp/s$i.wav") + $p" | bc -l)
    i=$((i + 1))
  done
  sox "${list[@]}" "$tmp/all.wav"
  ffmpeg -nostdin -hide_banner -loglevel error -y -i "$tmp/all.wav" -c:a aac -b:a 96k "$speech.tmp.m4a"
  mv "$speech.tmp.m4a" "$speech"
  rm -rf "$tmp"
fi
cat "$hour" "$speech" >/dev/null

"$bench" motion "$hour" 3600
"$bench" recognize "$speech"
