"""The environment of a test run of the real binary: time() fixed by the preloaded fake_time
library, so the dice roll the same on every run."""

import os

# The preloaded library comes before the ASan runtime, which ASan would refuse; a string file
# larger than memory must fail its malloc as it does without ASan, not end the run.
ASAN_DEFAULTS = ["verify_asan_link_order=0", "detect_leaks=1", "allocator_may_return_null=1"]


def merged_asan_options(existing):
    """Adds the options the runs need under ASan, keeping any set already."""
    parts = [p for p in (existing or "").split(":") if p]
    have = {p.split("=", 1)[0] for p in parts}
    return ":".join(parts + [p for p in ASAN_DEFAULTS if p.split("=", 1)[0] not in have])


def run_environment(fake_time_lib, seconds):
    """This process's environment with the fake time library preloaded at `seconds`."""
    env = dict(os.environ)
    env["LD_PRELOAD"] = fake_time_lib
    env["KAVLOR_FAKE_TIME"] = str(seconds)
    env["ASAN_OPTIONS"] = merged_asan_options(env.get("ASAN_OPTIONS"))
    return env
