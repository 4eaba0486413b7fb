#!/usr/bin/env bash
# The export of a 10 s 1920x1080 60 fps screen-like recording (mostly static
# interface, a moving pointer, a running clock, a tone) with the default look,
# timed in the same run against two ffmpeg command lines on the same input at
# the same x264 preset and bit rate:
#   - a filter graph that does less work than our export: decode, scale into a
#     padded canvas, overlay a badge, encode with libx264 and AAC;
#   - decode plus encode alone, the limit for this encoder.
# Each runs on the full machine and on two cores (taskset -c 0,1). Prints the
# wall times, the ratios and the peak memory of each run; the last line is
# export_vs_ffmpeg_ratio=<our time / the filter graph's, full machine>.
# Our export's peak memory is also shown for the recording played three times
# over (it stays flat whatever the length) and for a 4K export of it.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh
. bench/Support/screen-clip.sh

bench_build export_tool
tool="$build/bench/export_tool"

data="$build/bench-data/export"
rec="$data/recording"
make_screen_recording "$rec" 1
# The same recording three times over, to show that memory does not grow
# with the length of the recording.
long="$data/long"
make_screen_recording "$long" 3

preset=$("$tool" --preset)
bitrate=28M
out="$data/out"
mkdir -p "$out"

# Runs a command, prints "<wall seconds> <peak MB>".
timed() {
  local f
  f=$(mktemp)
  /usr/bin/time -f "%e %M" -o "$f" "$@" >/dev/null
  awk '{ printf "%s %.1f\n", $1, $2 / 1024 }' "$f"
  rm -f "$f"
}

filter_graph() {
  ffmpeg -nostdin -hide_banner -loglevel error -y -i "$rec/screen.mp4" \
    -f lavfi -i "color=c=white:s=240x40:r=60" \
    -filter_complex "[0:v]scale=1728:972,pad=1920:1080:96:54:color=0xf1f5f9[bg];[bg][1:v]overlay=1620:1010:shortest=1[v]" \
    -map "[v]" -map 0:a -c:v libx264 -preset "$preset" -profile:v high -b:v "$bitrate" -pix_fmt yuv420p \
    -c:a aac -b:a 192k -ar 48000 -ac 2 "$out/filter-graph.mp4"
}
decode_encode() {
  ffmpeg -nostdin -hide_banner -loglevel error -y -i "$rec/screen.mp4" \
    -c:v libx264 -preset "$preset" -profile:v high -b:v "$bitrate" -pix_fmt yuv420p \
    -c:a aac -b:a 192k -ar 48000 -ac 2 "$out/decode-encode.mp4"
}
ours() { "$tool" "$rec" "$out/vantrel.mp4"; }

echo "x264 preset: $preset, video bit rate $bitrate"
declare -A wall mem
for where in full two; do
  run_on=()
  [ "$where" = two ] && run_on=(taskset -c 0,1)
  for what in ours filter_graph decode_encode; do
    read -r w m < <(timed "${run_on[@]}" bash -c "$(declare -f "$what"); $(declare -p rec out tool preset bitrate); $what")
    wall[$where.$what]=$w
    mem[$where.$what]=$m
    printf '%-5s %-14s wall %6.2f s   peak %7.1f MB\n' "$where" "$what" "$w" "$m"
  done
done
read -r w m < <(timed "$tool" "$long" "$out/vantrel-long.mp4")
printf 'peak memory of our export: %.1f MB for the 10 s recording, %.1f MB for 30 s (%.2f s)\n' "${mem[full.ours]}" "$m" "$w"
read -r w m < <(timed "$tool" "$rec" "$out/vantrel-4k.mp4" --resolution 4k)
printf 'peak memory of our 4K export: %.1f MB (target < 1500) (%.2f s)\n' "$m" "$w"
for where in full two; do
  awk -v o="${wall[$where.ours]}" -v f="${wall[$where.filter_graph]}" -v d="${wall[$where.decode_encode]}" -v w="$where" \
    'BEGIN { printf "%s: ours/filter_graph=%.2f (target <= 0.80)  ours/decode_encode=%.2f (target <= 1.25)\n", w, o / f, o / d }'
done
awk -v o="${wall[full.ours]}" -v f="${wall[full.filter_graph]}" 'BEGIN { printf "export_vs_ffmpeg_ratio=%.2f\n", o / f }'
