#!/usr/bin/env python3
"""Runs CTest in the current build folder, passing on its arguments.

A test that failed a GoogleTest assertion, and nothing else, is run once
more: a timing hiccup on a loaded machine should not fail the run. A test
that ended by a signal, an abort, an exception, a sanitizer report, a time
out or any other way fails the run at once and is never run again, so a
crash that happens one time in two cannot hide behind a second try. So
does a failed assertion in a test whose child process crashed: the test
support reports such a child in the test's output.

Exits with CTest's status, or 0 when every retried test passed; the run
ends with the summary lines CTest prints, counted over the whole run.
"""

import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

JUNIT = Path("Testing/Temporary/quillmere-results.xml")
# Whole outputs of failed tests, so that a report at the end is never cut off.
OUTPUT_LIMIT = ["--test-output-size-failed", str(4 << 20), "--test-output-truncation", "middle"]

# CTest's options that choose tests: the second run chooses by number alone
# (with a name or label filter as well, CTest finds none of them).
SELECTION = {"-R", "--tests-regex", "-E", "--exclude-regex", "-L", "--label-regex", "-LE", "--label-exclude",
             "-I", "--tests-information", "-U", "--union"}
SUMMARY = re.compile(r"^\d+% tests passed, (\d+) tests? failed out of (\d+)$")
FAILED_ENTRY = re.compile(r"^\s*(\d+) - (.*) \((.*)\)$")
PASSED_LINE = re.compile(r"Test\s+#\d+: (.*?) \.+\s+Passed")
# "file:line: Failure", as GoogleTest reports a failed assertion.
ASSERTION = re.compile(r"^.+:\d+: Failure$", re.MULTILINE)
CRASH_MARKS = re.compile(
    r"(ERROR|WARNING): \w*Sanitizer"          # AddressSanitizer, LeakSanitizer, ThreadSanitizer...
    r"|SUMMARY: \w*Sanitizer"
    r"|: runtime error: "                     # UndefinedBehaviorSanitizer
    r"|C\+\+ exception with description"      # thrown out of a test and caught by GoogleTest
    r"|Unknown C\+\+ exception"
    r"|terminate called"                      # std::terminate: an exception nobody caught
    r"|uncaught exception"
    r"|ERROR: libFuzzer"                      # a fuzz target's crash, leak, time out or memory limit
    r"|child process crashed"                 # a child's signal or sanitizer report (tests/support/ChildProcess)
)


def run_ctest(arguments):
    """Runs CTest, showing its output as it comes; returns (status, lines)."""
    process = subprocess.Popen(["ctest", *arguments], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True, errors="replace", bufsize=1)
    lines = []
    for line in process.stdout:
        sys.stdout.write(line)
        sys.stdout.flush()
        lines.append(line.rstrip("\n"))
    return process.wait(), lines


def summary_of(lines):
    """(failed, total) from CTest's summary line, and the failed tests as (number, name, status)."""
    counts, failed, in_list = None, [], False
    for line in lines:
        if match := SUMMARY.match(line):
            counts = (int(match.group(1)), int(match.group(2)))
        elif line == "The following tests FAILED:":
            in_list = True
        elif in_list and (match := FAILED_ENTRY.match(line)):
            failed.append((match.group(1), match.group(2), match.group(3)))
        else:
            in_list = False
    return counts, failed


def outputs_of(junit):
    try:
        root = ElementTree.parse(junit).getroot()
    except (OSError, ElementTree.ParseError):
        return {}
    return {case.get("name"): case.findtext("system-out") or "" for case in root.iter("testcase")}


def why_not_retried(status, output):
    """None for a failed assertion; otherwise what ended the test."""
    if status != "Failed":
        return status
    if mark := CRASH_MARKS.search(output):
        return mark.group(0).strip(": ")
    if not ASSERTION.search(output):
        return "no failed assertion in its output"
    return None


def without_selection(arguments):
    kept, skip = [], False
    for argument in arguments:
        if skip:
            skip = False
        elif argument in SELECTION:
            skip = argument not in ("-U", "--union")
        elif not any(argument.startswith(option + "=") for option in SELECTION):
            kept.append(argument)
    return kept


def print_summary(failed_count, total, failed):
    percent = round(100 * (total - failed_count) / total) if total else 100
    if failed_count and percent > 99:
        percent = 99
    print(f"\n{percent}% tests passed, {failed_count} tests failed out of {total}")
    if failed:
        print("\nThe following tests FAILED:")
        for number, name, status in failed:
            print(f"\t{number:>3} - {name} ({status})")
        print("Errors while running CTest")


def main(arguments):
    status, lines = run_ctest([*arguments, *OUTPUT_LIMIT, "--output-junit", str(JUNIT)])
    if status == 0:
        return 0
    counts, failed = summary_of(lines)
    if counts is None or not failed:
        return status  # CTest itself failed (no tests, bad arguments): its own message says so
    outputs = outputs_of(JUNIT)
    crashed = [(number, name, why) for number, name, test_status in failed
               if (why := why_not_retried(test_status, outputs.get(name, "")))]
    if crashed:
        print("\nNot run again, since they did not end with a failed assertion:")
        for _, name, why in crashed:
            print(f"\t{name} ({why})")
        print_summary(counts[0], counts[1], failed)
        return status

    numbers = ",".join(number for number, _, _ in failed)
    print("\nRunning once more after a failed assertion: " + ", ".join(name for _, name, _ in failed), flush=True)
    again_status, again_lines = run_ctest([*without_selection(arguments), *OUTPUT_LIMIT, "-I", "0,0,0," + numbers])
    # Only a test seen passing the second time counts as passed.
    passed = {match.group(1) for line in again_lines if (match := PASSED_LINE.search(line))}
    still_failed = [entry for entry in failed if entry[1] not in passed]
    print("\nRetried after a failed assertion: " + ", ".join(
        f"{name} ({'passed' if name in passed else 'failed again'})" for _, name, _ in failed))
    print_summary(len(still_failed), counts[1], still_failed)
    return 0 if not still_failed else (again_status or 8)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
