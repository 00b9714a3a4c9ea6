#!/usr/bin/env python3
"""Runs the kavlor binary against the reference model over generated cases.

    python3 differential_test.py --kavlor build/kavlor \
        --fake-time-lib build/tests/libfake_time.so \
        [--installed-string-file /usr/local/share/kavlor/kavlor.str] \
        [--cases 400] [--seed 1]

Every case is made from its own random generator, seeded from --seed and the
case number, so `--seed S --only N` repeats case N of a run alone. Each case
runs in a fresh temporary folder holding the generated kavlor.str (or none)
and a folder "adir"; the second that seeds the dice is fixed through the
fake time() library. Standard output, every output file, the exit status and
standard error must match the model byte for byte; the model names the
working directory, the program's prefix and the installed string file as the
harness shows them.
"""

import argparse
import concurrent.futures
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import reference_model as model  # noqa: E402

EXISTING_DIRS = [b"adir"]
SEEDS = [0, 1, 7, 1000, 86400, 1234567890, 1700000000, 2147483647,
         4294967295]

# ------------------------------------------------------------ string files

RATING_KEYS = ([b"%s%d" % (p, v) for p in (b"dr", b"al", b"dv", b"st", b"ld",
                                            b"re", b"tl") for v in range(16)]
               + [b"cd%d" % v for v in list(range(1, 21)) + list(range(51, 71))]
               + [b"id%d" % v for v in range(1, 21)])
FIXED_KEYS = [b"zz0", b"zz1", b"zz3", b"zz4", b"zz5", b"zz6", b"spf", b"hp"]
ODD_KEYS = [b"zz2", b"hpx", b"hp more", b"hpmore", b"h", b"x", b"e", b"el",
            b"eli", b"dr", b"hq", b"hH", b"Hp", b"HP", b"hP", b"DR7", b"Zz0",
            b"ZZ1", b"SPF", b" dr7", b"dr7 ", b"zz0 ", b" zz3", b"sp f",
            b"", b"\xe9x", b"\xe9", b"zz", b"z", b"dv-1", b"id-1", b"cd0",
            b"dr07", b"spf ", b"hd", b"hdr"]
WORDS = [b"calm", b"bold", b"quick", b"Sly", b"weary", b"a:b:c", b"x:",
         b"  spaced  ", b"100%", b"%s", b"50% off", b"\xe9t\xe9", b"\xff\xfe",
         b"tab\there", b"ends with :", b"!", b"-", b"0", b"Error: String",
         b"\x01\x7f", b"%d", b"%%"]
SPF_TEXTS = [b"Score: %s", b"%s", b"Score %s of 5", b"%% %s %%", b"[%-5s]",
             b"[%.1s]", b"[%5.2s]", b"[%.s]", b"[%5.s]", b"[%-7.1s]",
             b"%d points %s", b"no score here", b"trailing %", b"%s and %s",
             b"%s%s%s", b"", b"100%%", b"%", b"%-s|%4s|%-4s", b"%q%s%",
             b"%2147483648s|%s", b"%.2147483648s%s", b"%9s|%10.3s",
             b"%-%s", b"%.-1s%s", b"%ls %hs %s", b"% s%s", b"%.0s!",
             b"%99999999999s%s", b"%s\xe9%s", b"mid%%dle%s"]
JUNK_LINES = [b"# comment", b"", b" :dr7:space before the colon", b":",
              b":nocolon", b":dr7", b"x:zz0:not at the start", b"plain words",
              b":ab\0c:x", b"\0:zz0:after a NUL", b"::empty key text",
              b"  ", b"\t:zz0:tab", b";zz0;semicolons"]
BOM = b"\xef\xbb\xbf"


def gen_text(rng, key):
    if key == b"spf" or (key.lower() == b"spf" and rng.random() < 0.5):
        return rng.choice(SPF_TEXTS)
    r = rng.random()
    if r < 0.08:
        return b""
    words = [rng.choice(WORDS) for _ in range(rng.randint(1, 4))]
    text = key + b" " + b" ".join(words)
    if rng.random() < 0.05:
        # a NUL ends the text where it stands
        cut = rng.randint(0, len(text))
        text = text[:cut] + b"\0" + text[cut:]
    return text


