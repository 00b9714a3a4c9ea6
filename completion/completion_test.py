#!/usr/bin/env python3
"""The bash completions of kavlor and kavlor-check, each sourced in a bash of its own.

- One table of words, each completed in a scratch folder of a few string files, other files
  and folders, as bash would split the command line (an = ends a word there): what the
  function that the file registers for its program puts in COMPREPLY, and whether it asks
  for no space after the word. Hostile names and keys among them (globs, a line feed, a
  leading dash or ~, names and keys that would run a command if the shell read them, keys
  of several bytes a character, huge string files). Each word offered, read back as bash
  reads the line once Enter is pressed, is one word, and a file's names that file; after
  each row nothing in the scratch folder has changed, the working folder, the home folder
  and the temporary folder in it.
- The help topics offered, given to kavlor as bash reads the word, show every key's texts.
- The options that the completions offer are those the programs read: kavlor's letters as
  driver/command_line.hpp lists them, kavlor-check's as its usage names them.
- The same completions typed with Tab in an interactive bash on a pseudo-terminal, where a
  file name with a space, a glob, a $ or a line feed comes out quoted and a Tab goes on
  into a folder; the lists that two Tabs show; and a line run with Enter, whose -o[ Tab
  writes [x] and leaves x alone.

Usage: completion_test.py --kavlor build/kavlor --kavlor-check build/kavlor-check [ROW...]
"""

import argparse
import hashlib
import os
import pty
import re
import select
import shlex
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
FILES = {"kavlor": os.path.join(HERE, "kavlor.bash"),
         "kavlor-check": os.path.join(HERE, "kavlor-check.bash")}
# Keys of every kind: CR LF and a lone CR end lines too, a key of one character is a topic
# of its own, a longer key gives its first two characters (a space among them, quoted);
# comments and a line without its second colon give none, and neither does an empty key.
STRING_FILE = (b":op:options\r\n:ex:examples\n:help:usage\r:x:one\n:op2:more\n:dr1:drive\n"
               b":a b:spaced\n# a comment\n::no key\n:nocolon\n")
TOPICS = ["-ha\\ ", "-hdr", "-hex", "-hhe", "-hop", "-hx"]
FOLDER = {"kavlor.str": STRING_FILE, "de.str": b"", "en.str": b"", "my file.str": b"",
          "-odd.str": b"", "out.txt": b"", "notes/a.txt": b"", "texts/x.str": b""}
OPTIONS = ["-h", "-n", "-o", "-s", "-u", "-w"]
CHECK_OPTIONS = ["-h", "--help", "--version", "--reference=", "--summary", "--"]
# The words of kavlor-check FILE, quoted as the shell reads them: ./ keeps a leading dash
# from reading as an option.
STRING_FILES = ["./-odd.str", "de.str", "en.str", "kavlor.str", "my\\ file.str", "notes/",
                "texts/"]
# The same, where the program takes the word as a file whatever it begins with.
STRING_FILE_VALUES = ["-odd.str"] + STRING_FILES[1:]
# The words of kavlor -o: every file name of the folder but the string file, which kavlor
# refuses to write over.
ALL_FILES = ["-odd.str", "de.str", "en.str", "my\\ file.str", "notes/", "out.txt", "texts/"]


class Link(str):
    """A symbolic link to the path it holds."""


class HardLink(str):
    """A second name of the file at the path it holds, made before it."""


@dataclass
class Huge:
    """A file of `head`, then `line` again and again up to `size` bytes, then `tail`."""
    head: bytes
    line: bytes
    size: int
    tail: bytes = b""


# Names that would run a command if the shell read them as code, each making a file of its
# own beside the working folder or in it, or expand to other words.
RUNNING = {"$(cd ..;>ran1)": b"", "`cd ..;>ran2`": b"", "x;>ran3": b"", "$(>ran4).str": b"",
           "$(>ran5)/in": b"", "!!": b"", "{a,b}": b"", "`pwd`": b""}
GLOBS = {"kavlor.str": STRING_FILE, "x": b"keep\n", "[x]": b"", "*": b"", "?": b"", **RUNNING}
# Their words, quoted so that the shell reads each as the name, and runs none.
GLOB_WORDS = ["x", "\\[x\\]", "\\*", "\\?", "\\$\\(cd\\ ..\\;\\>ran1\\)",
              "\\`cd\\ ..\\;\\>ran2\\`", "x\\;\\>ran3", "\\$\\(\\>ran4\\).str",
              "\\$\\(\\>ran5\\)/", "\\!\\!", "\\{a\\,b\\}", "\\`pwd\\`"]
