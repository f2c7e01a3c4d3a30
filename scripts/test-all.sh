#!/usr/bin/env bash
# Installs what is missing, builds the suite (Release) and runs every test, and the tests that
# compare exact results once more at each instruction-set level the machine runs (PARDEL_ISA,
# as the level tool of the tests lists them); then builds and runs the same tests unoptimised (Debug) under
# AddressSanitizer + UndefinedBehaviorSanitizer, so that code which only works when inlined
# fails too, and at last fuzzes every file reader for about 30
# seconds each (scripts/fuzz.sh). Exits non-zero on any failure.
# PARDEL_JOBS sets the number of build and test jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${PARDEL_JOBS:-$(nproc)}

# Nothing the run makes may stay in the system's temporary folder: what is there at the end,
# owned by this user and not there at the start, fails the run (scripts/system-tmp.sh).
system_tmp=${TMPDIR:-/tmp}
source scripts/system-tmp.sh
tmp_before=$(list_system_tmp)
made_runtime_dir=
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then # the windows' tests need one
  XDG_RUNTIME_DIR=$(mktemp -d)
  made_runtime_dir=$XDG_RUNTIME_DIR
fi
export XDG_RUNTIME_DIR
chmod 700 "$XDG_RUNTIME_DIR"
finish() {
  local status=$?
  [ -n "$made_runtime_dir" ] && rm -rf "$made_runtime_dir"
  local left
  left=$(left_in_system_tmp "$tmp_before")
  if [ -n "$left" ]; then
    echo "== Left in $system_tmp by this run:"
    echo "$left" | head -50
    [ "$status" = 0 ] && status=1
  fi
  exit "$status"
}
trap finish EXIT

run_suite() { # build-dir build-type extra-cmake-args...
  local dir=$1 type=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
  cmake --build "$dir" -j "$jobs"
  run_tests "$dir"
}

run_tests() { # build-dir
  ctest --test-dir "$1" --output-on-failure -j "$jobs"
}

echo "== Release build and tests"
run_suite build-release Release
# Thread tests, reference-loop trajectories and model bytes: every level must give the same bits.
exact='SameBits|ThreadCount|BitForBit|BitsOfTheFormula|ReferenceLoop|LoopsBits|Bytes|RoundTrip\.'
exact+='|ClassicTraining|SameFiles|KernelLevels|IsaLevel|LevelsBuild'
levels=$(build-release/tests/support/isa_levels) # the levels this machine runs; fails if it does
for level in $levels; do
  echo "== Exact-result tests at PARDEL_ISA=$level"
  PARDEL_ISA=$level ctest --test-dir build-release -R "$exact" --no-tests=error --output-on-failure -j "$jobs"
done
echo "== Unoptimised AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan Debug -DPARDEL_SANITIZE=ON -DPARDEL_BENCH=OFF
echo "== Fuzzing every file reader"
PARDEL_JOBS=$jobs bash scripts/fuzz.sh 30