def gen_lines(rng):
    """Entry and other lines, in file order, without their line ends."""
    coverage = rng.choice([0.2, 0.5, 0.8, 0.95, 1.0])
    lines = []
    for key in RATING_KEYS:
        if rng.random() < coverage:
            lines.append(b":" + key + b":" + gen_text(rng, key))
    for key in FIXED_KEYS:
        if rng.random() < 0.85:
            for _ in range(rng.choice([1, 1, 1, 1, 2, 3])):
                lines.append(b":" + key + b":" + gen_text(rng, key))
    for _ in range(rng.randint(0, 8)):
        key = rng.choice(ODD_KEYS)
        lines.append(b":" + key + b":" + gen_text(rng, key))
    for _ in range(rng.randint(0, 6)):
        lines.append(rng.choice(JUNK_LINES))
    # duplicates of some keys, far from the first
    for _ in range(rng.randint(0, 6)):
        if lines:
            lines.append(rng.choice(lines))
    rng.shuffle(lines)
    return lines


def line_end(rng, style):
    if style == "mixed":
        return rng.choice([b"\n", b"\r", b"\r\n", b"\n\r"])
    return {"lf": b"\n", "cr": b"\r", "crlf": b"\r\n"}[style]


def breaks_in(data):
    return data.count(b"\n") + data.count(b"\r")


def assemble(rng, lines, style, tail, bom):
    data = b"".join(line + line_end(rng, style) for line in lines)
    if bom:
        data = BOM + data
    return data + tail


def gen_string_file(rng):
    kind = rng.choices(["normal", "empty", "nobreak", "missing", "exact298",
                        "over299", "no entries"],
                       weights=[84, 2, 2, 2, 4, 4, 2])[0]
    if kind == "missing":
        return None, kind
    if kind == "empty":
        return b"", kind
    if kind == "nobreak":
        return rng.choice([b":zz0:Title without a line break", b"words",
                           b":zz0:x\0\0"]), kind
    if kind == "no entries":
        return b"# nothing here\n\n  \n:\n", kind
    style = rng.choice(["lf", "lf", "cr", "crlf", "mixed"])
    lines = gen_lines(rng)
    tail = b""
    if rng.random() < 0.3:
        tail = rng.choice([b":zz0:unterminated last line", b":spf:%s",
                           b"# last", b":zz3"])
    bom = rng.random() < 0.1
    limit = {"normal": 298, "exact298": 298, "over299": 299}[kind]
    data = assemble(rng, lines, style, tail, bom)
    while breaks_in(data) > limit and lines:
        del lines[rng.randrange(len(lines))]
        data = assemble(rng, lines, style, tail, bom)
    if kind in ("exact298", "over299"):
        # empty lines make up the rest of the line breaks
        missing = limit - breaks_in(data)
        pad = b"\n" * missing
        data = data[:len(data) - len(tail)] + pad + tail
    return data, kind


# ----------------------------------------------------------- command lines

HELP_ARGS = [b"-h", b"-hp", b"-hhpmore", b"-hx", b"-help", b"-hdr", b"-hh",
             b"-hzz", b"-hz", b"-hHp", b"-h\xe9x", b"-he", b"-hd"]
COUNT_ARGS = [b"-n0", b"-n-2", b"-n1", b"-n2", b"-n3", b"-n4", b"-n3x",
              b"-nx", b"-n", b"-n 2", b"-n+2", b"-n-99999999999",
              b"-n-4294967295", b"-n\t1"]
HUGE_COUNT_ARGS = [b"-n99999999999", b"-n4294967298", b"-n2147483648"]
GOOD_PATHS = [b"out.txt", b"o2.txt", b"adir/in.txt", b"./o3.txt"]
BAD_PATHS = [b"", b"nodir/x.txt", b"adir", b"adir/", b".", b"kavlor.str",
             b"./kavlor.str", b"adir/../kavlor.str", b"kavlor.str/",
             b"out.txt/x", b"nodir/\x1b[2J\xc2\x9b\x9b2\xc3\xa9\t.txt",
             b"no\\dir/x.txt"]
QUIET_ARGS = [b"-s", b"-sfoo"]
UPP_ARGS = [b"-u", b"-u7A", b"-uABCDEF", b"-uABCDEFGH", b"-u778596",
            b"-uzzzzzz", b"-uCCCCCC", b"-u222222", b"-u\xe9\xff12ab",
            b"-uabc", b"-u2C79B3", b"-u 7", b"-u77", b"-uXY", b"-u000000",
            b"-u:;<=>?", b"-u778\x80\xc8"]
ALT_ARGS = [b"-w", b"-wide"]
IGNORED_ARGS = [b"-H", b"--help", b"-", b"words", b"-x", b"-N3", b"-O",
                b"", b"h", b"n3", b"-S", b"-W", b"-U77"]


