#!/usr/bin/env python3
"""The test presets run as many tests at once as test-processors.json says there are
processors, and a configure counts those it may run on, not the machine's cores: configured
in a scratch folder on fewer processors than this process may use (as `taskset -c 0-2 cmake
--preset test` is), the file says that many. Where the process may use one processor only,
one is all there is to check.

Usage: test_processors_follow_affinity.py CMAKE SOURCE_DIR GENERATOR
"""

import json
import os
import subprocess
import sys
import tempfile


def slots(build):
    with open(os.path.join(build, "test-processors.json")) as f:
        spec = json.load(f)
    return spec["local"][0]["processors"][0]["slots"]


def main():
    cmake, source, generator = sys.argv[1:4]
    allowed = sorted(os.sched_getaffinity(0))
    # As many as the process may use but one, where it may use more than one.
    chosen = allowed[:max(1, len(allowed) - 1)]
    env = {k: v for k, v in os.environ.items() if k not in ("OMP_NUM_THREADS", "OMP_THREAD_LIMIT")}
    with tempfile.TemporaryDirectory(prefix="kavlor-processors-") as build:
        configure = subprocess.run(
            [cmake, "-S", source, "-B", build, "-G", generator, "-DKAVLOR_TESTS=ON"],
            stdin=subprocess.DEVNULL, capture_output=True, env=env,
            preexec_fn=lambda: os.sched_setaffinity(0, chosen))
        if configure.returncode != 0:
            print(configure.stdout.decode(errors="replace")
                  + configure.stderr.decode(errors="replace"))
            print(f"FAIL: the configure on processors {chosen} ended with {configure.returncode}")
            return 1
        found = slots(build)
    if found != len(chosen):
        print(f"FAIL: configured on {len(chosen)} of the {len(allowed)} processors this process "
              f"may use, test-processors.json says {found}")
        return 1
    print(f"configured on {len(chosen)} of {len(allowed)} processors: {found} in "
          "test-processors.json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
