#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ (clang 14, AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 30), two at a time, from its seed corpus in fuzz/corpus/.
# Fails on any crash, hang (an input running longer than the per-input timeout), leak, memory
# blow-up or sanitizer report; the input that found it is left in build-fuzz/artifacts/<harness>/.
# Prints for each harness the number of inputs it executed.
#   bash scripts/fuzz.sh [SECONDS [HARNESS...]]
# Environment: PARDEL_JOBS (build jobs, default all cores), PARDEL_FUZZ_JOBS (harnesses at once,
# default 2), PARDEL_FUZZ_TIMEOUT (seconds per input, default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
build=build-fuzz
fuzzers=${PARDEL_FUZZ_JOBS:-2}
timeout=${PARDEL_FUZZ_TIMEOUT:-10}

if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  harnesses=()
  for src in fuzz/fuzz_*.cpp; do harnesses+=("$(basename "$src" .cpp)"); done
fi

cmake -S . -B "$build" -G Ninja -DPARDEL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${PARDEL_JOBS:-$(nproc)}" --target "${harnesses[@]}"

# Scratch files of the harnesses go under the build folder, also when a run is cut short.
export TMPDIR=$PWD/$build/tmp
mkdir -p "$TMPDIR"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() { # harness: runs it, its log in $build/logs/<harness>.log
  local h=$1
  local work=$build/corpus/$h art=$build/artifacts/$h/
  mkdir -p "$work" "$art" "$build/logs"
  # New inputs go to the working corpus; the seeds in the repo are only read. stdout is
  # closed: the readers' warning lines would only slow the run down.
  "$build/fuzz/$h" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$art" "$work" "fuzz/corpus/$h" \
    >"$build/logs/$h.log" 2>&1
  local rc=$?
  echo "$rc" >"$build/logs/$h.rc"
  return "$rc"
}

status=0
running=0
for h in "${harnesses[@]}"; do
  run_one "$h" &
  running=$((running + 1))
  if [ "$running" -ge "$fuzzers" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done

echo "== Fuzzing, $seconds s per harness"
for h in "${harnesses[@]}"; do
  log=$build/logs/$h.log
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  if [ "$(cat "$build/logs/$h.rc" 2>/dev/null)" != 0 ]; then
    echo "$h: ${runs:-?} inputs executed: FINDING (log $log, input in $build/artifacts/$h/)"
    grep -E -m 30 'ERROR|runtime error:|check failed:|ALARM|Test unit written|#[0-9]+ 0x' "$log" || true
    status=1
  else
    echo "$h: ${runs:-?} inputs executed, no finding"
  fi
done
exit "$status"
