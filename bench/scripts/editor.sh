#!/usr/bin/env bash
# One edit (a zoom-marker drag step) on a three-hour project with 1,000 clips,
# 500 markers, 2,000 captions and 10,000 words: the operation, the store's
# change reaction and the debounced save's serialisation, on one core.
# Last line: editor_edit_ms=<median>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh
bench_build editor_bench
bench_pin 0
QT_QPA_PLATFORM=offscreen exec "${pin[@]}" "$build/bench/editor_bench" "$@"
