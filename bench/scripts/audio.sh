#!/usr/bin/env bash
# The audio engine's two speed figures:
#   1. the music synthesiser as a multiple of real time (target: at least 200x);
#   2. the loudness track of one hour of AAC audio against the ffmpeg command
#      line decoding the same file to 16 kHz mono floats (target: ratio <= 1).
# The last line is loudness_vs_ffmpeg_ratio=<our wall time / ffmpeg's>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh

bench_build audio_bench
bench="$build/bench/audio_bench"

"$bench" synth 60

# One hour of speech-like sound (a tone under pink noise, switching on and off),
# stereo AAC at 48 kHz, made once and kept in the build tree.
data="$build/bench-data"
hour="$data/hour.m4a"
mkdir -p "$data"
if [ ! -s "$hour" ]; then
  echo "making one hour of test audio (once)..." >&2
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "anoisesrc=color=pink:amplitude=0.05:sample_rate=48000:duration=3600" \
    -f lavfi -i "sine=frequency=220:sample_rate=48000:duration=3600" \
    -filter_complex "[1]volume='if(lt(mod(t,3),1.8),0.6,0)':eval=frame[v];[0][v]amix=inputs=2:normalize=0,aformat=channel_layouts=stereo" \
    -c:a aac -b:a 128k "$hour.tmp.m4a"
  mv "$hour.tmp.m4a" "$hour"
fi

# Warm the page cache so that both sides read from memory.
cat "$hour" >/dev/null

# The export mix keeps its memory flat: five minutes and a whole hour.
"$bench" mix "$hour" 300
"$bench" mix "$hour" 3600

best() { sort -n | head -1; }
ours=()
refs=()
for i in 1 2 3; do
  start=$(date +%s.%N)
  "$bench" loudness "$hour" >/dev/null
  end=$(date +%s.%N)
  ours+=("$(echo "$end - $start" | bc -l)")
  start=$(date +%s.%N)
  ffmpeg -nostdin -hide_banner -loglevel error -i "$hour" -ac 1 -ar 16000 -f f32le -y /dev/null
  end=$(date +%s.%N)
  refs+=("$(echo "$end - $start" | bc -l)")
done
our=$(printf '%s\n' "${ours[@]}" | best)
ref=$(printf '%s\n' "${refs[@]}" | best)
printf 'loudness_seconds=%.3f (best of 3, one hour of audio)\n' "$our"
printf 'ffmpeg_reference_seconds=%.3f (best of 3)\n' "$ref"
printf 'loudness_vs_ffmpeg_ratio=%.3f\n' "$(echo "$our / $ref" | bc -l)"