LINE_FEEDS = {"a\nb.str": b"", "a": b"", "b.str": b"", "c\nd/e.str": b"", "-x\ny.str": b""}
SPACED = {"my dir/in.str": b"", "my dir/$(>ran6).str": b""}
ODD = {"-odd.str": b"", "notes.txt": b""}
DASHES = {"-odd.str": b"", "-old.str": b"", "-dir/x.str": b"", "plain.str": b""}
HOME = {"hfile.txt": b"", "hdir/in.str": b"", "h.str": b""}
STRING_FILE_NAMES = {"kavlor.str": STRING_FILE, "link.str": Link("kavlor.str"),
                     "hard.str": HardLink("kavlor.str"), "other.str": b"", "sub/a": b""}
# Keys of several bytes a character: 日 and 旦 begin with the same two bytes; é is one
# character of two bytes; aé ends in the first byte of é; the Latin-1 key is no UTF-8 at
# all; the others would run a command, or end a glob's bracket.
WIDE_KEYS = (":日本:ja\n:旦:dan\n:é:e\n:aé:ae\n".encode() + b":\xe9t\xe9:latin\n:x:one\n"
             b":$(>a):runs\n:a]:bracket\n:`>b`:runs\n:op:o\n")
WIDE_TOPICS = ["-h日", "-h旦", "-hé", "-haé", "-h$'\\351t'", "-hx", "-h\\$\\(", "-ha\\]",
               "-h\\`\\>", "-hop"]
# In the C locale every byte is a character: the topics are the keys' first two bytes.
BYTE_TOPICS = ["-h$'\\346\\227'", "-h$'\\303\\251'", "-h$'a\\303'", "-h$'\\351t'", "-hx",
               "-h\\$\\(", "-ha\\]", "-h\\`\\>", "-hop"]
MEGABYTES_54 = 54_000_000
# bash's COMP_WORDBREAKS without the =.
NO_EQUALS_BREAK = " \t\n\"'><;|&(:"


@dataclass
class Row:
    name: str
    words: list          # the command line as bash splits it, the word to complete last
    completions: list    # what COMPREPLY holds, in any order; {home} is the home folder
    nospace: bool = False
    folder: dict = field(default_factory=lambda: FOLDER)
    wordbreaks: str = None  # COMP_WORDBREAKS, where a row needs another than bash's
    # What bash completes of the last word, where it is not the whole word: after a quote
    # that the word leaves open.
    completing: str = None
    home: dict = field(default_factory=dict)
    locale: str = "C.UTF-8"


