#!/usr/bin/env python3
"""Reads a ctest JUnit file and ctest's console log and tells whether every failed test failed
only because LeakSanitizer's tracer crashed at its exit, after all of its assertions had passed.

  python3 scripts/tracer_crashes.py RESULTS.xml CONSOLE.log

Prints one line a failed test. Exits 0 when there is at least one failed test and each is such
a crash, 1 otherwise: a real failure, a timeout or a crash before the tests passed stands."""
import re
import sys
import xml.etree.ElementTree as ET

TRACER = "Tracer caught signal"
# The last words of a test program whose assertions all passed: Qt Test and GoogleTest.
PASSED = [re.compile(r"^Totals: \d+ passed, 0 failed", re.M), re.compile(r"^\[  PASSED  \] \d+ test", re.M)]
FAILED = re.compile(r"^\[  FAILED  \]|^FAIL!  :", re.M)


def crashed_after_passing(output):
    tracer = output.find(TRACER)
    if tracer < 0 or FAILED.search(output[:tracer]):
        return False
    return any(p.search(output[:tracer]) for p in PASSED)


def timed_out(console_path):
    """The tests ctest's console reports as stopped at their time limit."""
    with open(console_path, errors="replace") as f:
        return set(re.findall(r"Test +#\d+: (.+?) \.*\*\*\*Timeout", f.read()))


def verdict(case, timeouts):
    if case.get("name") in timeouts:
        return "timed out"
    output = case.findtext("system-out") or ""
    return "tracer crash after passing" if crashed_after_passing(output) else "failed"


def main(results_path, console_path):
    timeouts = timed_out(console_path)
    failed = [c for c in ET.parse(results_path).getroot().iter("testcase") if c.get("status") == "fail"]
    verdicts = [(c.get("name"), verdict(c, timeouts)) for c in failed]
    for name, v in verdicts:
        print(f"{name}: {v}")
    return 0 if verdicts and all(v == "tracer crash after passing" for _, v in verdicts) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
