#!/usr/bin/env bash
# The movie reader against the ffmpeg command line on a 10 s 1080p60 H.264
# movie: both decode every frame and convert it to BGRA at full size.
# The last line is media_grab_vs_ffmpeg_ratio=<FrameGrabber's wall time / ffmpeg's>
# (the grabber walks frameAt over every frame, as an export or the preview does).
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh

bench_build media_bench
bench="$build/bench/media_bench"

data="$build/bench-data"
movie="$data/screen-1080p60.mp4"
mkdir -p "$data"
if [ ! -s "$movie" ]; then
  echo "making a 1080p60 test movie (once)..." >&2
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "testsrc2=s=1920x1080:r=60:d=10" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -colorspace bt709 "$movie.tmp.mp4"
  mv "$movie.tmp.mp4" "$movie"
fi

now_ms() { date +%s%N | awk '{printf "%.1f", $1 / 1e6}'; }
t0=$(now_ms)
ffmpeg -nostdin -hide_banner -loglevel error -i "$movie" -f rawvideo -pix_fmt bgra -y /dev/null
t1=$(now_ms)
ffmpeg_ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }')
echo "ffmpeg_ms=$ffmpeg_ms"

next_line=$("$bench" next "$movie")
echo "$next_line"
grab_line=$("$bench" grab "$movie")
echo "$grab_line"
grab_ms=$(echo "$grab_line" | sed -E 's/^grab_ms=([0-9.]+).*/\1/')
awk -v g="$grab_ms" -v f="$ffmpeg_ms" 'BEGIN { printf "media_grab_vs_ffmpeg_ratio=%.2f\n", g / f }'