ROWS = [
    Row("kavlor: nothing yet", ["kavlor", ""], OPTIONS),
    Row("kavlor: a dash", ["kavlor", "-"], OPTIONS),
    Row("kavlor: -o, every file", ["kavlor", "-o"], ["-o" + f for f in ALL_FILES]),
    Row("kavlor: -o, into a folder", ["kavlor", "-on"], ["-onotes/"], nospace=True),
    Row("kavlor: -o, in a folder", ["kavlor", "-onotes/"], ["-onotes/a.txt"]),
    Row("kavlor: -o, a name with a space", ["kavlor", "-omy"], ["-omy\\ file.str"]),
    Row("kavlor: -h, every topic", ["kavlor", "-h"], TOPICS),
    Row("kavlor: -h, topics that begin so", ["kavlor", "-ho"], ["-hop"]),
    Row("kavlor: -h, one topic of two", ["kavlor", "-hh"], ["-hhe"]),
    Row("kavlor: -h without a kavlor.str", ["kavlor", "-h"], [], folder={"other.str": b":op:x\n"}),
    Row("kavlor: -h with a folder for kavlor.str", ["kavlor", "-h"], [],
        folder={"kavlor.str/a": b":op:x\n"}),
    Row("kavlor: -n takes a number", ["kavlor", "-n"], []),
    Row("kavlor: -u takes a code", ["kavlor", "-u7A"], []),
    Row("kavlor: -s as it stands", ["kavlor", "-s"], ["-s"]),
    Row("kavlor: no other option", ["kavlor", "-x"], []),
    Row("kavlor: no long options", ["kavlor", "--"], []),
    Row("kavlor: after other options", ["kavlor", "-n3", "-s", "-oo"], ["-oout.txt"]),
    Row("kavlor: -o, a quote left open", ["kavlor", "-o'my"], [], completing="my"),
    Row("kavlor: -h, a quote left open", ["kavlor", "-h'o"], [], completing="o"),

    # Globs are names like any other: offered once each, never matched against the folder.
    Row("kavlor: -o, a glob's bracket", ["kavlor", "-o["], ["-o\\[x\\]"], folder=GLOBS),
    Row("kavlor: -o, a star", ["kavlor", "-o*"], ["-o\\*"], folder=GLOBS),
    Row("kavlor: -o, every name once among globs", ["kavlor", "-o"],
        ["-o" + f for f in GLOB_WORDS], folder=GLOBS),
    Row("kavlor: -o, names that would run a command", ["kavlor", "-o$"],
        ["-o" + f for f in GLOB_WORDS if f.startswith("\\$")], folder=GLOBS),
    # A name with a line feed is one word, and its pieces are none.
    Row("kavlor: -o, a name with a line feed", ["kavlor", "-oa"], ["-oa", "-o$'a\\nb.str'"],
        folder=LINE_FEEDS),
    Row("kavlor: -o, every name once among line feeds", ["kavlor", "-o"],
        ["-oa", "-o$'a\\nb.str'", "-ob.str", "-o$'c\\nd/'", "-o$'-x\\ny.str'"],
        folder=LINE_FEEDS),
    Row("kavlor: -o, a folder with a line feed", ["kavlor", "-oc"], ["-o$'c\\nd/'"],
        nospace=True, folder=LINE_FEEDS),
    Row("kavlor: -o, names that begin with a dash", ["kavlor", "-o-"],
        ["-o-odd.str", "-o-old.str", "-o-dir/"], folder=DASHES),
    # The shell expands no ~ after -o: the home folder is written out, or nothing offered.
    Row("kavlor: -o~/, the home folder written out", ["kavlor", "-o~/h"],
        ["-o{home}/hfile.txt", "-o{home}/hdir/", "-o{home}/h.str"], home=HOME),
    Row("kavlor: -o~, the home folder written out", ["kavlor", "-o~"],
        ["-o{home}/hfile.txt", "-o{home}/hdir/", "-o{home}/h.str"], home=HOME),
    Row("kavlor: -o~/, into a folder of home", ["kavlor", "-o~/hd"], ["-o{home}/hdir/"],
        nospace=True, home=HOME),
    Row("kavlor: -o~user, nothing", ["kavlor", "-o~root/"], [], home=HOME),
    # kavlor refuses to write over its string file, by whatever name.
    Row("kavlor: -o, never the string file", ["kavlor", "-o"],
        ["-oother.str", "-osub/"], folder=STRING_FILE_NAMES),
    Row("kavlor: -o, not the string file by another path", ["kavlor", "-osub/../k"], [],
        folder=STRING_FILE_NAMES),
    Row("kavlor: -o, not the string file by a link", ["kavlor", "-ol"], [],
        folder=STRING_FILE_NAMES),
    Row("kavlor: -o, not the string file by a second name", ["kavlor", "-oh"], [],
        folder=STRING_FILE_NAMES),

    # A topic is offered in whole characters, whose first two bytes are the key's.
    Row("kavlor: -h, keys of several bytes a character", ["kavlor", "-h"], WIDE_TOPICS,
        folder={"kavlor.str": WIDE_KEYS}),
    Row("kavlor: -h, a topic of several bytes that begins so", ["kavlor", "-h日"], ["-h日"],
        folder={"kavlor.str": WIDE_KEYS}),
    Row("kavlor: -h, a topic that begins so, typed as it stands", ["kavlor", "-h$"],
        ["-h\\$\\("], folder={"kavlor.str": WIDE_KEYS}),
    Row("kavlor: -h, a topic that begins so, typed quoted", ["kavlor", "-h\\$"],
        ["-h\\$\\("], folder={"kavlor.str": WIDE_KEYS}),
    Row("kavlor: -h, a topic that begins so, as a Tab before quoted it", ["kavlor", "-h$'\\3"],
        ["-h$'\\351t'"], folder={"kavlor.str": WIDE_KEYS}),
    Row("kavlor: -h, the keys' first two bytes in the C locale", ["kavlor", "-h"], BYTE_TOPICS,
        folder={"kavlor.str": WIDE_KEYS}, locale="C"),
    # As kavlor loads the file: no more than 298 line breaks, no line after the last one,
    # a key ends at a NUL.
    Row("kavlor: -h, 298 line breaks", ["kavlor", "-h"], ["-hop"],
        folder={"kavlor.str": b":op:x\n" * 298 + b":zz:no line break"}),
    Row("kavlor: -h, 299 line breaks", ["kavlor", "-h"], [],
        folder={"kavlor.str": b":op:x\n" * 299}),
    Row("kavlor: -h, 298 line breaks in CR LF pairs", ["kavlor", "-h"], ["-hop"],
        folder={"kavlor.str": b":op:x\r\n" * 149}),
    Row("kavlor: -h, 300 line breaks in CR LF pairs", ["kavlor", "-h"], [],
        folder={"kavlor.str": b":op:x\r\n" * 150}),
    Row("kavlor: -h, a NUL before the key's colon", ["kavlor", "-h"], ["-hcd"],
        folder={"kavlor.str": b":a\0b:x\n:cd:y\0z\n:e\0:w\n"}),
    Row("kavlor: -h, a 54 MB kavlor.str past the limit", ["kavlor", "-h"], [],
        folder={"kavlor.str": Huge(STRING_FILE, b":op:x\n", MEGABYTES_54)}),
    Row("kavlor: -h, a 54 MB line within the limit", ["kavlor", "-h"], TOPICS + ["-hbi"],
        folder={"kavlor.str": Huge(STRING_FILE + b":big:", b"x" * 1000, MEGABYTES_54, b"\n")}),

    Row("kavlor-check: a dash", ["kavlor-check", "-"], CHECK_OPTIONS),
    Row("kavlor-check: two dashes", ["kavlor-check", "--"],
        ["--help", "--version", "--reference=", "--summary", "--"]),
    Row("kavlor-check: --reference= takes no space", ["kavlor-check", "--r"], ["--reference="],
        nospace=True),
    Row("kavlor-check: a string file", ["kavlor-check", ""], STRING_FILES),
    Row("kavlor-check: string files that begin so", ["kavlor-check", "e"], ["en.str"]),
    Row("kavlor-check: into a folder", ["kavlor-check", "te"], ["texts/"], nospace=True),
    Row("kavlor-check: in a folder", ["kavlor-check", "texts/"], ["texts/x.str"]),
    Row("kavlor-check: any file where no string file begins so", ["kavlor-check", "o"],
        ["out.txt"]),
    Row("kavlor-check: right after --reference=", ["kavlor-check", "--reference", "="],
        STRING_FILE_VALUES),
    Row("kavlor-check: --reference=FILE", ["kavlor-check", "--reference", "=", "d"], ["de.str"]),
    Row("kavlor-check: --reference FILE", ["kavlor-check", "--reference", "d"], ["de.str"]),
    Row("kavlor-check: --reference=FILE where = ends no word",
        ["kavlor-check", "--reference=d"], ["--reference=de.str"],
        wordbreaks=NO_EQUALS_BREAK),
    Row("kavlor-check: --reference=FOLDER where = ends no word",
        ["kavlor-check", "--reference=t"], ["--reference=texts/"], nospace=True,
        wordbreaks=NO_EQUALS_BREAK),
    Row("kavlor-check: the file after --reference=FILE",
        ["kavlor-check", "--reference", "=", "en.str", "d"], ["de.str"]),
    Row("kavlor-check: after --, a file that begins with a dash", ["kavlor-check", "--", "-"],
        ["-odd.str"]),
    Row("kavlor-check: a quote left open", ["kavlor-check", "'my"], [], completing="my"),

    Row("kavlor-check: a glob's bracket", ["kavlor-check", "["], ["\\[x\\]"], folder=GLOBS),
    Row("kavlor-check: names that would run a command", ["kavlor-check", ""],
        ["kavlor.str", "\\$\\(\\>ran4\\).str", "\\$\\(\\>ran5\\)/"], folder=GLOBS),
    Row("kavlor-check: a string file with a line feed", ["kavlor-check", "a"], ["$'a\\nb.str'"],
        folder=LINE_FEEDS),
    Row("kavlor-check: every string file once among line feeds", ["kavlor-check", ""],
        ["$'a\\nb.str'", "b.str", "$'c\\nd/'", "./$'-x\\ny.str'"], folder=LINE_FEEDS),
    Row("kavlor-check: a leading dash, after ./", ["kavlor-check", ""],
        ["./-odd.str", "./-old.str", "./-dir/", "plain.str"], folder=DASHES),
    Row("kavlor-check: ./ and a dash", ["kavlor-check", "./-o"], ["./-odd.str", "./-old.str"],
        folder=DASHES),
    Row("kavlor-check: after --, a leading dash as it stands", ["kavlor-check", "--", "-o"],
        ["-odd.str", "-old.str"], folder=DASHES),
    Row("kavlor-check: --reference=-o", ["kavlor-check", "--reference", "=", "-o"],
        ["-odd.str", "-old.str"], folder=DASHES),
    Row("kavlor-check: --reference -o", ["kavlor-check", "--reference", "-o"],
        ["-odd.str", "-old.str"], folder=DASHES),
    Row("kavlor-check: --reference=-o where = ends no word", ["kavlor-check", "--reference=-o"],
        ["--reference=-odd.str", "--reference=-old.str"], folder=DASHES,
        wordbreaks=NO_EQUALS_BREAK),
    # The shell expands a leading ~ only at the start of a word, not after --reference=: the
    # home folder is written out wherever the word stands.
    Row("kavlor-check: ~/, the home folder written out", ["kavlor-check", "~/h"],
        ["{home}/h.str", "{home}/hdir/"], home=HOME),
    Row("kavlor-check: --reference ~/, the home folder written out",
        ["kavlor-check", "--reference", "~/h"], ["{home}/h.str", "{home}/hdir/"], home=HOME),
    Row("kavlor-check: --reference=~/, the home folder written out",
        ["kavlor-check", "--reference", "=", "~/h"], ["{home}/h.str", "{home}/hdir/"],
        home=HOME),
    Row("kavlor-check: --reference=~/ where = ends no word, the home folder written out",
        ["kavlor-check", "--reference=~/h"],
        ["--reference={home}/h.str", "--reference={home}/hdir/"], home=HOME,
        wordbreaks=NO_EQUALS_BREAK),
    Row("kavlor-check: --reference=~user, nothing",
        ["kavlor-check", "--reference", "=", "~root/"], [], home=HOME),
]


