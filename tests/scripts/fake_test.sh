#!/usr/bin/env bash
# A made-up test. KIND says how it ends the first time it runs (its state file then exists);
# every later run passes.
#   fake_test.sh KIND STATE_FILE
kind=$1 state=$2
passed() { printf 'PASS   : tst_Fake::cases()\nTotals: 3 passed, 0 failed, 0 skipped, 0 blacklisted, 5ms\n'; }
if [ -e "$state" ]; then passed; exit 0; fi
touch "$state"
case $kind in
pass) passed ;;
tracer) # the sanitizer's tracer crashes at exit, after the assertions passed
  passed
  echo "Tracer caught signal 11: addr=0x0 pc=0x7f00 sp=0x7f10"
  echo "==42==LeakSanitizer has encountered a fatal error."
  exit 1 ;;
gtest-tracer)
  printf '[==========] 2 tests from 1 test suite ran. (3 ms total)\n[  PASSED  ] 2 tests.\n'
  echo "Tracer caught signal 11: addr=0x0 pc=0x7f00 sp=0x7f10"
  exit 1 ;;
tracer-after-failure) # an assertion failed, then the tracer crashed as well
  printf 'FAIL!  : tst_Fake::cases() Compared values are not the same\n'
  printf 'Totals: 2 passed, 1 failed, 0 skipped, 0 blacklisted, 5ms\n'
  echo "Tracer caught signal 11: addr=0x0 pc=0x7f00 sp=0x7f10"
  exit 1 ;;
fail) printf 'FAIL!  : tst_Fake::cases() Compared values are not the same\n'; exit 1 ;;
hang) sleep 30 ;;
esac
