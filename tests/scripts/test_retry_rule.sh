#!/usr/bin/env bash
# Each case is a suite of made-up tests, each failing in its own way the first time only; the
# CI script's test runner must pass the suite only where every failure was a tracer crash after
# the test's assertions passed.
#   test_retry_rule.sh SCRIPTS_DIR WORK_DIR
set -u
scripts=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
cases=( # expected outcome, then the tests' kinds
  "pass tracer pass"
  "pass tracer gtest-tracer pass"
  "fail tracer fail pass"
  "fail tracer hang pass"
  "fail tracer-after-failure pass"
  "fail fail pass"
)
status=0
for i in "${!cases[@]}"; do
  read -r expected kinds <<<"${cases[$i]}"
  project=$work/case$i
  rm -rf "$project" && mkdir -p "$project"
  {
    echo "cmake_minimum_required(VERSION 3.21)"
    echo "project(retry_case NONE)"
    echo "enable_testing()"
    n=0
    for kind in $kinds; do
      n=$((n + 1))
      echo "add_test(NAME t$n-$kind COMMAND bash $here/fake_test.sh $kind $project/state$n)"
      echo "set_tests_properties(t$n-$kind PROPERTIES TIMEOUT 3)"
    done
  } >"$project/CMakeLists.txt"
  cmake -S "$project" -B "$project/build" >/dev/null || exit 1
  if bash "$scripts/run-ctest.sh" "$project/build" -j 4 >"$project/log" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "tests ($kinds): the run should $expected, it did $got:"
    cat "$project/log"
    status=1
  else
    echo "tests ($kinds): $got, as it should"
  fi
done
exit $status