def make_folder(root, files):
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(data, Link):
            os.symlink(data, path)
        elif isinstance(data, HardLink):
            os.link(os.path.join(root, data), path)
        elif isinstance(data, Huge):
            with open(path, "wb") as f:
                f.write(data.head)
                block = data.line * max(1, (1 << 20) // len(data.line))
                written = len(data.head)
                while written + len(block) <= data.size:
                    written += f.write(block)
                while written + len(data.line) <= data.size:
                    written += f.write(data.line)
                f.write(data.tail)
        else:
            with open(path, "wb") as f:
                f.write(data)


def snapshot(root):
    """Every path under `root` with its kind, mode, size, time of change and content (a
    digest, or a link's target)."""
    seen = {}
    for folder, names, files in os.walk(root):
        for name in names + files:
            path = os.path.join(folder, name)
            status = os.lstat(path)
            if os.path.islink(path):
                content = os.readlink(path)
            elif os.path.isfile(path):
                with open(path, "rb") as f:
                    content = hashlib.file_digest(f, "sha256").hexdigest()
            else:
                content = None
            seen[os.path.relpath(path, root)] = (status.st_mode, status.st_size,
                                                 status.st_mtime_ns, content)
    return seen


def scratch(root, folder, home):
    """Makes the working folder, the home folder and the temporary folder in `root`;
    returns the environment of a bash that runs in them."""
    for name, files in (("work", folder), ("home", home), ("tmp", {})):
        os.mkdir(os.path.join(root, name))
        make_folder(os.path.join(root, name), files)
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("BASH", "PROMPT", "LC_", "LANG", "HIST"))}
    env.update(HOME=os.path.join(root, "home"), TMPDIR=os.path.join(root, "tmp"))
    return env


