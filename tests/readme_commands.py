#!/usr/bin/env python3
"""Runs the README's shell blocks as a new user would, in a fresh copy of the tree.

A ```sh block right below the line `<!-- tested -->` is run whole by bash, with -e and
pipefail, in the top folder of the copy; the blocks run one after the other in README order,
so a later one may use what an earlier one built. `<!-- tested where A and B are installed -->`
runs its block only where the programs A and B are on PATH, and says so when it skips it.
Every block runs with its HOME and temporary folder inside a scratch folder, so `~/.local` and
every other prefix are too, with standard input from /dev/null and without root: a tested block
must not say sudo. scripts/install-deps, which would install with root and from the network,
runs as `scripts/install-deps --dry-run`, which checks its options and installs nothing.

The other shell blocks are checked without running them: every scripts/ program they name is in
the tree, every `cmake --workflow --preset NAME` names a workflow preset, and every
scripts/install-deps command runs with --dry-run.

Usage: tests/readme_commands.py [SOURCE_DIR]   (default: the tree this script is in)
"""

import fnmatch
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

MARKER = re.compile(r"<!-- tested(?: where (?P<tools>.+) (?:is|are) installed)? -->")
FENCE_START = re.compile(r"```(sh|bash)\s*$")
FENCE_END = re.compile(r"```\s*$")
# A command begins at the start of a line or after one of these.
COMMAND_START = r"(^|[;&|(]\s*)"
INSTALL_DEPS = re.compile(COMMAND_START + r"scripts/install-deps(?=\s|$)", re.MULTILINE)
INSTALL_DEPS_COMMAND = re.compile(COMMAND_START + r"(scripts/install-deps(?:[ \t]+[^\s;&|)]+)*)",
                                  re.MULTILINE)
SUDO = re.compile(COMMAND_START + r"sudo\s", re.MULTILINE)
SCRIPT = re.compile(r"(?<![\w/.~-])scripts/[\w.-]+")
WORKFLOW = re.compile(r"cmake\s+--workflow\s+--preset[ =](\S+)")
BLOCK_TIMEOUT = 300


class Block:
    def __init__(self, line, text, marker):
        self.line = line  # of the block's first command in README.md
        self.text = text
        self.marker = marker  # the marker's match, or None for a block that is not run

    def name(self):
        first = self.text.strip().splitlines()[0]
        return f"README.md:{self.line}: {first}"

    def tools(self):
        if self.marker is None or self.marker.group("tools") is None:
            return []
        return [t.strip() for t in self.marker.group("tools").split(" and ")]


def shell_blocks(readme):
    """The README's sh blocks, each with the marker on the line above it, if any."""
    lines = readme.read_text(encoding="utf-8").splitlines()
    blocks, i = [], 0
    while i < len(lines):
        if not FENCE_START.match(lines[i]):
            if lines[i].startswith("<!-- test") and not MARKER.fullmatch(lines[i].strip()):
                sys.exit(f"README.md:{i + 1}: a marker this test does not read: {lines[i]}")
            i += 1
            continue
        marker = MARKER.fullmatch(lines[i - 1].strip()) if i > 0 else None
        start = i + 1
        i += 1
        while i < len(lines) and not FENCE_END.match(lines[i]):
            i += 1
        blocks.append(Block(start + 1, "\n".join(lines[start:i]) + "\n", marker))
        i += 1
    return blocks


def ignore_rules(source):
    """The rules of the tree's .gitignore, each as (the parts of its pattern, whether it is
    anchored to the top, whether it takes folders only). Stops with a message at a rule that
    git reads otherwise than this simple reader would."""
    path = source / ".gitignore"
    rules = []
    for line in path.read_text().splitlines() if path.exists() else []:
        if not line.strip() or line.startswith("#"):
            continue
        if line.startswith("!") or "**" in line or "\\" in line or line != line.strip():
            sys.exit(f".gitignore: {line!r}: a rule that only git can follow; "
                     "run this from a git checkout")
        folders_only = line.endswith("/")
        pattern = line.rstrip("/")
        # A slash before the end anchors the pattern to the top, as in git.
        rules.append((pattern.lstrip("/").split("/"), "/" in pattern, folders_only))
    return rules


def ignored(relative, is_folder, rules):
    """Whether one of the rules ignores the file or folder at the relative Path."""
    for pattern, anchored, folders_only in rules:
        if folders_only and not is_folder:
            continue
        if anchored:
            if len(relative.parts) == len(pattern) and all(
                    fnmatch.fnmatchcase(part, p) for part, p in zip(relative.parts, pattern)):
                return True
        elif fnmatch.fnmatchcase(relative.name, pattern[0]):
            return True
    return False


def files_of_tree(source):
    """The files of a tree that is no git checkout (an unpacked source tarball), as relative
    Paths: all but what its .gitignore ignores, so that it gives what a clone gives."""
    rules = ignore_rules(source)
    found = []
    for folder, folders, names in os.walk(source):
        here = Path(folder).relative_to(source)
        # A link to a folder is copied as a link, as git keeps it.
        links = [f for f in folders if (Path(folder) / f).is_symlink()]
        folders[:] = sorted(f for f in folders if f not in links and f != ".git"
                            and not ignored(here / f, True, rules))
        found += [here / name for name in sorted(names + links)
                  if not ignored(here / name, False, rules)]
    return found


