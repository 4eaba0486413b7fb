#!/usr/bin/env bash
# The capture program's cost against the ffmpeg command line grabbing the same
# display with the same encoder settings, in the same run:
#   10 s of a changing 1920x1080 Xvfb display at 30 and 60 fps, everything
#   (X server, animation, recorder) held to two cores.
# Figures: CPU seconds per recorded second, and dropped and duplicated frames.
# Targets: at most 0.8x ffmpeg's CPU, no dropped frames at 1080p30.
# The last line is capture_cpu_vs_ffmpeg_ratio=<ours / ffmpeg's at 1080p30>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh

seconds=${CAPTURE_BENCH_SECONDS:-10}
cores=${CAPTURE_BENCH_CORES:-0,1}
preset=${VANTREL_RECORDER_PRESET:-ultrafast}
bench_build vantrel-recorder vantrel-bench-animator
recorder="$build/bin/vantrel-recorder"
animator="$build/bench/vantrel-bench-animator"

work=$(mktemp -d /tmp/vantrel-capture-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server on the first free display number.
for n in $(seq 180 240); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    taskset -c "$cores" Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    break
  fi
done
sleep 0.3
taskset -c "$cores" "$animator" &
pids+=($!)
sleep 0.5

# CPU seconds (user + system) of a finished child, from GNU time.
cpu_of() { awk '{ printf "%.3f", $1 + $2 }' "$1"; }
packets_of() {
  ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"
}
duration_of() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }

declare -A ratio
for fps in 30 60; do
  # Ours: system audio off (the reference records no sound), stopped after $seconds.
  out="$work/ours-$fps.mp4"
  { sleep "$seconds"; echo stop; } | VANTREL_RECORDER_STATS=1 VANTREL_RECORDER_PRESET="$preset" \
    /usr/bin/time -f "%U %S" -o "$work/ours-$fps.time" \
    taskset -c "$cores" "$recorder" "$out" 0 "$fps" 0 0 0 0 1920 1080 0 >"$work/ours-$fps.lines" 2>"$work/ours-$fps.err"
  ours_cpu=$(cpu_of "$work/ours-$fps.time")
  ours_dur=$(sed -n 's/.*"stopped","duration":\([0-9.]*\).*/\1/p' "$work/ours-$fps.lines")
  ours_frames=$(packets_of "$out")
  ours_dup=$(sed -n 's/.*duplicated=\([0-9]*\).*/\1/p' "$work/ours-$fps.err" | awk '{ s += $1 } END { print s + 0 }')
  expected=$(awk -v d="$ours_dur" -v f="$fps" 'BEGIN { printf "%d", d * f + 0.5 }')
  ours_drop=$(( expected > ours_frames ? expected - ours_frames : 0 ))
  ours_per_s=$(awk -v c="$ours_cpu" -v d="$ours_dur" 'BEGIN { printf "%.3f", c / d }')

  # Reference: ffmpeg's own display grab with the same encoder settings.
  ref="$work/ffmpeg-$fps.mp4"
  /usr/bin/time -f "%U %S" -o "$work/ffmpeg-$fps.time" \
    taskset -c "$cores" ffmpeg -nostdin -hide_banner -y -f x11grab -draw_mouse 0 -framerate "$fps" \
      -video_size 1920x1080 -i "$DISPLAY" -t "$seconds" -vsync cfr \
      -c:v libx264 -preset "$preset" -crf 23 -g "$fps" -keyint_min "$fps" -x264-params scenecut=0 \
      -pix_fmt yuv420p -color_primaries bt709 -color_trc bt709 -colorspace bt709 \
      -movflags frag_keyframe+empty_moov+default_base_moof "$ref" 2>"$work/ffmpeg-$fps.err"
  ref_cpu=$(cpu_of "$work/ffmpeg-$fps.time")
  ref_dur=$(duration_of "$ref")
  ref_frames=$(packets_of "$ref")
  stats=$(tr '\r' '\n' <"$work/ffmpeg-$fps.err" | grep -E 'dup=' | tail -1 || true)
  ref_dup=$(sed -n 's/.*dup=\([0-9]*\).*/\1/p' <<<"$stats"); ref_dup=${ref_dup:-0}
  ref_drop=$(sed -n 's/.*drop=\([0-9]*\).*/\1/p' <<<"$stats"); ref_drop=${ref_drop:-0}
  ref_per_s=$(awk -v c="$ref_cpu" -v d="$ref_dur" 'BEGIN { printf "%.3f", c / d }')

  ratio[$fps]=$(awk -v a="$ours_per_s" -v b="$ref_per_s" 'BEGIN { printf "%.3f", a / b }')
  echo "1080p$fps vantrel-recorder: cpu_s_per_s=$ours_per_s recorded_s=$ours_dur frames=$ours_frames dropped=$ours_drop duplicated=$ours_dup"
  echo "1080p$fps ffmpeg x11grab:   cpu_s_per_s=$ref_per_s recorded_s=$ref_dur frames=$ref_frames dropped=$ref_drop duplicated=$ref_dup"
  echo "1080p$fps cpu ratio (ours / ffmpeg): ${ratio[$fps]}"
done
echo "capture_cpu_vs_ffmpeg_ratio=${ratio[30]}"