class BashFailed(Exception):
    """A bash that completes a row failed, or said something on standard error."""


def complete(program, words, folder, env, wordbreaks=None, completing=None):
    """Runs the completion that FILES[program] registers for `program` on `words` in
    `folder`, completing `completing` (by default the last word); returns (COMPREPLY, the
    options given to compopt)."""
    cword = len(words) - 1
    line = " ".join(words)
    script = f"""
        # Outside a completion compopt refuses to work; here it only says what it was asked.
        compopt() {{ printf 'compopt'; printf ' %s' "$@"; printf '\\0'; }}
        source {shlex.quote(FILES[program])}
        registered=$(complete -p {shlex.quote(program)}) || exit 1
        function=${{registered#*-F }}; function=${{function%% *}}
        {f'COMP_WORDBREAKS={shlex.quote(wordbreaks)}' if wordbreaks is not None else ''}
        COMP_WORDS=({' '.join(shlex.quote(w) for w in words)})
        COMP_CWORD={cword} COMP_LINE={shlex.quote(line)} COMP_POINT={len(line)}
        "$function" {shlex.quote(program)} {shlex.quote(words[-1] if completing is None else completing)} {shlex.quote(words[-2])}
        printf 'reply %s\\0' "${{COMPREPLY[@]}}"
    """
    result = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], cwd=folder,
                            env=env, capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
    if result.returncode != 0 or result.stderr:
        raise BashFailed(f"bash failed on {words}: status {result.returncode}, "
                         f"{result.stderr.decode(errors='replace').strip()}")
    replies, options = [], []
    for record in result.stdout.decode(errors="surrogateescape").split("\0")[:-1]:
        kind, _, rest = record.partition(" ")
        if kind == "reply" and rest:
            replies.append(rest)
        elif kind == "compopt":
            options.append(rest)
    return replies, options


def read_back(replies, folder, env):
    """The words that bash reads of each of `replies` as it stands on a command line: what
    the command then gets, once Enter is pressed."""
    script = "".join(f"printf '%s\\0' {reply}; printf '\\1\\0'\n" for reply in replies)
    out = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], cwd=folder, env=env,
                         capture_output=True, stdin=subprocess.DEVNULL, timeout=60).stdout
    words, read = [], []
    for word in out.decode(errors="surrogateescape").split("\0")[:-1]:
        if word == "\1":
            read.append(words)
            words = []
        else:
            words.append(word)
    return read


def path_in(program, word):
    """The path that `word` gives `program`, or None for an option or a help topic."""
    if program == "kavlor":
        return word[2:] if word.startswith("-o") else None
    if word in CHECK_OPTIONS:
        return None
    return word.removeprefix("--reference=") or None


