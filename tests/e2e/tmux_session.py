#!/usr/bin/env python3
"""An interactive session in a real terminal, as a person has it: kavlor runs in tmux on the
shipped string file, is answered y and then n at its question, and must have shown two
profiles and ended with status 0. Exits with 77, which ctest counts as skipped, where tmux is
not installed. Under an emulator (--emulator) tmux's shell starts the program under it.

    python3 tmux_session.py --kavlor build/kavlor --fake-time-lib build/tests/libfake_time.so
"""

import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

import harness

WAIT_SECONDS = 20
WINDOW = ["-x", "100", "-y", "40"]


def question():
    """The shipped file's repeat question, the text the session waits for."""
    with open(os.path.join(harness.REPO, harness.STRING_FILE), "rb") as f:
        for line in f.read().split(b"\n"):
            if line.startswith(b":zz1:"):
                return line[len(b":zz1:"):].decode()
    raise SystemExit("the shipped string file has no zz1 question")


class Session:
    """A tmux server of its own, on a socket in the scratch folder, so no other session of the
    machine is touched; the pane stays on screen after its program ends."""

    def __init__(self, folder):
        self.socket = os.path.join(folder, "tmux.socket")
        self.config = os.path.join(folder, "tmux.conf")
        self.status_file = os.path.join(folder, "status")
        with open(self.config, "w") as f:
            f.write("set-option -g remain-on-exit on\nset-option -g history-limit 10000\n")
        # The server itself runs without the fake time library; only the program gets it.
        self.env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket, "-f", self.config, *args],
                              env=self.env, capture_output=True, text=True, timeout=WAIT_SECONDS,
                              check=True).stdout

    def screen(self):
        """Everything the pane has shown, the scrolled-off lines included."""
        return self.tmux("capture-pane", "-p", "-J", "-S", "-", "-E", "-", "-t", "kavlor")

    def start(self, work, settings, command):
        """Starts `command`, a list, in the folder `work` with the environment `settings`
        added. The shell around it keeps its exit status: tmux may mark the pane dead without
        ever learning the status of what ran in it."""
        kept = shlex.quote(self.status_file)
        command = f"{shlex.join(command)}; echo $? >{kept}.new && mv {kept}.new {kept}"
        self.tmux("new-session", "-d", "-s", "kavlor", *WINDOW, "-c", work,
                  *[a for s in settings for a in ("-e", s)], command)

    def ended(self):
        """The program's exit status as the shell shows it (128 + N for signal N), or None
        while it runs."""
        try:
            with open(self.status_file) as f:
                return f.read().strip()
        except FileNotFoundError:
            return None

    def wait_for(self, what, done):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if done():
                return True
            time.sleep(0.05)
        print(f"FAIL: no {what} within {WAIT_SECONDS} s; the screen:\n{self.screen()}")
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    harness.add_binary_options(parser)
    kavlor, fake_time_lib = harness.binaries(parser.parse_args())
    if shutil.which("tmux") is None:
        print("tmux is not installed: the terminal session is skipped")
        return harness.SKIPPED
    asked = question()
    with tempfile.TemporaryDirectory(prefix="kavlor-tmux-") as folder:
        work = os.path.join(folder, "work")
        os.mkdir(work)
        shutil.copy2(os.path.join(harness.REPO, harness.STRING_FILE), work)
        session = Session(folder)
        run_env = harness.run_environment(fake_time_lib, harness.DEFAULT_SECOND)
        command = harness.command_line(kavlor, [], run_env)
        settings = [f"{k}={run_env[k]}" for k in ("LD_PRELOAD", "KAVLOR_FAKE_TIME", "ASAN_OPTIONS",
                                                   "UBSAN_OPTIONS") if k in run_env]
        try:
            session.start(work, settings, command)
            steps = [("first question", "y", 1), ("second question", "n", 2)]
            for what, answer, times in steps:
                if not session.wait_for(what, lambda: session.screen().count(asked) >= times):
                    return 1
                session.tmux("send-keys", "-t", "kavlor", answer, "Enter")
            if not session.wait_for("end of the run", lambda: session.ended() is not None):
                return 1
            screen, status = session.screen(), session.ended()
        finally:
            subprocess.run(["tmux", "-S", session.socket, "kill-server"], env=session.env,
                           capture_output=True)
    problems = []
    if status != "0":
        problems.append(f"exit status {status}, expected 0")
    if screen.count("UPP: ") != 2:
        problems.append(f"{screen.count('UPP: ')} profiles on the screen, expected 2")
    if screen.count(asked) != 2:
        problems.append(f"the question shown {screen.count(asked)} times, expected 2")
    if problems:
        print("FAIL: " + "; ".join(problems) + f"\nthe screen:\n{screen}")
        return 1
    print("tmux session: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