def gen_argv(rng):
    args = []
    used_paths = []
    for _ in range(rng.choice([0, 1, 1, 2, 2, 3, 3, 4, 5, 6])):
        kind = rng.choices(["help", "count", "huge", "out", "bad out",
                            "split out", "twice out", "quiet", "upp", "alt",
                            "ignored"],
                           weights=[10, 14, 3, 12, 8, 3, 3, 9, 12, 8, 8])[0]
        if kind == "help":
            args.append(rng.choice(HELP_ARGS))
        elif kind == "count":
            args.append(rng.choice(COUNT_ARGS))
        elif kind == "huge":
            # a count that would never end is always replaced by a later one
            args += [rng.choice(HUGE_COUNT_ARGS), rng.choice(COUNT_ARGS)]
        elif kind in ("out", "twice out"):
            fresh = [p for p in GOOD_PATHS if p not in used_paths]
            if not fresh:
                continue
            path = rng.choice(fresh)
            used_paths.append(path)
            args.append(b"-o" + path)
            if kind == "twice out":
                args.append(b"-o" + path)
        elif kind == "bad out":
            args.append(b"-o" + rng.choice(BAD_PATHS))
        elif kind == "split out":
            args += [b"-o", rng.choice(GOOD_PATHS[:2])]
        elif kind == "quiet":
            args.append(rng.choice(QUIET_ARGS))
        elif kind == "upp":
            args.append(rng.choice(UPP_ARGS))
        elif kind == "alt":
            args.append(rng.choice(ALT_ARGS))
        else:
            args.append(rng.choice(IGNORED_ARGS))
    if model.final_count(args) > 6:
        args.append(b"-n2")
    if rng.random() < 0.04:
        # last, so that no later file takes its place as the output file
        args.append(b"-o" + model.FULL_DEVICE)
    return args


# ---------------------------------------------------------------- keyboard

ANSWER_LINES = [b"y", b"n", b"yes", b"Y", b"y ", b"y\r", b"ab", b"", b"ny",
                b"\xffy", b"y\xff", b" y", b"xy", b"y\0", b"\0y"]
STDIN_FIXED = [b"", b"y\n", b"y\ny\n", b"ny\n", b"yes\n", b"Y\n", b"y \n",
               b"y\r\n", b"ab\n", b"\n", b"y", b"ab\ny\n", b"a\nyy\ny\n",
               b"yy", b"y\ny\ny\nn\ny\n"]


def gen_stdin(rng):
    if rng.random() < 0.5:
        return rng.choice(STDIN_FIXED)
    lines = [rng.choice(ANSWER_LINES) for _ in range(rng.randint(1, 6))]
    data = b"\n".join(lines)
    if rng.random() < 0.7:
        data += b"\n"
    return data


def gen_case(master_seed, index):
    rng = random.Random("%s:%d" % (master_seed, index))
    strings, kind = gen_string_file(rng)
    return {
        "index": index,
        "master_seed": master_seed,
        "kind": kind,
        "strings": strings,
        "argv": gen_argv(rng),
        "stdin": gen_stdin(rng),
        "time": rng.choice(SEEDS),
        # standard output that refuses every write
        "stdout_full": rng.random() < 0.05,
    }


# ----------------------------------------------------------------- running


def run_binary(case, kavlor, fake_time_lib):
    setup = {os.fsdecode(d): harness.FOLDER for d in EXISTING_DIRS}
    if case["strings"] is not None:
        setup[harness.STRING_FILE] = case["strings"]
    run = harness.run(os.fsencode(kavlor), fake_time_lib, case["argv"], setup=setup,
                      stdin=case["stdin"],
                      stdout=harness.FULL if case["stdout_full"] else harness.PIPE,
                      seconds=case["time"], label="case %d" % case["index"])
    files = {os.fsencode(os.path.normpath(path)): data for path, data in run.files.items()
             if data is not harness.FOLDER and path != harness.STRING_FILE}
    err = run.stderr
    if case["strings"] is not None and run.file(harness.STRING_FILE) != case["strings"]:
        err += b"[kavlor.str changed]"
    return run.stdout, files, run.stopped or run.status, err


def run_reference(case, kavlor):
    facts = {}
    out, files, status, err = model.run_model(
        case["strings"], [b"kavlor"] + case["argv"], case["stdin"],
        case["time"], EXISTING_DIRS, stdout_full=case["stdout_full"],
        cwd=harness.SCRATCH, installed=harness.installed_string_file(),
        program=kavlor,
        shipped_from_program=harness.shipped_folder_from_program(),
        shipped_exists=lambda path: os.path.isfile(path), facts=facts)
    if case["stdout_full"]:
        out = b""   # what reached the full device is lost
    return out, files, status, harness.unnamed(err), facts


# --------------------------------------------------------------- reporting


def describe_bytes(label, got, want):
    return "".join("  %s\n" % line for line in harness.show_bytes_diff(
        label, want, got, names=("model", "binary")))