def check_row(row):
    problems = []
    with tempfile.TemporaryDirectory(prefix="kavlor-completion-") as root:
        env = scratch(root, row.folder, row.home)
        env["LC_ALL"] = row.locale
        work = os.path.join(root, "work")
        before = snapshot(root)
        replies, options = complete(row.words[0], row.words, work, env, row.wordbreaks,
                                    row.completing)
        for reply, words in zip(replies, read_back(replies, work, env)):
            if len(words) != 1:
                problems.append(f"{reply!r} reads as the words {words}")
            elif (path := path_in(row.words[0], words[0])) is not None and \
                    not os.path.lexists(os.path.join(work, path)):
                problems.append(f"{reply!r} reads as {words[0]!r}, which names no file")
        changed = sorted(set(before.items()) ^ set(snapshot(root).items()))
        expected = [c.replace("{home}", env["HOME"]) for c in row.completions]
    if sorted(replies) != sorted(expected):
        problems.append(f"completes {sorted(replies)}, expected {sorted(expected)}")
    if ("-o nospace" in options) != row.nospace:
        problems.append(f"compopt {options}: {'no ' if row.nospace else ''}space expected")
    if changed:
        problems.append(f"the scratch folder changed: {sorted({c[0] for c in changed})}")
    return problems


def check_help_topics_select(kavlor):
    """Each -h word offered, read as bash reads it, is given to kavlor: every key's texts
    are shown by one of the words, in a UTF-8 locale and in the C locale."""
    problems = []
    texts = {line.split(b":", 2)[2] for line in WIDE_KEYS.splitlines()}
    for locale in ("C.UTF-8", "C"):
        with tempfile.TemporaryDirectory(prefix="kavlor-completion-") as root:
            env = scratch(root, {"kavlor.str": WIDE_KEYS}, {})
            env["LC_ALL"] = locale
            work = os.path.join(root, "work")
            shown = set()
            for word in complete("kavlor", ["kavlor", "-h"], work, env)[0]:
                argument = subprocess.run(["bash", "-c", f"printf %s {word}"], env=env,
                                          capture_output=True, check=True).stdout
                out = subprocess.run([kavlor, argument], cwd=work, env=env,
                                     capture_output=True, stdin=subprocess.DEVNULL).stdout
                shown.update(line for line in out.splitlines() if line in texts)
        if shown != texts:
            problems.append(f"{locale}: the words offered show {sorted(shown)}, not "
                            f"{sorted(texts - shown)}")
    return problems


def options_read(kavlor_check):
    """The options each program reads: kavlor's letters from driver/command_line.hpp, and the
    options in kavlor-check's usage lines (--reference=, which takes its file so)."""
    with open(os.path.join(REPO, "driver", "command_line.hpp")) as f:
        letters = re.search(r'option_letters = "([a-z]+)"', f.read()).group(1)
    usage = subprocess.run([kavlor_check, "--help"], capture_output=True, text=True, check=True,
                           stdin=subprocess.DEVNULL).stdout.split("\n\n")[0]
    usage = "\n".join(line for line in usage.splitlines() if "kavlor-check" in line)
    check = re.findall(r"(?<![\w-])(--?[a-z][a-z-]*=?|--(?=[\]\s]))", usage)
    return {"kavlor": sorted("-" + letter for letter in letters),
            "kavlor-check": sorted(set(check))}


def check_options(kavlor_check):
    problems = []
    read = options_read(kavlor_check)
    with tempfile.TemporaryDirectory(prefix="kavlor-completion-") as root:
        env = scratch(root, {}, {})
        for program, words in (("kavlor", ["kavlor", "-"]), ("kavlor-check", ["kavlor-check", "-"])):
            offered = sorted(complete(program, words, os.path.join(root, "work"), env)[0])
            if offered != read[program]:
                problems.append(f"{program}: completes the options {offered}, reads "
                                f"{read[program]}")
    return problems


