#!/usr/bin/env bash
# Runs the tests of a build folder; extra arguments go to ctest. GCC 12's LeakSanitizer tracer
# now and then crashes at the exit of a test that passed ("Tracer caught signal"). When every
# failed test is such a crash, seen in its own output after its assertions passed, those tests
# run once more; any other failure, a timeout included, fails the run as it is.
#   bash scripts/run-ctest.sh BUILD_DIR [CTEST_ARGS...]
set -uo pipefail
dir=$1
shift
here=$(dirname "$0")
results=Testing/Temporary/results.xml # ctest puts it under the build folder
console=$dir/Testing/Temporary/console.log # the results file does not tell a timeout
mkdir -p "$dir/Testing/Temporary"
ctest --test-dir "$dir" --output-on-failure --output-junit "$results" \
  --test-output-size-failed 4000000 --test-output-truncation head "$@" 2>&1 | tee "$console"
[ "${PIPESTATUS[0]}" = 0 ] && exit 0
python3 "$here/tracer_crashes.py" "$dir/$results" "$console" || exit 1
echo "== LeakSanitizer's tracer crashed after those tests passed; they run once more"
ctest --test-dir "$dir" --rerun-failed --output-on-failure "$@"
