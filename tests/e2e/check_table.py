#!/usr/bin/env python3
"""The real kavlor-check on small string files, one table of rows.

Each row makes a few files in a scratch folder, runs the checker there with its arguments and
states what must come of it: the exit status, lines that standard output must hold (or the
whole of it), and standard error. A row that names its findings holds the whole report to
them: standard output must be what --summary prints, then exactly those findings, so that a
slip changes nothing else of the report. Besides the slips a translator makes, a translation
against its reference, a loop device as the string file (skipped where none can be
attached), a report that loses a write (the failing-writes library), a closed standard
output with no descriptor to fill it, and files of tens of megabytes under a limit of the
checker's virtual memory, as `ulimit -v` sets it, of about twice their size.

    python3 check_table.py --kavlor build/kavlor --kavlor-check build/kavlor-check \\
        --fake-time-lib build/tests/libfake_time.so \\
        --failing-writes-lib build/tests/libfailing_writes.so
"""

import argparse
import os
import re
import sys
from dataclasses import dataclass, field

import harness
from harness import CLOSED, PIPE


def fixture():
    """Every key the program looks up, each text naming its key."""
    with open(os.path.join(harness.REPO, "tests", "fixtures", "every_key.str"), "rb") as f:
        return f.read()


def shipped(name):
    with open(os.path.join(harness.REPO, name), "rb") as f:
        return f.read()


EVERY_KEY = fixture()
# The line of each key in the fixture, and the line after its last: where the first line a
# row adds stands.
LINE = {line.split(b":")[1]: b"%d" % (i + 1) for i, line in enumerate(EVERY_KEY.splitlines())}
NEXT = b"%d" % (EVERY_KEY.count(b"\n") + 1)
CANNOT_WRITE = b"kavlor-check: cannot write output\n"
NO_DESCRIPTOR = (b"kavlor-check: standard output is closed and nothing can stand in for it: "
                 b"Too many open files\n")
# A report of more than 8 KiB, more than a buffer of standard output: a finding a line.
LONG_REPORT = EVERY_KEY + b"".join(b":x%d :t\n" % i for i in range(110))
SYSFS_FILE = "/sys/devices/system/cpu/online"  # reports a size of 4096, holds a few bytes
USAGE = (b"usage: kavlor-check [--reference=REF] [--summary] [--] [FILE]\n"
         b"       kavlor-check -h | --help | --version\n")
# The memory rows: files of BIG bytes, checked in twice the memory of the files and a fixed
# amount for the program itself, and one in less than a file's size.
BIG = 32 * 2**20
PROGRAM_MEMORY = 16 * 2**20
SANITIZER_RESERVES_MEMORY = "AddressSanitizer reserves terabytes of virtual memory"


def in_memory_for(*sizes):
    """The memory limit that files of these sizes must be checked within."""
    return 2 * sum(sizes) + PROGRAM_MEMORY


def with_line(old, new):
    """The fixture with its line `old` (bytes without the line feed) replaced by `new`."""
    assert old + b"\n" in EVERY_KEY, old
    return EVERY_KEY.replace(old + b"\n", new + b"\n", 1)


def summary(name, missing=None, breaks=180):
    """Summary lines of a report on a file like the fixture: its `breaks` line breaks, and
    lacking `missing` (the list as the report gives it) of the 180 keys."""
    count = 0 if missing is None else len(missing.split(b", "))
    return [b"%s: %d of 298 line breaks; room for %d more lines" % (name, breaks, 298 - breaks),
            b"%s: missing keys: none" % name if missing is None
            else b"%s: missing keys (%d of 180): %s" % (name, count, missing)]


def loop_device_link(contents):
    """A maker of a symbolic link to a loop device that holds `contents`."""
    def make(path):
        os.symlink(harness.loop_device(contents), path)
    return make


def link_to(target):
    def make(path):
        os.symlink(target, path)
    return make


@dataclass
class Row:
    name: str
    files: dict                 # name (str, or bytes) -> bytes, or a function that makes it
    args: list = field(default_factory=list)
    status: int = 0
    lines: list = field(default_factory=list)     # whole lines that stdout must hold
    patterns: list = field(default_factory=list)  # regular expressions of such lines
    absent: list = field(default_factory=list)    # texts that stdout must not hold
    findings: list = None       # every finding, in order, after what --summary prints
    stdout_is: bytes = None     # the whole of stdout, when given
    stderr: bytes = b""
    stdin: object = b""
    stdout: str = PIPE
    open_files: int = 0
    failing_write: tuple = None
    needs_loop_device: bool = False
    needs_path: str = None      # a file of this machine that the row reads
    memory_limit: int = 0       # bytes of virtual memory the run may take (0: no limit)


