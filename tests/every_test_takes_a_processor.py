#!/usr/bin/env python3
"""Fails for each test of the build that does not take a processor (the RESOURCE_GROUPS that
kavlor_tests_take_a_processor gives): the test presets let ctest start thousands of tests
at once and count on every test taking one of the machine's processors, so a test without
one would run beside all the others.

Usage: every_test_takes_a_processor.py CTEST BUILD_DIR
"""

import json
import subprocess
import sys


def main():
    ctest, build = sys.argv[1:3]
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                             capture_output=True, check=True, stdin=subprocess.DEVNULL)
    tests = json.loads(listing.stdout)["tests"]
    free = [test["name"] for test in tests
            if not any(p["name"] == "RESOURCE_GROUPS" for p in test.get("properties", []))]
    for name in free:
        print(f"FAIL: {name} takes no processor: call kavlor_tests_take_a_processor() at the "
              "end of the folder that adds it")
    print(f"{len(tests) - len(free)} of {len(tests)} tests take a processor")
    return 1 if free or not tests else 0


if __name__ == "__main__":
    sys.exit(main())
