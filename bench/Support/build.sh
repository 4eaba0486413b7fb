# Sourced by the benchmark scripts, from the top of the tree: `build` is the
# build folder (VANTREL_BUILD_DIR, else build/).
build=${VANTREL_BUILD_DIR:-build}

# bench_build TARGET...: configures the build folder for Release (Ninja when
# it is new) and builds the TARGETs, quietly unless something fails.
bench_build() {
  local generator=()
  [ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
  scripts/quietly cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
  scripts/quietly cmake --build "$build" -j3 --target "$@"
}

# bench_pin CORES: `pin` becomes the command prefix that holds a benchmark to
# those cores (taskset -c CORES), or nothing where taskset is missing.
bench_pin() {
  pin=()
  if command -v taskset >/dev/null 2>&1; then pin=(taskset -c "$1"); fi
}