# Latin-1 on five lines: the file says so once, and names three of them.
LATIN1 = EVERY_KEY
for key in (b"dr0", b"dr3", b"al7", b"st2", b"tl9"):
    LATIN1 = LATIN1.replace(b":%s:" % key, b":%s:\xe9t\xe9 " % key, 1)

# The fixture with a typo near four missing keys: rd2 for dr2, and re2, ld2 and id2 gone.
NEAR_FOUR = b"".join(line + b"\n" for line in with_line(b":dr2:dr2", b":rd2:dr2").splitlines()
                     if not line.startswith((b":re2:", b":ld2:", b":id2:")))
# A long key, a long comment and a long text, and the 298 lines of a file that each draw
# findings.
LONG_KEY = EVERY_KEY + b":" + b"k" * BIG + b" :t\n"
LONG_LINES = EVERY_KEY + b"# " + b"c" * (BIG // 2) + b"\n:op:" + b"t" * (BIG // 2) + b"\n"
SHORT_ENTRIES = b"".join(b":dr%d:\xe4\0x\n" % (16 + i) for i in range(298))

ROWS = [
    # Findings about one line read FILE:LINE: message, as editors take them.
    Row("every key", {"kavlor.str": EVERY_KEY},
        stdout_is=b"kavlor.str: loads, 180 entries under 180 keys\n"
                  b"kavlor.str: 180 of 298 line breaks; room for 118 more lines\n"
                  b"kavlor.str: missing keys: none\n"),
    # The slips of a translator, each at its line, and nothing else changes.
    Row("a space after a key", {"fr.str": with_line(b":dv10:dv10", b":dv10 :dv10")},
        args=["fr.str"], status=1, lines=summary(b"fr.str", b"dv10"),
        findings=[b"fr.str:" + LINE[b"dv10"] + b": key \"dv10 \" ends with a space; kavlor looks "
                  b"up \"dv10\""]),
    Row("a tab before a key", {"fr.str": with_line(b":zz1:zz1 question", b":\tzz1:Encore ?")},
        args=["fr.str"], status=1, lines=summary(b"fr.str", b"zz1"),
        findings=[b"fr.str:3: key \"\\tzz1\" begins with a tab; kavlor looks up \"zz1\""]),
    Row("the second colon missing", {"fr.str": with_line(b":dv8:dv8", b":dv8Devotion: high")},
        args=["fr.str"], status=1, lines=summary(b"fr.str", b"dv8"),
        findings=[b"fr.str:" + LINE[b"dv8"] + b": key \"dv8Devotion\" runs into its text; is the "
                  b"colon after dv8 missing?"]),
    Row("the colon missing before a French space",
        {"fr.str": with_line(b":dr1:dr1", b":dr1\xc3\x89lan : texte")},
        args=["fr.str"], status=1, lines=summary(b"fr.str", b"dr1"),
        findings=[b"fr.str:" + LINE[b"dr1"] + b": key \"dr1\xc3\x89lan \" runs into its text; is "
                  b"the colon after dr1 missing?"]),
    Row("no second colon at all", {"fr.str": with_line(b":dr10:dr10", b":dr10 Drive high")},
        args=["fr.str"], status=1, lines=summary(b"fr.str", b"dr10"),
        findings=[b"fr.str:" + LINE[b"dr10"] + b": no second colon, so the line is not an entry; "
                  b"is the colon after dr10 missing?"]),
    Row("two letters swapped", {"fr.str": with_line(b":dr2:dr2", b":rd2:dr2")},
        args=["fr.str"], status=1, lines=summary(b"fr.str", b"dr2"),
        findings=[b"fr.str:" + LINE[b"dr2"] + b": key \"rd2\" is not looked up; did you mean "
                  b"dr2?"]),
    Row("two other letters swapped", {"fr.str": with_line(b":al4:al4", b":la4:al4")},
        args=["fr.str"], status=1, lines=summary(b"fr.str", b"al4"),
        findings=[b"fr.str:" + LINE[b"al4"] + b": key \"la4\" is not looked up; did you mean "
                  b"al4?"]),
    Row("a typo near four missing keys", {"fr.str": NEAR_FOUR}, args=["fr.str"], status=1,
        lines=summary(b"fr.str", b"dr2, ld2, re2, id2", breaks=177),
        findings=[b"fr.str:" + LINE[b"dr2"] + b": key \"rd2\" is not looked up; did you mean "
                  b"dr2, ld2, re2 or 1 more?"]),
    Row("the first colon missing", {"fr.str": with_line(b":dr4:dr4", b"dr4:\xc3\x89lan : texte")},
        args=["fr.str"], status=1, lines=summary(b"fr.str", b"dr4"),
        findings=[b"fr.str:" + LINE[b"dr4"] + b": no colon at the start, so the line is not an "
                  b"entry; is the colon before dr4 missing?"]),
    Row("white space before the colon", {"fr.str": with_line(b":zz1:zz1 question",
                                                             b"   :zz1:Encore ?")},
        args=["fr.str"], status=1, lines=summary(b"fr.str", b"zz1"),
        findings=[b"fr.str:3: the line begins with white space before its colon, so it is not "
                  b"an entry"]),
    Row("a byte-order mark", {"fr.str": b"\xef\xbb\xbf" + EVERY_KEY}, args=["fr.str"], status=1,
        lines=summary(b"fr.str", b"zz0"),
        findings=[b"fr.str:1: the file begins with a byte-order mark, so the line is not an "
                  b"entry; save the file without one"]),
    Row("a byte-order mark in the middle, of files joined",
        {"fr.str": with_line(b":dr4:dr4", b"\xef\xbb\xbf:dr4:dr4")}, args=["fr.str"], status=1,
        lines=summary(b"fr.str", b"dr4"),
        findings=[b"fr.str:" + LINE[b"dr4"] + b": the line begins with a byte-order mark, so it "
                  b"is not an entry; delete the mark (were files joined?)"]),
    Row("a byte-order mark before a line without a second colon",
        {"fr.str": b"\xef\xbb\xbf:zz1\n" + EVERY_KEY}, args=["fr.str"],
        lines=summary(b"fr.str", breaks=181),
        findings=[b"fr.str:1: the file begins with a byte-order mark, which kavlor takes as part "
                  b"of the line; save the file without one"]),
    Row("a byte of Latin-1 beside UTF-8",
        {"fr.str": with_line(b":zz1:zz1 question", b":zz1:Encore une fois ? \xe9 \xc3\xa9")},
        args=["fr.str"], lines=summary(b"fr.str"),
        findings=[b"fr.str:3:24: \\xE9 is not valid UTF-8; kavlor shows it as it stands"]),
    Row("a file saved as Latin-1", {"fr.str": LATIN1}, args=["fr.str"], lines=summary(b"fr.str"),
        findings=[b"fr.str: is not UTF-8: 5 lines hold bytes that are not valid UTF-8, and none "
                  b"holds UTF-8 beyond ASCII",
                  b"fr.str: to convert it from Latin-1: iconv -f ISO-8859-1 -t UTF-8 fr.str "
                  b">fr.str.utf8 && mv fr.str.utf8 fr.str"]
        + [b"fr.str:" + LINE[key] + b":6: \\xE9 and 1 more byte of the line are not valid UTF-8; "
           b"kavlor shows them as they stand" for key in (b"dr0", b"dr3", b"al7")]),
    # Columns: a tab to the next multiple of 8 and one more, a letter of two bytes is one.
    Row("columns after a tab and after a letter of two bytes",
        {"fr.str": EVERY_KEY + b":zz9:ab\t\xff\n:zz9:\xc3\xa9\xff\n"}, args=["fr.str"],
        lines=summary(b"fr.str", breaks=182),
        findings=[b"fr.str:181: key \"zz9\" is not looked up: kavlor looks up zz0, zz6, zz1, "
                  b"zz3-zz5",
                  b"fr.str:181:9: \\xFF is not valid UTF-8; kavlor shows it as it stands",
                  b"fr.str:182: key \"zz9\" is not looked up: kavlor looks up zz0, zz6, zz1, "
                  b"zz3-zz5",
                  b"fr.str:182:7: \\xFF is not valid UTF-8; kavlor shows it as it stands"]),
    # A NUL ends what kavlor reads of a line: a key's line is then no entry.
    Row("a NUL byte in a key", {"fr.str": with_line(b":zz0:zz0 title", b":zz0\0junk:x")},
        args=["fr.str"], status=1, lines=summary(b"fr.str", b"zz0"),
        findings=[b"fr.str:1:5: a NUL byte before the second colon, so the line is not an entry: "
                  b"kavlor reads a line only up to its first NUL"]),
    Row("a NUL byte in a text", {"fr.str": with_line(b":zz1:zz1 question", b":zz1:Encore\0 ?")},
        args=["fr.str"], lines=summary(b"fr.str"),
        findings=[b"fr.str:3:12: a NUL byte ends the text of zz1 here; kavlor shows nothing after "
                  b"it"]),
    # Widths as a terminal shows them.
    Row("widths as a terminal shows them",
        {"fr.str": EVERY_KEY + b":op:" + b"e\xcc\x81" * 70 + b"\n:op:" + b"\xe2\x80\x8b" * 80
         + b"\n:op:" + b"\xe6\xbc\xa2" * 60 + b"\n"}, args=["fr.str"],
        lines=summary(b"fr.str", breaks=183) + [b"fr.str: help topics (only -h shows them): op"],
        findings=[b"fr.str:183: the text of op is 120 columns wide, more than 76"]),
    Row("an empty key", {"fr.str": EVERY_KEY + b"::text\n"}, args=["fr.str"],
        findings=[b"fr.str:" + NEXT + b": empty key: the line begins with two colons, and "
                  b"neither kavlor nor -h reaches it"]),
    Row("a help topic that begins with a rating prefix",
        {"fr.str": EVERY_KEY + b":drive:what drive is\n"}, args=["fr.str"],
        findings=[b"fr.str:" + NEXT + b": help topic \"drive\" begins with dr like kavlor's own "
                  b"keys, so -hdr shows it only among them"]),
    # A key of megabytes is shown by its start and its length.
    Row("a key of 20 MB", {"fr.str": EVERY_KEY + b":" + b"k" * 20000000 + b" :t\n"},
        args=["fr.str"],
        findings=[b"fr.str:" + NEXT + b": key \"" + b"k" * 48 + b"\"... (20000001 bytes) ends "
                  b"with a space; kavlor takes it as part of the key"]),
    # Line ends.
    Row("lines of a CR LF file, as an editor counts them",
        {"fr.str": b":zz0:a\r\n:zz1:b\r\n:dr16:x\r\n"}, args=["fr.str"], status=1,
        lines=[b"fr.str: 6 of 298 line breaks; room for 146 more lines ending in CR LF",
               b"fr.str: holds 3 CR bytes; each CR LF pair counts as two line breaks",
               b"fr.str: to use LF alone: sed -i 's/\\r$//' fr.str"],
        findings=[b"fr.str:3: key \"dr16\" is not looked up; did you mean dr1, dr6, dr10 or 5 "
                  b"more?"]),
    # The summary alone says why a CR LF file does not load, and how to mend it.
    Row("the summary of a CR LF file that does not load",
        {"fr.str": EVERY_KEY.replace(b"\n", b"\r\n")}, args=["--summary", "fr.str"], status=1,
        stdout_is=b"fr.str: does not load (error code -8): holds 360 line breaks, more than 298\n"
                  b"fr.str: 360 line breaks, 62 over the limit of 298\n"
                  b"fr.str: holds 180 CR bytes; each CR LF pair counts as two line breaks\n"
                  b"fr.str: to use LF alone: sed -i 's/\\r$//' fr.str\n"),
    # Room is counted in lines that end as most of the file's lines end.
    Row("one CR LF line among lines of LF",
        {"fr.str": with_line(b":zz0:zz0 title", b":zz0:zz0 title\r")}, args=["fr.str"],
        lines=[b"fr.str: 181 of 298 line breaks; room for 117 more lines",
               b"fr.str: holds 1 CR byte; each CR LF pair counts as two line breaks",
               b"fr.str: to use LF alone: sed -i 's/\\r$//' fr.str"],
        findings=[]),
    # Both fixes, the line ends first.
    Row("a CR LF file in Latin-1", {"fr.str": b":zz0:\xe9t\xe9\r\n:zz1:y\r\n"},
        args=["fr.str"], status=1,
        stdout_is=b"fr.str: loads, 2 entries under 2 keys\n"
                  b"fr.str: 4 of 298 line breaks; room for 147 more lines ending in CR LF\n"
                  b"fr.str: holds 2 CR bytes; each CR LF pair counts as two line breaks\n"
                  b"fr.str: to use LF alone: sed -i 's/\\r$//' fr.str\n"
                  b"fr.str: missing keys (178 of 180): zz6, zz3-zz5, spf, hp, dr0-dr15,\n"
                  b"fr.str:   al0-al15, dv0-dv15, st0-st15, ld0-ld15, re0-re15, tl0-tl15,\n"
                  b"fr.str:   cd1-cd20, cd51-cd70, id1-id20\n"
                  b"fr.str: is not UTF-8: 1 line holds bytes that are not valid UTF-8, and none "
                  b"holds UTF-8 beyond ASCII\n"
                  b"fr.str: to convert it from Latin-1: iconv -f ISO-8859-1 -t UTF-8 fr.str "
                  b">fr.str.utf8 && mv fr.str.utf8 fr.str\n"
                  b"fr.str:1:6: \\xE9 and 1 more byte of the line are not valid UTF-8; kavlor "
                  b"shows them as they stand\n"),
    Row("CRs alone get no sed command", {"fr.str": b":zz0:a\r:zz1:b\r"}, args=["fr.str"],
        status=1, lines=[b"fr.str: holds 2 CR bytes; each CR LF pair counts as two line breaks"],
        absent=[b"sed"]),
    Row("too many CR LF lines, with LF alone too", {"fr.str": b":zz0:x\r\n" * 400},
        args=["fr.str"], status=1,
        stdout_is=b"fr.str: does not load (error code -8): holds 800 line breaks, more than 298\n"
                  b"fr.str: 800 line breaks, 502 over the limit of 298\n"
                  b"fr.str: holds 400 CR bytes; each CR LF pair counts as two line breaks\n"
                  b"fr.str: with LF alone it would still hold 400 line breaks, more than 298\n"),
    Row("too many CR LF lines, not with LF alone", {"fr.str": b":zz0:x\r\n" * 200},
        args=["fr.str"], status=1,
        lines=[b"fr.str: to use LF alone: sed -i 's/\\r$//' fr.str"]),
    # The spf texts make one score line together.
    Row("a score line of two texts too wide",
        {"fr.str": with_line(b":spf:spf %s", b":spf:" + b"a" * 40 + b"\n:spf:%s" + b"b" * 36)},
        args=["fr.str"], lines=summary(b"fr.str", breaks=181)[:1],
        findings=[b"fr.str:7: spf on lines 7 and 8, one score line: the score line is 79 columns "
                  b"wide, more than 76"]),
    Row("a lone % in the score line", {"fr.str": with_line(b":spf:spf %s", b":spf:%s 100%")},
        args=["fr.str"],
        findings=[b"fr.str:7: spf \"%s 100%\": one % begins neither %s nor %% and is printed as "
                  b"it stands; write %% for a %"]),
    Row("%S in the score line", {"fr.str": with_line(b":spf:spf %s", b":spf:Score %S")},
        args=["fr.str"],
        findings=[b"fr.str:7: spf \"Score %S\": no %s, so the score is not shown; one % begins "
                  b"neither %s nor %% and is printed as it stands; did you mean %s?"]),
    Row("a precision of 0 shows no score", {"fr.str": with_line(b":spf:spf %s", b":spf:%.0s")},
        args=["fr.str"],
        findings=[b"fr.str:7: spf \"%.0s\": every %s has a precision of 0, so the score is not "
                  b"shown"]),
    # File names reach the terminal escaped: UTF-8 as written, controls and bytes that are no
    # UTF-8 as \xNN.
    Row("a file name with a C1 control", {b"a\xc2\x9b2J\x9b\xc3\xa9.str": b":zz0:x\r\n"},
        args=[b"a\xc2\x9b2J\x9b\xc3\xa9.str"], status=1,
        lines=[b"a\\xC2\\x9B2J\\x9B\xc3\xa9.str: loads, 1 entry under 1 key",
               b"a\\xC2\\x9B2J\\x9B\xc3\xa9.str: to use LF alone: sed -i 's/\\r$//' "
               b"$'a\\xC2\\x9B'$'2J\\x9B\xc3\xa9.str'"]),
    # A translation against the file it translates: every finding in one list.
    Row("a translation against its reference",
        {"en.str": b":zz0:Title\n:zz1:Again?\n:hp:Help, line one\n:hp:Help, line two\n"
                   b":hp:Help, line three\n:ex:Examples\n:dr5:Keen\n:op:The options\n",
         "fr.str": b":zz0:Titre\n:zz1:Again?\n:dr16:x\n:hp:Aide, ligne un\n:hp:Aide, ligne deux\n"
                   b":dr5:Vif\n:dr5:et prompt\n:op:Les options\n:fr:Sur cette traduction\n"},
        args=["--reference=en.str", "fr.str"], status=1,
        stdout_is=b"fr.str: loads, 9 entries under 7 keys\n"
                  b"fr.str: 9 of 298 line breaks; room for 289 more lines\n"
                  b"fr.str: missing keys (176 of 180): zz6, zz3-zz5, spf, dr0-dr4, dr6-dr15,\n"
                  b"fr.str:   al0-al15, dv0-dv15, st0-st15, ld0-ld15, re0-re15, tl0-tl15,\n"
                  b"fr.str:   cd1-cd20, cd51-cd70, id1-id20\n"
                  b"fr.str: help topics (only -h shows them): op, fr\n"
                  b"fr.str: 4 of 6 keys translated, 1 still as in en.str, 1 missing\n"
                  b"fr.str: lacks 1 key of en.str: ex\n"
                  b"fr.str: has 2 keys that en.str lacks: dr16, fr\n"
                  b"fr.str:2: the text of zz1 is still as on line 2 of en.str\n"
                  b"fr.str:3: key \"dr16\" is not looked up; did you mean dr1, dr6, dr10 or 5 "
                  b"more?\n"
                  b"fr.str:6: dr5 has 2 entries here and 1 in en.str; each is a line of the "
                  b"profile\n"),
    Row("a translation's summary alone",
        {"en.str": EVERY_KEY, "fr.str": with_line(b":dr3:dr3", b":dr3:bas")},
        args=["--summary", "--reference", "en.str", "fr.str"],
        stdout_is=b"fr.str: loads, 180 entries under 180 keys\n"
                  b"fr.str: 180 of 298 line breaks; room for 118 more lines\n"
                  b"fr.str: missing keys: none\n"
                  b"fr.str: 1 of 180 keys translated, 179 still as in en.str, 0 missing\n"),
    Row("--reference REF, the default file", {"en.str": EVERY_KEY, "kavlor.str": EVERY_KEY},
        args=["--reference", "en.str"],
        lines=[b"kavlor.str: 0 of 180 keys translated, 180 still as in en.str, 0 missing"]),
    # The shipped files: nothing to find; the German file has every key translated and help
    # pages that wrap as German needs.
    Row("the shipped English file", {"kavlor.str": shipped("kavlor.str")}, findings=[]),
    Row("the shipped German file", {"de.str": shipped("kavlor.de.str")}, args=["de.str"],
        findings=[]),
    Row("the shipped translations against the English file",
        {"en.str": shipped("kavlor.str"), "de.str": shipped("kavlor.de.str")},
        args=["--reference=en.str", "de.str"], lines=[b"de.str: missing keys: none"],
        patterns=[rb"de\.str: (\d+) of \1 keys translated, 0 still as in en\.str, 0 missing"],
        findings=[]),
    Row("a reference that does not load", {"fr.str": EVERY_KEY},
        args=["--reference=en.str", "fr.str"], status=2, stdout_is=b"",
        stderr=b"kavlor-check: en.str: does not load as the reference (error code -1): No such "
               b"file or directory\n"),
    Row("--reference without a file", {}, args=["--reference"], status=2, stdout_is=b"",
        stderr=b"kavlor-check: option --reference needs a file\n" + USAGE),
    # --reference fr.str meant as "check fr.str": the report says which file is which.
    Row("a reference and no file, with no kavlor.str", {"fr.str": EVERY_KEY},
        args=["--reference", "fr.str"], status=1,
        stdout_is=b"kavlor.str: does not load (error code -1): No such file or directory\n"
                  b"kavlor.str: the file checked, as none was given; fr.str is the reference\n"),
    Row("an empty file name", {"kavlor.str": EVERY_KEY}, args=[""], status=2, stdout_is=b"",
        stderr=b"kavlor-check: the file name is empty\n" + USAGE),
    # A file of /sys gives fewer bytes than its size says.
    Row("a file that holds fewer bytes than its size", {"kavlor.str": link_to(SYSFS_FILE)},
        needs_path=SYSFS_FILE, status=1,
        patterns=[rb"kavlor\.str: does not load \(error code -6\): held \d+ bytes, fewer than "
                  rb"its size of 4096 said"]),
    # A device is refused before it is read, however many entries it holds.
    Row("a loop device that holds entries", {"kavlor.str": loop_device_link(EVERY_KEY)},
        needs_loop_device=True, status=1,
        stdout_is=b"kavlor.str: does not load (error code -2): is a block device, not a "
                  b"regular file\n"),
    Row("a reference on a loop device", {"en.str": loop_device_link(EVERY_KEY),
                                         "kavlor.str": EVERY_KEY},
        args=["--reference=en.str"], needs_loop_device=True, status=2, stdout_is=b"",
        stderr=b"kavlor-check: en.str: does not load as the reference (error code -2): is a "
               b"block device, not a regular file\n"),
    # Memory: each file checked in twice its size and a fixed amount, whatever it holds; one
    # too large for the memory given is refused as any file that cannot be read is.
    Row("megabytes of bytes that are not UTF-8, in little memory",
        {"fr.str": EVERY_KEY + b":op:" + b"\xe4" * BIG + b"\n"}, args=["fr.str"],
        memory_limit=in_memory_for(BIG),
        lines=[b"fr.str: help topics (only -h shows them): op",
               b"fr.str: is not UTF-8: 1 line holds bytes that are not valid UTF-8, and none "
               b"holds UTF-8 beyond ASCII",
               b"fr.str:181:5: \\xE4 and %d more bytes of the line are not valid UTF-8; kavlor "
               b"shows them as they stand" % (BIG - 1)]),
    Row("a key of megabytes, in little memory", {"fr.str": LONG_KEY}, args=["fr.str"],
        memory_limit=in_memory_for(BIG),
        findings=[b"fr.str:181: key \"" + b"k" * 48 + b"\"... (%d bytes) ends with a space; "
                  b"kavlor takes it as part of the key" % (BIG + 1)]),
    Row("a comment and a text of megabytes, in little memory", {"fr.str": LONG_LINES},
        args=["fr.str"], memory_limit=in_memory_for(BIG),
        findings=[b"fr.str:182: the text of op is %d columns wide, more than 76" % (BIG // 2)]),
    Row("298 short entries that each draw findings, in little memory",
        {"fr.str": SHORT_ENTRIES}, args=["fr.str"], status=1,
        memory_limit=in_memory_for(len(SHORT_ENTRIES)),
        lines=[b"fr.str: is not UTF-8: 298 lines hold bytes that are not valid UTF-8, and "
               b"none holds UTF-8 beyond ASCII",
               b"fr.str:298: key \"dr313\" is not looked up; did you mean dr13?",
               b"fr.str:298:9: a NUL byte ends the text of dr313 here; kavlor shows nothing "
               b"after it"]),
    Row("a translation and its reference of megabytes, in little memory",
        {"en.str": LONG_KEY, "fr.str": LONG_KEY}, args=["--reference=en.str", "fr.str"],
        memory_limit=in_memory_for(BIG, BIG),
        lines=[b"fr.str: 0 of 181 keys translated, 181 still as in en.str, 0 missing"]),
    Row("a file larger than the memory given", {"fr.str": LONG_KEY}, args=["fr.str"], status=1,
        memory_limit=BIG * 3 // 4,
        stdout_is=b"fr.str: does not load (error code -5): is too large for memory\n"),
    Row("a reference larger than the memory given", {"en.str": LONG_KEY, "fr.str": EVERY_KEY},
        args=["--reference=en.str", "fr.str"], status=2, memory_limit=BIG * 3 // 4,
        stdout_is=b"",
        stderr=b"kavlor-check: en.str: does not load as the reference (error code -5): is too "
               b"large for memory\n"),
    # The report must arrive whole, or the status says it did not.
    Row("a report that loses a write", {"fr.str": LONG_REPORT}, args=["fr.str"],
        failing_write=("stdout", 1), status=1, stderr=CANNOT_WRITE),
    Row("a report that loses no write", {"fr.str": LONG_REPORT}, args=["fr.str"],
        failing_write=("stdout", 99), lines=[b"fr.str: missing keys: none"]),
    Row("stdout closed and no descriptor to fill it", {"kavlor.str": EVERY_KEY}, stdin=CLOSED,
        stdout=CLOSED, open_files=1, status=1, stderr=NO_DESCRIPTOR),
]


def run_row(row, checker, fake_time_lib, args=None):
    def setup(scratch):
        for name, data in row.files.items():
            path = (os.path.join(os.fsencode(scratch), name) if isinstance(name, bytes)
                    else os.path.join(scratch, name))
            if callable(data):
                data(path)
            else:
                with open(path, "wb") as f:
                    f.write(data)
    if row.open_files == 1 and harness.under_emulator():
        raise harness.HostOnly(harness.ONE_DESCRIPTOR)
    if row.memory_limit and harness.under_emulator():
        raise harness.HostOnly(harness.MEMORY_LIMIT)
    return harness.run(checker, fake_time_lib, row.args if args is None else args, setup=setup,
                       stdin=row.stdin, stdout=row.stdout, open_files=row.open_files,
                       address_space=row.memory_limit, failing_write=row.failing_write,
                       label=row.name)


def check_row(row, result, summary_result):
    problems = []
    if result.hung:
        problems.append(result.stopped)
    elif result.status != row.status:
        problems.append(f"exit status {result.status}, expected {row.status}")
    lines = result.stdout.split(b"\n")
    for line in row.lines:
        if line not in lines:
            problems.append(f"no line {line!r} in stdout:\n{result.stdout.decode(errors='replace')}")
    for pattern in row.patterns:
        if not any(re.fullmatch(pattern, line) for line in lines):
            problems.append(f"no line matches {pattern!r} in stdout:\n"
                            f"{result.stdout.decode(errors='replace')}")
    for text in row.absent:
        if text in result.stdout:
            problems.append(f"stdout holds {text!r}")
    if row.findings is not None:
        # The summary alone ends with the same status, and the report is it and the findings.
        if summary_result.status != row.status:
            problems.append(f"--summary: exit status {summary_result.status}")
        whole = summary_result.stdout + b"".join(f + b"\n" for f in row.findings)
        if result.stdout != whole:
            problems += harness.show_bytes_diff("stdout", whole, result.stdout)
    if row.stdout_is is not None and result.stdout != row.stdout_is:
        problems += harness.show_bytes_diff("stdout", row.stdout_is, result.stdout)
    if result.stderr != row.stderr:
        problems += harness.show_bytes_diff("stderr", row.stderr, result.stderr)
    return problems


def main():
    parser = argparse.ArgumentParser(description="The checker's table of string files.")
    harness.add_binary_options(parser)
    parser.add_argument("--kavlor-check", required=True, help="the checker to test")
    harness.add_row_filter(parser)
    options = parser.parse_args()
    _, fake_time_lib = harness.binaries(options)
    checker = os.path.abspath(options.kavlor_check)
    skipped = set()
    if harness.loop_device(EVERY_KEY) is None:
        for row in ROWS:
            if row.needs_loop_device:
                skipped.add(row.name)
                print(f"SKIP {row.name}: {harness.NO_LOOP_DEVICE}")
    for row in ROWS:
        if row.needs_path and not os.access(row.needs_path, os.R_OK):
            skipped.add(row.name)
            print(f"SKIP {row.name}: no {row.needs_path} here")
    if harness.sanitized(checker):
        for row in ROWS:
            if row.open_files == 1:
                skipped.add(row.name)
                print(f"SKIP {row.name}: {harness.SANITIZER_NEEDS_DESCRIPTORS}")
            if row.memory_limit:
                skipped.add(row.name)
                print(f"SKIP {row.name}: {SANITIZER_RESERVES_MEMORY}")
    wanted = harness.holding(options.rows)

    def run_and_check(row):
        summary_result = (run_row(row, checker, fake_time_lib, ["--summary", *row.args])
                          if row.findings is not None else None)
        return check_row(row, run_row(row, checker, fake_time_lib), summary_result)

    return harness.run_table(
        "check table", ROWS, run_and_check, lambda row: row.name not in skipped and wanted(row),
        harness.unmatched(options.rows, ROWS))


if __name__ == "__main__":
    sys.exit(main())
