#!/usr/bin/env bash
# Installs what is missing, builds the suite (Release) and runs every test, then builds and runs
# the same tests under AddressSanitizer + UndefinedBehaviorSanitizer, and at last fuzzes every file
# reader for about 30 seconds each (scripts/fuzz.sh). Exits non-zero on any failure.
# PARDEL_JOBS sets the number of build and test jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${PARDEL_JOBS:-$(nproc)}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

run_suite() { # build-dir extra-cmake-args...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== Release build and tests"
run_suite build-release
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DPARDEL_SANITIZE=ON -DPARDEL_BENCH=OFF
echo "== Fuzzing every file reader"
PARDEL_JOBS=$jobs bash scripts/fuzz.sh 30