def copy_tree(source, target):
    """Copies the files a clone has: what git tracks, and new files it does not ignore; from
    a tree that is no git checkout, every file its .gitignore does not ignore."""
    listed = None
    if (source / ".git").exists() and shutil.which("git"):
        result = subprocess.run(["git", "-C", str(source), "ls-files", "-z", "--cached",
                                 "--others", "--exclude-standard"],
                                capture_output=True, stdin=subprocess.DEVNULL)
        if result.returncode == 0:
            listed = [Path(p) for p in result.stdout.decode().split("\0") if p]
    if listed is None:
        listed = files_of_tree(source)
    for relative in listed:
        origin = source / relative
        if not origin.exists() and not origin.is_symlink():
            continue  # deleted in the work tree, not yet in git
        destination = target / relative
        destination.parent.mkdir(parents=True, exist_ok=True)
        if origin.is_symlink():
            os.symlink(os.readlink(origin), destination)
        else:
            shutil.copy2(origin, destination)


def user_environment(scratch):
    """The environment of a new user whose home and temporary folder are in scratch."""
    env = dict(os.environ)
    for name in ("MANPATH", "DESTDIR", "CMAKE_INSTALL_PREFIX", "LD_PRELOAD"):
        env.pop(name, None)
    home = scratch / "home"
    tmp = scratch / "tmp"
    home.mkdir()
    tmp.mkdir()
    env.update(HOME=str(home), TMPDIR=str(tmp), XDG_CONFIG_HOME=str(home / ".config"),
               XDG_CACHE_HOME=str(home / ".cache"), XDG_DATA_HOME=str(home / ".local/share"))
    # The suite runs beside this test: its builds take part of the machine, not all of it.
    env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "4")
    return env


def run(argv_or_script, tree, env, shell=False):
    argv = ["bash", "-e", "-o", "pipefail", "-c", argv_or_script] if shell else argv_or_script
    return subprocess.run(argv, cwd=tree, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=BLOCK_TIMEOUT)


def dry_problems(block, tree, env, presets):
    """What is wrong in a block without running it; a list of messages."""
    problems = []
    for script in sorted(set(SCRIPT.findall(block.text))):
        if not os.access(tree / script, os.X_OK):
            problems.append(f"{script} is not an executable file of the tree")
    for preset in WORKFLOW.findall(block.text):
        if preset not in presets:
            problems.append(f"no workflow preset {preset} (there are: {', '.join(presets)})")
    for match in INSTALL_DEPS_COMMAND.finditer(block.text):
        words = match.group(2).split()
        result = run([words[0], "--dry-run"] + words[1:], tree, env)
        if result.returncode != 0:
            problems.append(f"{' '.join(words)} --dry-run ended with {result.returncode}:\n"
                            + result.stdout.decode(errors="replace"))
    return problems


def main():
    source = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    source = source.resolve()
    blocks = shell_blocks(source / "README.md")
    if not any(b.marker for b in blocks):
        sys.exit("README.md has no tested shell block")
    presets = [w["name"] for w in
               json.loads((source / "CMakePresets.json").read_text())["workflowPresets"]]

    failed = 0
    with tempfile.TemporaryDirectory(prefix="kavlor-readme-") as scratch_name:
        scratch = Path(scratch_name)
        tree = scratch / "kavlor"
        copy_tree(source, tree)
        env = user_environment(scratch)
        for block in blocks:
            problems = dry_problems(block, tree, env, presets)
            if block.marker is None:
                for problem in problems:
                    print(f"FAIL: {block.name()}: {problem}")
                failed += bool(problems)
                if not problems:
                    print(f"checked, not run: {block.name()}")
                continue
            missing = [t for t in block.tools() if shutil.which(t) is None]
            if missing:
                print(f"skipped: {block.name()}: {' and '.join(missing)} not installed")
                continue
            if SUDO.search(block.text):
                print(f"FAIL: {block.name()}: a tested block must run without sudo")
                failed += 1
                continue
            script = INSTALL_DEPS.sub(r"\1scripts/install-deps --dry-run", block.text)
            start = time.monotonic()
            try:
                result = run(script, tree, env, shell=True)
            except subprocess.TimeoutExpired:
                print(f"FAIL: {block.name()}: still running after {BLOCK_TIMEOUT} s")
                failed += 1
                continue
            seconds = time.monotonic() - start
            if result.returncode != 0 or problems:
                failed += 1
                output = result.stdout.decode(errors="replace").splitlines()
                print(f"FAIL: {block.name()}: exit status {result.returncode}")
                for problem in problems:
                    print(f"  {problem}")
                print("  last lines of its output:")
                for line in output[-40:]:
                    print(f"    {line}")
            else:
                print(f"ok ({seconds:.1f} s): {block.name()}")
    print(f"README commands: {'FAILED' if failed else 'all work'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
