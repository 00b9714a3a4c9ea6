#!/usr/bin/env python3
"""Interactive sessions in a real terminal, as a person has them, kavlor running in tmux on the
shipped string file. In one it is answered y and then n at its question, and must have shown
two profiles and ended with status 0. In the other an output file is open when a second -o
fails, and Ctrl-C is typed at the wait that follows: the run ends by the signal, and the
file holds everything written before the wait. Exits with 77, which ctest counts as skipped,
where tmux is not installed. Under an emulator (--emulator) tmux's shell starts the program
under it.

    python3 tmux_session.py --kavlor build/kavlor --fake-time-lib build/tests/libfake_time.so
"""

import argparse
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import harness

WAIT_SECONDS = 20
WINDOW = ["-x", "100", "-y", "40"]


def shipped_text(key):
    """The first text of `key` in the shipped string file, such as the question the session
    waits for."""
    with open(os.path.join(harness.REPO, harness.STRING_FILE), "rb") as f:
        for line in f.read().split(b"\n"):
            if line.startswith(b":" + key + b":"):
                return line[len(key) + 2:].decode()
    raise SystemExit(f"the shipped string file has no {key.decode()} text")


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
        ever learning the status of what ran in it. The shell outlives a Ctrl-C, which it
        catches, while the program, which a caught signal's handler does not follow into,
        takes it as it would."""
        kept = shlex.quote(self.status_file)
        command = (f"trap : INT; {shlex.join(command)}; "
                   f"echo $? >{kept}.new && mv {kept}.new {kept}")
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


def run_session(kavlor, fake_time_lib, args, steps):
    """Runs kavlor with `args` in a folder of its own in tmux, typing each step's keys (a
    send-keys list) once the screen shows its text as often as it says; returns the screen,
    the exit status as the shell shows it, and the files the folder then holds, or None where
    a step's text did not come."""
    with tempfile.TemporaryDirectory(prefix="kavlor-tmux-") as folder:
        work = os.path.join(folder, "work")
        os.mkdir(work)
        shutil.copy2(os.path.join(harness.REPO, harness.STRING_FILE), work)
        session = Session(folder)
        run_env = harness.run_environment(fake_time_lib, harness.DEFAULT_SECOND)
        command = harness.command_line(kavlor, args, run_env)
        settings = [f"{k}={run_env[k]}" for k in ("LD_PRELOAD", "KAVLOR_FAKE_TIME", "ASAN_OPTIONS",
                                                   "UBSAN_OPTIONS") if k in run_env]
        try:
            session.start(work, settings, command)
            for text, times, keys in steps:
                if not session.wait_for(repr(text),
                                        lambda: session.screen().count(text) >= times):
                    return None
                session.tmux("send-keys", "-t", "kavlor", *keys)
            if not session.wait_for("end of the run", lambda: session.ended() is not None):
                return None
            files = {}
            for name in os.listdir(work):
                with open(os.path.join(work, name), "rb") as f:
                    files[name] = f.read()
            return session.screen(), session.ended(), files
        finally:
            subprocess.run(["tmux", "-S", session.socket, "kill-server"], env=session.env,
                           capture_output=True)


def answered_twice(kavlor, fake_time_lib):
    """y, then n, at the question: two profiles, the question twice, status 0."""
    asked = shipped_text(b"zz1")
    ran = run_session(kavlor, fake_time_lib, [],
                      [(asked, 1, ["y", "Enter"]), (asked, 2, ["n", "Enter"])])
    if ran is None:
        return ["the session did not come to its end"]
    screen, status, _ = ran
    problems = []
    if status != "0":
        problems.append(f"exit status {status}, expected 0")
    if screen.count("UPP: ") != 2:
        problems.append(f"{screen.count('UPP: ')} profiles on the screen, expected 2")
    if screen.count(asked) != 2:
        problems.append(f"the question shown {screen.count(asked)} times, expected 2")
    return problems and [*problems, f"the screen:\n{screen}"]


def interrupted_at_a_wait(kavlor, fake_time_lib):
    """Ctrl-C at the wait after a failed -o, with an output file open: the signal ends the
    run, and the file holds the failed -o's texts, which were written before the wait."""
    cannot_open, press = shipped_text(b"zz4"), shipped_text(b"zz5")
    ran = run_session(kavlor, fake_time_lib, ["-oout.txt", "-onope/x"],
                      [(press, 1, ["C-c"])])
    if ran is None:
        return ["the session did not come to its end"]
    screen, status, files = ran
    problems = []
    if status != str(128 + signal.SIGINT):
        problems.append(f"exit status {status}, expected {128 + signal.SIGINT}")
    written = files.get("out.txt")
    expected = (cannot_open + "\n\n\n\n" + press + "\n\n\n").encode()
    if written != expected:
        problems.append(f"out.txt holds {written!r}, expected {expected!r}")
    return problems and [*problems, f"the screen:\n{screen}"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    harness.add_binary_options(parser)
    kavlor, fake_time_lib = harness.binaries(parser.parse_args())
    if shutil.which("tmux") is None:
        print("tmux is not installed: the terminal sessions are skipped")
        return harness.SKIPPED
    failed = 0
    for session in (answered_twice, interrupted_at_a_wait):
        problems = session(kavlor, fake_time_lib)
        if problems:
            failed += 1
            print(f"FAIL {session.__name__}: " + "\n  ".join(problems))
    print(f"tmux sessions: {2 - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
