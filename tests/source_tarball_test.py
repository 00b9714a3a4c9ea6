#!/usr/bin/env python3
"""scripts/source-tarball makes kavlor-VERSION.tar.gz of a commit: exactly the files git
tracks in it, each in the folder kavlor-VERSION/, and the same bytes each time it is made.
CI unpacks it and runs the README's test command in it.

Skipped (status 77) where the tree is no git checkout of its own, as an unpacked tarball is,
or git is not installed.

Usage: tests/source_tarball_test.py [SOURCE_DIR]   (default: the tree this script is in)
"""

import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
from pathlib import Path

SKIPPED = 77


def git(source, *args):
    return subprocess.run(["git", "-C", str(source), *args], capture_output=True,
                          stdin=subprocess.DEVNULL)


def make(source, folder):
    """The path of the tarball that the script makes of HEAD in `folder`."""
    made = subprocess.run([str(source / "scripts" / "source-tarball"), "HEAD", str(folder)],
                          capture_output=True, stdin=subprocess.DEVNULL, check=True)
    return Path(made.stdout.decode().strip())


def main():
    source = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    source = source.resolve()
    top = git(source, "rev-parse", "--show-toplevel") if shutil.which("git") else None
    if top is None or top.returncode != 0 or Path(top.stdout.decode().strip()).resolve() != source:
        print("skipped: the tree is no git checkout of its own, or git is not installed")
        return SKIPPED
    problems = []
    with tempfile.TemporaryDirectory(prefix="kavlor-tarball-") as scratch:
        made = []
        for name in ("first", "second"):
            folder = Path(scratch) / name
            folder.mkdir()
            made.append(make(source, folder))
        first, second = made
        if not re.fullmatch(r"kavlor-\d+\.\d+\.\d+\.tar\.gz", first.name):
            problems.append(f"the tarball is named {first.name}, not kavlor-VERSION.tar.gz")
        if first.read_bytes() != second.read_bytes():
            problems.append("two tarballs of the same commit differ")
        folder = first.name[:-len(".tar.gz")]
        with tarfile.open(first) as tarball:
            held = sorted(m.name for m in tarball.getmembers() if not m.isdir())
    tracked = git(source, "ls-tree", "-r", "-z", "--name-only", "HEAD").stdout.decode()
    expected = sorted(f"{folder}/{name}" for name in tracked.split("\0") if name)
    if held != expected:
        problems.append(f"the tarball holds {sorted(set(held) - set(expected))[:5]} more and "
                        f"lacks {sorted(set(expected) - set(held))[:5]} of what HEAD tracks")
    for problem in problems:
        print(f"FAIL: {problem}")
    print(f"source tarball {folder}: " + ("FAILED" if problems else
                                          f"the {len(held)} files of HEAD, the same each time"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
