#!/usr/bin/env bash
# Frame compositor speed: a 1920x1080 source into the default canvas and into a
# zoomed, padded, shadowed 2150x1430 canvas with the drawn pointer and a webcam
# bubble, caches warm. Measured on one core (render called from a Qt pool
# thread, where Qt does not split draws) and, for comparison, from a plain
# thread. Target: the 2150x1430 frame in at most 3 ms on one core, with no heap
# allocation per frame.
# The last line is compositor_1080p_ms=<median ms of the 2150x1430 frame on one core>.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/Support/build.sh

bench_build compositor_bench
bench="$build/bench/compositor_bench"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

export QT_QPA_PLATFORM=offscreen
"$bench" pool --benchmark_repetitions=7 --benchmark_out="$out/pool.json" --benchmark_out_format=json >/dev/null 2>&1
"$bench" thread --benchmark_repetitions=7 --benchmark_out="$out/thread.json" --benchmark_out_format=json >/dev/null 2>&1

python3 - "$out/pool.json" "$out/thread.json" <<'PY'
import json, statistics, sys

def figures(path):
    runs = [b for b in json.load(open(path))["benchmarks"] if b.get("run_type") == "iteration"]
    by = {}
    for b in runs:
        by.setdefault(b["run_name"].split("/")[0], []).append(b)
    return {name: (statistics.median(r["real_time"] for r in rs), rs[0]["canvas_w"], rs[0]["canvas_h"],
                   max(r["allocs_per_frame"] for r in rs)) for name, rs in by.items()}

pool, thread = figures(sys.argv[1]), figures(sys.argv[2])
labels = {"BM_DefaultCanvas": "default canvas", "BM_ZoomedPadded": "zoomed, padded, shadowed, pointer, webcam"}
for name, label in labels.items():
    ms, w, h, allocs = pool[name]
    print(f"{label} {int(w)}x{int(h)}: {ms:.3f} ms median on one core, {thread[name][0]:.3f} ms from a plain thread, "
          f"{allocs:g} heap allocations per frame")
print(f"compositor_1080p_ms={pool['BM_ZoomedPadded'][0]:.3f}")
PY
