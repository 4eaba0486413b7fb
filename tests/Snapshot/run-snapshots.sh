#!/usr/bin/env bash
# Runs `vantrel --snapshots` as CI does and checks what it reports.
#   run-snapshots.sh full BIN_DIR OUT_DIR MUSIC_DIR
#       the capture program named, the music stand-ins given: exit 0, every
#       step passed, the expected measurements and pictures; the log is kept
#       as OUT_DIR/log.txt
#   run-snapshots.sh unwritable BIN_DIR OUT_DIR MUSIC_DIR
#       the output path is a file: exit 2 and the count of failed steps
#   run-snapshots.sh fresh BIN_DIR OUT_DIR
#       as a fresh install runs it, with neither the capture program nor the
#       recorded music tracks: exit 0, every step passed, each recorded track
#       skipped
set -uo pipefail
mode=$1 bin=$2 out=$3 music=${4:-}

problems=0
problem() {
  echo "run-snapshots: $*" >&2
  problems=$((problems + 1))
}

# A scratch library of this test's own: other runs on this machine use theirs.
mkdir -p "$(dirname "$out")"
tmp=$(mktemp -d "$out-tmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

if [ "$mode" = unwritable ]; then
  rm -rf "$out"
  mkdir -p "$(dirname "$out")"
  echo "not a folder" >"$out"
  TMPDIR="$tmp" VANTREL_MUSIC_DIR="$music" "$bin/vantrel" --snapshots "$out" >"$tmp/log.txt"
  status=$?
  cat "$tmp/log.txt"
  rm -f "$out"
  [ "$status" -eq 2 ] || problem "exit status $status, want 2"
  grep -qE '^\[snapshots\] DONE — [0-9]+ step\(s\) failed$' "$tmp/log.txt" || problem "no count of failed steps"
  grep -q 'DONE — all snapshot steps passed' "$tmp/log.txt" && problem "a run that wrote nothing passed"
  grep -q '^\[snapshots\] FAIL dest frame-1-default-zoomed-click$' "$tmp/log.txt" || problem "no failed picture"
  exit $((problems > 0))
fi

# Runs snapshot mode into OUT_DIR under `env ARGS…` and checks what every
# passing run shows; its log is left in $log.
log="$out/log.txt"
run_passing() {
  rm -rf "$out"
  mkdir -p "$out"
  TMPDIR="$tmp" env "$@" "$bin/vantrel" --snapshots "$out" >"$log"
  status=$?
  cat "$log"
  [ "$status" -eq 0 ] || problem "exit status $status, want 0"
  grep -qx '\[snapshots\] DONE — all snapshot steps passed' "$log" || problem "no line saying every step passed"
  grep -q 'FAIL' "$log" && problem "a step failed"
}

if [ "$mode" = fresh ]; then
  # On the test's X server, as a user would start it.
  run_passing -u VANTREL_MUSIC_DIR -u VANTREL_RECORDER -u QT_QPA_PLATFORM
  skipped=$(grep -cE '^\[snapshots\] SKIP music cc0-[a-z0-9-]+: not installed$' "$log")
  [ "$skipped" -eq 12 ] || problem "$skipped recorded tracks skipped, want 12"
  rendered=$(grep -cE '^\[snapshots\] music [a-z0-9-]+: peak ' "$log")
  [ "$rendered" -eq 7 ] || problem "$rendered music tracks rendered, want the 7 synthesised ones"
  exit $((problems > 0))
fi

run_passing VANTREL_RECORDER="$bin/vantrel-recorder" VANTREL_MUSIC_DIR="$music"

expect() {
  grep -qE "$1" "$log" || problem "no line matching: $1"
}
expect '^\[snapshots\] synthetic recording in [0-9.]+s: '
expect '^\[snapshots\] library: 3 recording\(s\) in '
expect '^\[snapshots\] speed ramps ok: 12s with 2–6s at 2× → 10\.00s'
expect '^\[snapshots\] ducking: 1\.00s 0\.30→0\.08, 3\.[2-4]0s 0\.08→0\.30$'
expect '^\[snapshots\] loudness: speech at -20 dB → gain 1\.78 \(5\.0 dB\)$'
expect '^\[snapshots\] gamma blend: 70% black over white = (7[1-9]|8[0-3]) '
expect '^\[snapshots\] canvas 1080p auto 0%: 1920x1200 video 1920x1200$'
expect '^\[snapshots\] canvas 1080p auto 12%: 2150x1430 video 1920x1200$'
expect '^\[snapshots\] canvas 1080p 9:16 6%: 1196x2036 video 1080x675$'
expect '^\[snapshots\] canvas 1080p 1:1 8%: 2074x2074 video 1920x1200$'
music=$(grep -cE '^\[snapshots\] music [a-z0-9-]+: peak ' "$log")
[ "$music" -eq 19 ] || problem "$music music tracks rendered, want 19"
grep -q '^\[snapshots\] SKIP music ' "$log" && problem "a music track was skipped although the stand-ins are there"
expect '^\[snapshots\] ai local: fillers \[1\] '
expect '^\[snapshots\] ai server plan: .* overlays lowerThird [0-9.–]+, checklist [0-9.–]+, callout [0-9.–]+, chapterBar '
expect '^\[snapshots\] editor media ready=true '
expect '^\[snapshots\] home posters: 3/3$'
expect '^\[snapshots\] after scenes: cuts=2 removed=1 captions=1 music=lofi-tap output=9\.50s$'
expect '^\[snapshots\] ai store pass: '
expect '^\[snapshots\] transcript: cut words 27–29 '
expect '^\[snapshots\] preview composition ok: 6\.67s \(clock 6\.67s\), frame diff 0\.00 '
expect '^\[snapshots\] export mp4 ok in [0-9.]+s: 6\.[4-9][0-9]s \(expected 6\.67s\) 1382x902 \(expected 1382x902\) audio tracks 1 '
expect '^\[snapshots\] export gif ok in [0-9.]+s: [0-9]+ frames [0-9]+x[0-9]+ '
expect '^\[snapshots\] (recording ok: |recording: SKIP)'
if grep -q '^\[snapshots\] recording ok: ' "$log"; then
  expect '^\[snapshots\] pause: take [0-9.]+s, file [0-9.]+s, toolbar clock [0-9.]+s, parts left 0$'
  [ -s "$out/recorded-take-in-editor.png" ] || problem "the recorded take was not pictured in the editor"
fi
expect '^\[snapshots\] live editor: rss [0-9]+ MB before, [0-9]+ MB peak while playing \+ resizing, [0-9]+ MB after close$'
expect '^\[snapshots\] cache: 12 wallpapers cached after 40 sizes$'

# Every picture the log names is there, and nothing else.
for name in frame-1-default-zoomed-click frame-2-sunset-padded frame-3-aurora-macos-dark \
  frame-4-dawn-dots-white-cursor frame-5-vertical-follow frame-6-captions-coral-ring frame-7-cropped-square \
  ai-overlays-dark ai-overlays-light ai-overlays-glass ai-captions ai-checklist-ticks export-test-frame-1.5s \
  home settings recording-toolbar recording-toolbar-paused theme-violet-home theme-violet-recording-toolbar \
  ai-05-settings editor-01-ai editor-02-transcript editor-03-zoom editor-04-cursor editor-05-background \
  editor-06-frame editor-07-webcam editor-08-captions editor-09-overlays editor-10-music editor-11-export \
  editor-zoom-selected editor-add-zoom-mode editor-cut-clip-and-captions editor-styled-wallpaper-frame \
  editor-crop-mode editor-vertical-follow editor-shortcuts theme-violet theme-vezarDark ai-01-classic-panel \
  ai-03-overlays-selected ai-06-transcript studio-01-style studio-02-motion-zoom-selected studio-03-finish \
  studio-04-add-zoom studio-05-crop studio-06-clip-selected studio-07-shortcuts ai-02-studio-checklist \
  ai-04-studio-overlays ai-07-studio-transcript; do
  [ -s "$out/$name.png" ] || problem "no $name.png"
done
written=$(grep -cE '^\[snapshots\] wrote [^ ]+\.png' "$log")
pictures=$(find "$out" -maxdepth 1 -name '*.png' | wc -l)
[ "$written" -eq "$pictures" ] || problem "$written pictures logged, $pictures written"
# 40 scenes, 7 frames, 5 sheets, the export's test frame, and the recorded take when there was one.
want=53
grep -q '^\[snapshots\] recording ok: ' "$log" && want=54
[ "$pictures" -eq "$want" ] || problem "$pictures pictures, want $want"
for f in export-test.mp4 export-test.gif; do [ -s "$out/$f" ] || problem "no $f"; done

exit $((problems > 0))
