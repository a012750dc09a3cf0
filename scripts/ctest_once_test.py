#!/usr/bin/env python3
"""What scripts/ctest-once.py runs again: only a test that failed an assertion
and shows no sign of a crash, its own or a child process's."""

import importlib.util
import sys
import unittest
from pathlib import Path

spec = importlib.util.spec_from_file_location("ctest_once", Path(__file__).with_name("ctest-once.py"))
ctest_once = importlib.util.module_from_spec(spec)
spec.loader.exec_module(ctest_once)

ASSERTION = "AgentProcess_test.cpp:58: Failure\nExpected equality of these values:\n  finished->exitStatus\n    Which is: 139\n"


class WhyNotRetried(unittest.TestCase):
    def test_only_a_plain_failed_assertion_is_retried(self):
        cases = [
            ("Failed", ASSERTION, None),
            ("Failed", "Sync.cpp:9: Failure\nValue of: done\n  Actual: false\n", None),
            ("Failed", "child process crashed: /build/quillmere ended by signal 11 (Segmentation fault)\n" + ASSERTION,
             "child process crashed"),
            ("Failed", "child process crashed: /build/quillmere\nits standard error from the report on:\n"
             "==1==ERROR: AddressSanitizer: heap-use-after-free\n" + ASSERTION, "child process crashed"),
            ("Failed", "==9==ERROR: AddressSanitizer: heap-buffer-overflow\n", "ERROR: AddressSanitizer"),
            ("Failed", "Parser.cpp:3:7: runtime error: shift exponent 64\n" + ASSERTION, "runtime error"),
            ("Failed", "==5== ERROR: libFuzzer: timeout after 61 seconds\n", "ERROR: libFuzzer"),
            ("Failed", "unknown file: Failure\nC++ exception with description \"unreachable\" thrown\n",
             "C++ exception with description"),
            ("Failed", "no assertion here\n", "no failed assertion in its output"),
            ("SEGFAULT", ASSERTION, "SEGFAULT"),
            ("Timeout", ASSERTION, "Timeout"),
        ]
        for status, output, expected in cases:
            with self.subTest(output=output.splitlines()[0]):
                self.assertEqual(ctest_once.why_not_retried(status, output), expected)


if __name__ == "__main__":
    sys.exit(unittest.main())
