#!/usr/bin/env bash
# How long Play takes to start: 50 plays at random paused positions of a
# 10-minute 1080p60 take, each reached by a scrub, through an editor store
# with the real player, the live preview and the sound server's stream.
# The take is recorded once by the capture program itself (its own encoder
# settings and key frame every second) from a private X server kept busy by
# the animator, with the system sound of a private sound server, and kept
# under the build folder. The sound server is configured as a desktop's is
# out of the box: the system's own default.pa, loaded as it is, idle
# suspension included; without a sound card that gives its null sink, which
# is suspended after 5 s of silence and takes its first seconds in one block
# when it wakes. Every tenth play comes after a pause past that. Run it on two
# cores (taskset -c 0,1 bench/run playback-start). PLAYBACK_START_PLAYS and
# PLAYBACK_START_TAKE_SECONDS change the counts. Target: at most 150 ms. The
# last line is play_start_ms=<95th percentile>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh

plays=${PLAYBACK_START_PLAYS:-50}
take_seconds=${PLAYBACK_START_TAKE_SECONDS:-600}
bench_build vantrel-recorder vantrel-bench-animator playback_start_tool
recorder="$build/bin/vantrel-recorder"
animator="$build/bench/vantrel-bench-animator"
rec="$build/bench-data/playback-start/take-$take_seconds"
bench_pin 0,1

work=$(mktemp -d /tmp/vantrel-play-start.XXXXXX)
chmod 700 "$work"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
pids=()
cleanup() {
  pactl exit >/dev/null 2>&1 || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  sleep 0.3
  rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT

# A private sound server (its own runtime folder and socket) started from the
# system's default configuration: its default sink is where the take's system
# sound comes from and where the preview plays.
default_pa=/etc/pulse/default.pa
[ -r "$default_pa" ] || {
  echo "playback-start: no $default_pa (the sound server's default configuration)" >&2
  exit 1
}
# module-suspend-on-idle's own timeout: the default configuration gives none.
sink_idle_seconds=5
pulseaudio -D -n -F "$default_pa" --exit-idle-time=-1 --system=false >"$work/pulse.log" 2>&1 || {
  echo "playback-start: the sound server did not start: $(tail -3 "$work/pulse.log")" >&2
  exit 1
}
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done

if [ ! -s "$rec/screen.mp4" ] || [ ! -s "$rec/vantrel.meta.json" ]; then
  echo "recording the ${take_seconds} s 1080p60 take with the capture program (once)..." >&2
  exec 3>"$work/display"
  "${pin[@]}" Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "playback-start: the X server did not start" >&2; exit 1; }
  DISPLAY=":$(head -1 "$work/display")" "${pin[@]}" "$animator" &
  pids+=($!)
  sleep 0.5
  mkdir -p "$rec"
  rm -f "$rec/screen.mp4" "$rec/vantrel.meta.json"
  # Whole screen, 60 fps, no cursor, no microphone, the system sound.
  { sleep "$take_seconds"; echo stop; } |
    DISPLAY=":$(head -1 "$work/display")" "${pin[@]}" "$recorder" "$rec/screen.tmp.mp4" 0 60 0 0 0 0 1920 1080 1 \
      >"$work/recorder.lines" 2>"$work/recorder.err" || {
    echo "playback-start: the capture program failed: $(tail -3 "$work/recorder.err")" >&2
    exit 1
  }
  duration=$(sed -n 's/.*"stopped","duration":\([0-9.]*\).*/\1/p' "$work/recorder.lines")
  [ -n "$duration" ] && [ -s "$rec/screen.tmp.mp4" ] || {
    echo "playback-start: the capture program wrote no take: $(tail -3 "$work/recorder.err")" >&2
    exit 1
  }
  has_audio=false
  [ -n "$(ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 "$rec/screen.tmp.mp4")" ] && has_audio=true
  mv "$rec/screen.tmp.mp4" "$rec/screen.mp4"
  printf '%s' '{"version":1,"video":"screen.mp4","duration":'"$duration"',"width":1920,"height":1080,"displaySurface":"monitor","cliCursorBaked":false,"hasAudio":'"$has_audio"',"cursorPositions":[],"clickTimestamps":[],"clickPositions":[],"zoomTimestamps":[]}' \
    >"$rec/vantrel.meta.json"
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  pids=()
fi
rm -f "$rec/project.json"

QT_QPA_PLATFORM=offscreen "${pin[@]}" "$build/bench/playback_start_tool" "$rec" "$plays" 46 "$sink_idle_seconds"
