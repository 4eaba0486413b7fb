# Sourced by benchmark scripts: make_screen_clip OUT writes a 10 s 1920x1080
# 60 fps screen-like clip (mostly static interface, a moving pointer, a
# running clock) with a 330 Hz tone, H.264 BT.709 and AAC.
make_screen_clip() {
  local out=$1
  local font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  local mono=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
  local ui="drawbox=x=0:y=0:w=280:h=1080:color=0xe2e8f0:t=fill"
  ui+=",drawbox=x=280:y=0:w=1640:h=64:color=0xffffff:t=fill"
  ui+=",drawbox=x=320:y=120:w=700:h=400:color=0xffffff:t=fill"
  ui+=",drawbox=x=1060:y=120:w=820:h=400:color=0xdbeafe:t=fill"
  ui+=",drawbox=x=320:y=560:w=1560:h=480:color=0xffffff:t=fill"
  ui+=",drawbox=x=1100:y=200:w=300:h=48:color=0x2563eb:t=fill"
  for i in 0 1 2 3 4 5 6 7 8 9 10 11; do
    ui+=",drawtext=fontfile=$font:text='Item $i  Settings  Recordings  Library':x=24:y=$((96 + i * 44)):fontsize=20:fontcolor=0x334155"
  done
  for i in 0 1 2 3 4 5 6 7; do
    ui+=",drawtext=fontfile=$font:text='The quick brown fox jumps over the lazy dog, line $i of the document':x=350:y=$((150 + i * 42)):fontsize=22:fontcolor=0x0f172a"
  done
  ui+=",drawtext=fontfile=$mono:text='%{pts\\:hms}':x=340:y=600:fontsize=36:fontcolor=0x334155"
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "color=c=0xf8fafc:s=1920x1080:r=60:d=10" \
    -f lavfi -i "color=c=0x111827:s=20x28:r=60:d=10" \
    -f lavfi -i "sine=f=330:d=10:sample_rate=48000" \
    -filter_complex "[0:v]$ui[ui];[ui][1:v]overlay=x='400+600*(1+sin(t*0.8))':y='300+250*(1+cos(t*1.1))'[v]" \
    -map "[v]" -map 2:a -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p \
    -colorspace bt709 -color_primaries bt709 -color_trc bt709 -c:a aac -b:a 128k "$out.tmp.mp4"
  mv "$out.tmp.mp4" "$out"
}

# make_screen_recording DIR LOOPS: a recording folder (screen.mp4 and its
# metadata document) holding the 10 s clip LOOPS times over, without encoding
# it again; made once, then kept. The default look: any project is removed.
make_screen_recording() {
  local dir=$1 loops=$2
  local clip="$dir/../clip"
  mkdir -p "$dir" "$clip"
  if [ ! -s "$dir/screen.mp4" ] || [ ! -s "$dir/vantrel.meta.json" ]; then
    echo "making the $((loops * 10)) s 1080p60 screen-like recording (once)..." >&2
    [ -s "$clip/screen.mp4" ] || make_screen_clip "$clip/screen.mp4"
    ffmpeg -nostdin -hide_banner -loglevel error -y -stream_loop $((loops - 1)) -i "$clip/screen.mp4" -c copy "$dir/screen.tmp.mp4"
    mv "$dir/screen.tmp.mp4" "$dir/screen.mp4"
    printf '%s' '{"version":1,"video":"screen.mp4","duration":'$((loops * 10))',"width":1920,"height":1080,"displaySurface":"monitor","cliCursorBaked":false,"hasAudio":true,"cursorPositions":[],"clickTimestamps":[],"clickPositions":[],"zoomTimestamps":[]}' \
      > "$dir/vantrel.meta.json"
  fi
  rm -f "$dir/project.json"
}