MISSING_KEYS_LINE = re.compile(
    rb"^kavlor: kavlor\.str has no entry for (.*?)( and (\d+) more)?; "
    rb"kavlor-check kavlor\.str says more\n", re.MULTILINE)


def early_end_problems(g_err, missing):
    """A run whose destinations all refused writes may end before it rolled all it was asked
    to: its line of missing keys then names a first part of the model's, or is absent.
    Returns the problems, and stderr without that line for the rest of the comparison."""
    match = MISSING_KEYS_LINE.search(g_err)
    if not match:
        return [], g_err
    named = match.group(1).split(b", ")
    missing = [model.printable(key) for key in missing]
    total = len(named) + int(match.group(3) or 0)
    problems = []
    if named != missing[:len(named)] or total > len(missing):
        problems.append("  missing keys: binary names %r of %d, the model %d in all: %r\n"
                        % (named, total, len(missing), missing[:8]))
    return problems, g_err[:match.start()] + g_err[match.end():]


def compare(case, got, want):
    problems = []
    g_out, g_files, g_status, g_err = got
    w_out, w_files, w_status, w_err, facts = want
    if facts["all_refused"]:
        problems, g_err = early_end_problems(g_err, facts["missing"])
        w_err = MISSING_KEYS_LINE.sub(b"", w_err)
    if g_out != w_out:
        problems.append(describe_bytes("stdout", g_out, w_out))
    for path in sorted(set(g_files) | set(w_files)):
        if path not in g_files:
            problems.append("  output file %r: model writes it, binary "
                            "leaves none\n" % path)
        elif path not in w_files:
            problems.append("  output file %r: binary writes it, model "
                            "has none\n" % path)
        elif g_files[path] != w_files[path]:
            problems.append(describe_bytes("file %r" % path, g_files[path],
                                           w_files[path]))
    if g_status != w_status:
        problems.append("  exit status: binary %r, model %r\n"
                        % (g_status, w_status))
    if g_err != w_err:
        problems.append(describe_bytes("stderr", g_err, w_err))
    return problems


def describe_case(case):
    strings = case["strings"]
    shown = "missing" if strings is None else repr(strings)
    if strings is not None and len(shown) > 3000:
        shown = repr(strings[:1500]) + " ... (%d bytes; --dump DIR writes " \
                "it whole)" % len(strings)
    return ("case %d (repeat: --seed %s --only %d), %s string file\n"
            "  time (seed of the dice): %d%s\n"
            "  argv: %r\n"
            "  stdin: %r\n"
            "  kavlor.str: %s\n" % (case["index"], case["master_seed"],
                                    case["index"], case["kind"], case["time"],
                                    ", stdout is /dev/full"
                                    if case["stdout_full"] else "",
                                    case["argv"], case["stdin"], shown))


def dump_case(case, folder):
    target = os.path.join(folder, "case-%d" % case["index"])
    os.makedirs(target, exist_ok=True)
    if case["strings"] is not None:
        with open(os.path.join(target, "kavlor.str"), "wb") as f:
            f.write(case["strings"])
    with open(os.path.join(target, "stdin"), "wb") as f:
        f.write(case["stdin"])
    with open(os.path.join(target, "argv"), "w") as f:
        f.write(repr(case["argv"]) + "\n")
        f.write("KAVLOR_FAKE_TIME=%d\n" % case["time"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    harness.add_binary_options(parser)
    parser.add_argument("--cases", type=int, default=400)
    parser.add_argument("--seed", default="1")
    parser.add_argument("--only", type=int, action="append",
                        help="run only this case number (may repeat)")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--dump", help="write failing cases into this folder")
    opts = parser.parse_args()

    kavlor, fake_time_lib = harness.binaries(opts)
    for path in (kavlor, fake_time_lib):
        if not os.path.isfile(path):
            print("differential: no such file: %s" % path)
            return 2

    indexes = opts.only if opts.only else range(opts.cases)
    if not indexes:
        print("differential: no case selected")
        return 1
    cases = [gen_case(opts.seed, i) for i in indexes]
    # The model uses the process's own rand(): run it here, one case at a
    # time, and only the binaries in parallel.
    expected = [run_reference(case, kavlor) for case in cases]
    with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        actual = list(pool.map(lambda c: run_binary(c, kavlor, fake_time_lib),
                               cases))

    passed = failed = 0
    for case, got, want in zip(cases, actual, expected):
        problems = compare(case, got, want)
        if problems:
            failed += 1
            sys.stdout.write("MISMATCH " + describe_case(case)
                             + "".join(problems) + "\n")
            if opts.dump:
                dump_case(case, opts.dump)
        else:
            passed += 1
    print("differential: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
