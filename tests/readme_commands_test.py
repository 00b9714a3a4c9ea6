#!/usr/bin/env python3
"""The copy that readme_commands.py runs the README in holds the same files from an unpacked
source tarball as from a clone, so that both run the same tests.

- A small tree with a file or folder for each rule of the project's .gitignore and for what
  those rules must leave alone (base/build_info.hpp.in, a nested build folder, a file whose
  name begins with build): the copy holds exactly what it should, and, where git is
  installed, exactly what git lists for the same tree.
- Where the source is a git checkout: its files, unpacked into a folder without .git as a
  tarball would be, with a build folder and the other ignored files beside them, give a copy
  of exactly the files of the clone.

Usage: tests/readme_commands_test.py [SOURCE_DIR]   (default: the tree this script is in)
"""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import readme_commands

# Made beside what the tree holds: the ignore rules' work, and what they must leave alone.
IGNORED = ["build/CMakeCache.txt", "build/kavlor-check", "build-sanitize/kavlor",
           ".cache/clangd/index", "fuzz/corpus-work/seed", "tests/__pycache__/harness.pyc",
           "tests/e2e/__pycache__/x.pyc", "stray.pyc", "compile_commands.json"]
KEPT = ["base/build_info.hpp.in", "base/builder.cpp", "tests/build/case", "buildfile",
        "fuzz/corpus/seed", "README.md"]


def make(root, names):
    for name in names:
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(name)


def copied(source):
    """The relative paths of every file in a copy of `source`."""
    with tempfile.TemporaryDirectory(prefix="kavlor-copy-") as scratch:
        target = Path(scratch) / "kavlor"  # made by the copy, as readme_commands.py has it
        readme_commands.copy_tree(source, target)
        return sorted(str(p.relative_to(target)) for p in target.rglob("*")
                      if p.is_file() or p.is_symlink())


def git_lists(tree):
    """What a clone of `tree` would hold, by git's own reading of its .gitignore."""
    subprocess.run(["git", "init", "-q", str(tree)], check=True, stdin=subprocess.DEVNULL)
    listing = subprocess.run(["git", "-C", str(tree), "ls-files", "-z", "--cached", "--others",
                              "--exclude-standard"],
                             capture_output=True, check=True, stdin=subprocess.DEVNULL)
    shutil.rmtree(tree / ".git")
    return sorted(p for p in listing.stdout.decode().split("\0") if p)


def check_small_tree(source):
    problems = []
    with tempfile.TemporaryDirectory(prefix="kavlor-tarball-") as name:
        tree = Path(name)
        shutil.copy2(source / ".gitignore", tree / ".gitignore")
        make(tree, IGNORED + KEPT)
        (tree / "tests" / "link").symlink_to("../README.md")
        expected = sorted(KEPT + [".gitignore", "tests/link"])
        got = copied(tree)
        if got != expected:
            problems.append(f"the small tree's copy holds {got}, expected {expected}")
        if shutil.which("git"):
            listed = git_lists(tree)
            if got != listed:
                problems.append(f"the small tree's copy holds {got}, git lists {listed}")
    return problems


def check_unpacked_source(source):
    if not (source / ".git").exists() or not shutil.which("git"):
        print("skipped: the unpacked source: it is no git checkout, or git is not installed")
        return []
    clone = copied(source)
    with tempfile.TemporaryDirectory(prefix="kavlor-tarball-") as name:
        tree = Path(name) / "kavlor-source"
        readme_commands.copy_tree(source, tree)
        make(tree, IGNORED)
        unpacked = copied(tree)
    if unpacked != clone:
        return [f"from the unpacked source, the copy has {sorted(set(unpacked) - set(clone))} "
                f"more and lacks {sorted(set(clone) - set(unpacked))}"]
    if "base/build_info.hpp.in" not in clone:
        return ["the copy lacks base/build_info.hpp.in"]
    return []


def main():
    source = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    source = source.resolve()
    problems = check_small_tree(source) + check_unpacked_source(source)
    for problem in problems:
        print(f"FAIL: {problem}")
    print("the README's copy of the tree: " + ("FAILED" if problems else "the same from both"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