class InteractiveBash:
    """An interactive bash on a pseudo-terminal in the working folder of a scratch folder,
    with the completion of `program` sourced and the programs of `path` first on PATH.
    Readline lists the matches of two Tabs one a line and never asks first."""

    def __init__(self, program, root, path):
        self.work = os.path.join(root, "work")
        inputrc = os.path.join(root, "inputrc")
        with open(inputrc, "w") as f:
            f.write("set completion-display-width 0\nset completion-query-items 0\n"
                    "set page-completions off\n")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("BASH", "PROMPT", "LC_", "LANG", "HIST"))}
        env.update(PS1="$ ", TERM="dumb", INPUTRC=inputrc, HOME=os.path.join(root, "home"),
                   TMPDIR=os.path.join(root, "tmp"), LC_ALL="C.UTF-8", HISTFILE="",
                   PATH=path + os.pathsep + env.get("PATH", ""),
                   WORDS=os.path.join(root, "words"))
        self.master, slave = pty.openpty()
        self.shell = subprocess.Popen(["bash", "--norc", "--noprofile", "-i"], cwd=self.work,
                                      env=env, stdin=slave, stdout=slave, stderr=slave,
                                      start_new_session=True)
        os.close(slave)
        self.words_file = env["WORDS"]
        self.seen = b""
        # Each mark is typed with quotes inside, so that the terminal's echo of the line
        # holds no mark.
        self.run(f"source {shlex.quote(FILES[program])}; echo RE''ADY\n".encode(), b"READY")

    def run(self, typed, mark):
        """Types `typed`, then a line that echoes `mark`; returns what the terminal showed
        from the start of `typed` to the mark."""
        start = len(self.seen)
        os.write(self.master, typed)
        os.write(self.master, b"echo " + mark[:1] + b"''" + mark[1:] + b"\n")
        end = time.monotonic() + 20
        while mark + b"\r\n" not in self.seen[start:] and (left := end - time.monotonic()) > 0:
            if select.select([self.master], [], [], left)[0]:
                try:
                    self.seen += os.read(self.master, 4096)
                except OSError:
                    break
        return self.seen[start:]

    def words(self, typed):
        """The words of the command line that bash makes of `typed` (Tabs included):
        readline completes at each Tab before it reads on, then Ctrl-A puts a printf in
        front, which writes each word ended by a NUL into a file."""
        if os.path.exists(self.words_file):
            os.remove(self.words_file)
        self.run(typed + b"\x01printf '%s\\0' \x05 >\"$WORDS\"\n", b"WORDS")
        if not os.path.exists(self.words_file):
            return self.seen.decode("latin-1")
        with open(self.words_file, "rb") as f:
            return f.read().decode(errors="surrogateescape").split("\0")[:-1]

    def listed(self, typed):
        """The matches that readline lists for `typed`, which ends in two Tabs; Ctrl-U
        then clears the line."""
        shown = self.run(typed + b"\x15", b"LISTED").decode(errors="surrogateescape")
        lines = shown.split("\r\n")
        return lines[1:next((i for i in range(1, len(lines)) if lines[i].startswith("$ ")),
                            len(lines))]

    def close(self):
        os.write(self.master, b"exit\n")
        try:
            self.shell.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.shell.kill()
            self.shell.wait()
        finally:
            os.close(self.master)


# What is typed, a Tab standing where the completion is asked, and the words that result,
# in a folder of FOLDER or another; {home} is the home folder.
TYPED = [
    ("kavlor", "kavlor -omy\t", ["kavlor", "-omy file.str"], FOLDER),
    ("kavlor", "kavlor -on\ta.txt", ["kavlor", "-onotes/a.txt"], FOLDER),
    ("kavlor", "kavlor -hex\t-n2", ["kavlor", "-hex", "-n2"], FOLDER),
    ("kavlor", "kavlor -h\t\tex", ["kavlor", "-hex"], FOLDER),
    ("kavlor-check", "kavlor-check --ref\ten.str", ["kavlor-check", "--reference=en.str"],
     FOLDER),
    ("kavlor-check", "kavlor-check --reference=e\tde.str",
     ["kavlor-check", "--reference=en.str", "de.str"], FOLDER),
    ("kavlor-check", "kavlor-check my\t", ["kavlor-check", "my file.str"], FOLDER),
    ("kavlor-check", "kavlor-check te\tx.str", ["kavlor-check", "texts/x.str"], FOLDER),
    ("kavlor-check", "kavlor-check \t", ["kavlor-check", "./-odd.str"], ODD),
    ("kavlor", "kavlor -o[\t", ["kavlor", "-o[x]"], GLOBS),
    ("kavlor", "kavlor -o*\t", ["kavlor", "-o*"], GLOBS),
    ("kavlor", "kavlor -o$\tc\t", ["kavlor", "-o$(cd ..;>ran1)"], GLOBS),
    ("kavlor", "kavlor -ox\\;\t", ["kavlor", "-ox;>ran3"], GLOBS),
    ("kavlor", "kavlor -o\\`p\t", ["kavlor", "-o`pwd`"], GLOBS),
    ("kavlor", "kavlor -o\\!\t", ["kavlor", "-o!!"], GLOBS),
    ("kavlor", "kavlor -o\\{\t", ["kavlor", "-o{a,b}"], GLOBS),
    ("kavlor-check", "kavlor-check a\t", ["kavlor-check", "a\nb.str"], LINE_FEEDS),
    ("kavlor", "kavlor -oc\te.str", ["kavlor", "-oc\nd/e.str"], LINE_FEEDS),
    ("kavlor", "kavlor -o~/hf\t", ["kavlor", "-o{home}/hfile.txt"], FOLDER),
    # The folders as typed stay as they were: bash expands $HOME after -o as anywhere.
    ("kavlor", "kavlor -o$HOME/hf\t", ["kavlor", "-o{home}/hfile.txt"], FOLDER),
    ("kavlor-check", "kavlor-check $HOME/h.\t", ["kavlor-check", "{home}/h.str"], FOLDER),
    ("kavlor", "kavlor -omy\\ d\ti\t", ["kavlor", "-omy dir/in.str"], SPACED),
    ("kavlor", "kavlor -omy\\ dir/\\$\t", ["kavlor", "-omy dir/$(>ran6).str"], SPACED),
    ("kavlor-check", "kavlor-check my\\ d\ti\t", ["kavlor-check", "my dir/in.str"], SPACED),
    ("kavlor-check", "kavlor-check my\\ dir/\\$\t", ["kavlor-check", "my dir/$(>ran6).str"],
     SPACED),
    ("kavlor-check", "kavlor-check ~/h.\t", ["kavlor-check", "{home}/h.str"], FOLDER),
    ("kavlor-check", "kavlor-check --reference=~/h.\t",
     ["kavlor-check", "--reference={home}/h.str"], FOLDER),
]

# What two Tabs list: a folder once with its /, bash's or the completion's.
LISTED = [
    ("kavlor-check", "kavlor-check \t\t", STRING_FILES),
    ("kavlor", "kavlor -o\t\t", ["-o" + f for f in ALL_FILES]),
]


def check_typed(kavlor):
    problems = []
    folders = []
    for program, typed, expected, folder in TYPED:
        if (folder, program) not in folders:
            folders.append((folder, program))
    for folder, program in folders:
        with tempfile.TemporaryDirectory(prefix="kavlor-completion-") as root:
            scratch(root, folder, HOME)
            shell = InteractiveBash(program, root, os.path.dirname(kavlor))
            try:
                for row_program, typed, expected, row_folder in TYPED:
                    if (row_folder, row_program) != (folder, program):
                        continue
                    expected = [w.replace("{home}", os.path.join(root, "home"))
                                for w in expected]
                    words = shell.words(typed.encode())
                    if words != expected:
                        problems.append(f"{typed!r} gives the words {words}, expected {expected}")
                for row_program, typed, expected in LISTED:
                    if folder is FOLDER and row_program == program:
                        listed = shell.listed(typed.encode())
                        if listed != expected:
                            problems.append(f"{typed!r} lists {listed}, expected {expected}")
            finally:
                shell.close()
            ran = [os.path.relpath(os.path.join(d, f), root) for d, _, files in os.walk(root)
                   for f in files if f.startswith("ran")]
            if ran:
                problems.append(f"a name was run as a command: it made {ran}")
    return problems


def check_enter(kavlor):
    """kavlor -s -o[ Tab, then Enter: kavlor writes its profile into [x], and x keeps what
    it holds."""
    with tempfile.TemporaryDirectory(prefix="kavlor-completion-") as root:
        scratch(root, GLOBS, {})
        shell = InteractiveBash("kavlor", root, os.path.dirname(kavlor))
        try:
            shell.run(b"kavlor -s -o[\t\n", b"RAN")
        finally:
            shell.close()
        with open(os.path.join(shell.work, "x"), "rb") as f:
            x = f.read()
        written = os.path.getsize(os.path.join(shell.work, "[x]"))
    problems = []
    if x != GLOBS["x"]:
        problems.append(f"x holds {x!r}, not {GLOBS['x']!r}")
    if written == 0:
        problems.append("[x] is empty: kavlor wrote no profile into it")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kavlor", required=True, help="kavlor, for its help and a run")
    parser.add_argument("--kavlor-check", required=True, help="the checker, for its usage")
    parser.add_argument("rows", nargs="*", metavar="ROW", help="run only rows whose name holds this")
    options = parser.parse_args()
    kavlor = os.path.abspath(options.kavlor)
    failed = 0
    rows = [r for r in ROWS if not options.rows or any(p in r.name for p in options.rows)]
    if options.rows and not rows:
        print(f"FAIL: no row's name holds {options.rows}")
        return 1
    checks = [(row.name, lambda row=row: check_row(row)) for row in rows]
    if not options.rows:
        checks += [("the help topics offered show every key", lambda: check_help_topics_select(kavlor)),
                   ("the options the programs read", lambda: check_options(options.kavlor_check)),
                   ("Tab in an interactive bash", lambda: check_typed(kavlor)),
                   ("Tab and Enter in an interactive bash", lambda: check_enter(kavlor))]
    for name, check in checks:
        try:
            problems = check()
        except (BashFailed, subprocess.TimeoutExpired) as e:
            problems = [str(e)]
        if problems:
            failed += 1
            print(f"FAIL {name}\n" + "".join(f"  {p}\n" for p in problems), end="")
    print(f"completion: {len(checks) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
