#!/usr/bin/env python3
"""Reference model of kavlor, written independently of the C++ program.

run_model() takes everything a run is given (the string file, the command
line, the keyboard input, the second that seeds the dice, the folders that
exist in the working directory, the working directory's path, the program's
own path, where the build installs the shipped string files and which files
exist there) and returns what the run gives back:
the bytes on standard output, the bytes of every output file, the exit status
and the bytes on standard error.

The dice come from the C library's own rand(), reached through ctypes, so the
model rolls exactly what the binary rolls for the same second.

    python3 reference_model.py --self-check
runs the worked examples of dice, conversions, rolls and whole runs.
"""

import ctypes
import errno
import os
import sys

STRING_FILE_NAME = b"kavlor.str"
LINE_BREAK_LIMIT = 298  # the line table has 300 slots
INT32_MAX = 2**31 - 1
INT32_MIN = -(2**31)

LOAD_FAILED_MESSAGE = b"\nError: Cannot load kavlor.str text file!\n"
NOT_FOUND_LINE = b"Error: String not Found"
WRITE_FAILED_LINE = b"Error: Cannot write output\n"
FULL_DEVICE = b"/dev/full"  # opens fine, refuses every write

# Standard error: why the string file did not load, and why an -o file was not opened.
PRESS_ENTER_LINE = b"kavlor: press Enter to end\n"
# The shipped string files a failed load offers, each with what a copy as
# kavlor.str gives and the copy's target.
SHIPPED_COPIES = [(b"kavlor.str", b"to use the shipped texts", b"."),
                  (b"kavlor.de.str", b"for German", b"kavlor.str")]
NOTHING_SHIPPED_LINE = (b"kavlor: no shipped string file is installed; "
                        b"kavlor.str comes with the sources\n")
SHELL_PLAIN = set(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                  b"0123456789_./+-=:,@%")
NO_FILE_NAME_LINE = (b"kavlor: -o: the file name goes in the same argument, "
                     b"as in -oFILE\n")
NOT_REGULAR_WORDS = {
    "directory": b"is a directory",
    "fifo": b"is a FIFO, not a regular file",
    "character device": b"is a character device, not a regular file",
    "block device": b"is a block device, not a regular file",
    "other": b"is not a regular file",
}

# Slot order of the rating table, with the key prefix of each slot.
SLOT_PREFIXES = [b"spf", b"spf", b"cd", b"id", b"dr", b"al", b"dv",
                 b"st", b"ld", b"re", b"tl"]
SPF_WHOLE, SPF_TENTHS, CD, ID, DR, AL, DV, ST, LD, RE, TL = range(11)


# ---------------------------------------------------------------- the dice

_libc = None


def _c_library():
    global _libc
    if _libc is None:
        _libc = ctypes.CDLL("libc.so.6")
        _libc.srand.argtypes = [ctypes.c_uint]
        _libc.srand.restype = None
        _libc.rand.argtypes = []
        _libc.rand.restype = ctypes.c_int
    return _libc


class LibcDraws:
    """The C library's generator, seeded once, one rand() per draw."""

    def __init__(self, seed):
        self.libc = _c_library()
        # srand() takes an unsigned int: the second is cut to 32 bits.
        self.libc.srand(seed & 0xFFFFFFFF)
        self.count = 0

    def __call__(self):
        self.count += 1
        return self.libc.rand()


class ScriptedDraws:
    """Draws given in advance: raw rand() results, used up in order."""

    def __init__(self, raws):
        self.raws = list(raws)
        self.count = 0

    def __call__(self):
        if self.count >= len(self.raws):
            raise AssertionError("more draws than scripted")
        self.count += 1
        return self.raws[self.count - 1]


def raw_for_face(face, sides):
    """The smallest raw draw that shows this face on a die of these sides."""
    return ((face - 1) * 100000 + sides - 1) // sides


# --------------------------------------------- dice and digit conversions


def roll(run, sides):
    if sides < 2:
        sides = 2
    if sides > 256:
        sides = 256
    r = run.draw() & 0xFFFFFFFF
    m = r % 100000
    q = (m * sides) // 100000
    return q + 1


def bound(value, low, high):
    t = value if value > low else low
    return t if t < high else high


def signed_byte(ch):
    return ch - 256 if ch > 127 else ch


def hex_value(ch):
    c = signed_byte(ch)
    if 48 <= c <= 57:
        return c - 48
    v = c - 55
    return v if v > 0 else 0


def hex_digit(v):
    if 0 <= v <= 9:
        return 48 + v
    return (v + 55) & 0xFF


def format_decimal(value):
    # Right for every 32-bit value: the magnitude is written without the
    # fixed divisors, so the most negative value comes out as well.
    return str(value).encode()


def atoi_saturating(text):
    """atoi's reading of a number, held within the 32-bit range."""
    i = 0
    n = len(text)
    while i < n and text[i] in b" \t\n\v\f\r":
        i += 1
    sign = 1
    if i < n and text[i] in b"+-":
        if text[i] == ord("-"):
            sign = -1
        i += 1
    value = 0
    while i < n and 48 <= text[i] <= 57:
        value = value * 10 + (text[i] - 48)
        i += 1
    value *= sign
    return max(INT32_MIN, min(INT32_MAX, value))


# ------------------------------------------------------- the run's state


class Unreadable:
    """A kavlor.str whose read fails whatever it holds: what it is, and how the
    reader's steps end on it (its code, the errno of the failing step, whether
    it held fewer bytes than its size said: how many, and the size)."""

    def __init__(self, code, kind="regular", error=0, shrank=None):
        self.code = code
        self.kind = kind
        self.error = error
        self.shrank = shrank


class Run:
    def __init__(self, draw, stdin_bytes, existing_dirs, stdout_full=False):
        self.draw = draw
        self.stdout_full = stdout_full
        self.stdin = stdin_bytes or b""
        self.stdin_pos = 0
        self.existing_dirs = set(os.path.normpath(d) for d in existing_dirs)
        self.stdout = bytearray()
        self.stderr = bytearray()
        self.files = {}          # path -> bytearray, every file opened
        # run_settings
        self.to_file = False
        self.quiet = False
        self.count = 1
        self.upp_given = False
        self.alt_mode = False
        self.out_file = None     # path of the open output file
        self.out_path = None     # ... as the command line gave it
        self.open_failed = False
        self.write_failed = False  # some destination refused a write
        self.upp = bytearray(6)
        self.ratings = [0] * 11
        self.entries = []        # (key, text) in file order
        self.load_code = None    # what the string file's read ended with
        self.missing = []        # keys looked up without an entry, first met first

    def getchar(self):
        if self.stdin_pos >= len(self.stdin):
            return None          # end of input
        ch = self.stdin[self.stdin_pos]
        self.stdin_pos += 1
        return ch


# ------------------------------------------------------- output channel


def _write(run, data):
    if not run.quiet:
        run.stdout += data
    if run.to_file:
        run.files[run.out_file] += data


def out_line(run, text):
    _write(run, text + b"\n")


def out_text(run, text):
    _write(run, text)


def out_char(run, ch):
    _write(run, bytes([ch & 0xFF]))


def _read_digits(fmt, j):
    start = j
    while j < len(fmt) and 48 <= fmt[j] <= 57:
        j += 1
    return (int(fmt[start:j]) if j > start else None), j


def _parse_conversion(fmt, j):
    """A %s conversion starting after the '%': (left, width, prec, end) or None."""
    left = False
    if j < len(fmt) and fmt[j] == ord("-"):
        left = True
        j += 1
    width, j = _read_digits(fmt, j)
    if width is not None and width > INT32_MAX:
        return None
    prec = None
    if j < len(fmt) and fmt[j] == ord("."):
        prec, j = _read_digits(fmt, j + 1)
        if prec is None:
            prec = 0
        if prec > INT32_MAX:
            return None
    if j < len(fmt) and fmt[j] == ord("s"):
        return left, width, prec, j + 1
    return None


def expand_format(fmt, arg):
    out = bytearray()
    i = 0
    while i < len(fmt):
        c = fmt[i]
        if c != ord("%"):
            out.append(c)
            i += 1
            continue
        if i + 1 < len(fmt) and fmt[i + 1] == ord("%"):
            out += b"%"
            i += 2
            continue
        conv = _parse_conversion(fmt, i + 1)
        if conv is None:
            out += b"%"
            i += 1
            continue
        left, width, prec, end = conv
        s = arg if prec is None else arg[:prec]
        pad = b" " * max(0, (width or 0) - len(s))
        out += (s + pad) if left else (pad + s)
        i = end
    return bytes(out)


def out_format(run, fmt, arg):
    _write(run, expand_format(fmt, arg))


# --------------------------------------------------------- string table


def read_text_lines(data):
    """The lines examined by the loader, or a negative error code / 0."""
    if data is None:
        return -1, []
    breaks = [i for i, b in enumerate(data) if b in (0x0A, 0x0D)]
    if len(breaks) > LINE_BREAK_LIMIT:
        return -8, []
    lines = []
    start = 0
    for pos in breaks:
        lines.append(data[start:pos])
        start = pos + 1
    # The bytes after the last break form no line.
    return len(breaks), lines


def _strerror(error):
    return os.strerror(error).encode()


def load_failure_reason(data, code):
    """The words after the string file's path on standard error, for a load
    that ended with `code`."""
    if isinstance(data, Unreadable) and data.kind != "regular":
        return NOT_REGULAR_WORDS[data.kind]
    if data is None:
        return _strerror(errno.ENOENT)
    if isinstance(data, Unreadable):
        if code == -5:
            return b"is too large for memory"
        if code == -6 and data.shrank:
            return (b"held %d bytes, fewer than its size of %d said"
                    % data.shrank)
        return _strerror(data.error)
    if code == 0:
        return b"is empty" if not data else b"holds no line break"
    return b"holds %d line breaks, more than %d" % (
        data.count(b"\n") + data.count(b"\r"), LINE_BREAK_LIMIT)


def _utf8_length(data, i):
    """The length of the UTF-8 character that begins at data[i], or 0 where
    none does, as Python's own strict decoder judges it."""
    for length in (1, 2, 3, 4):
        try:
            if len(data[i:i + length].decode("utf-8")) == 1:
                return length
        except UnicodeDecodeError:
            pass
    return 0


def _name_pieces(name):
    """The pieces of `name` as messages show it: (bytes, escaped) for each
    character, where controls, DEL, the backslash, the C1 controls of UTF-8
    and each byte that is no UTF-8 are escaped."""
    i = 0
    while i < len(name):
        length = _utf8_length(name, i)
        if not length:
            yield name[i:i + 1], True
            i += 1
            continue
        character = name[i:i + length]
        point = ord(character.decode("utf-8"))
        yield character, point < 0x20 or 0x7F <= point < 0xA0 or point == 0x5C
        i += length


_NAMED_ESCAPES = {0x0A: b"\\n", 0x09: b"\\t", 0x0D: b"\\r", 0x5C: b"\\\\"}


def _escaped(character):
    return b"".join(_NAMED_ESCAPES.get(b, b"\\x%02X" % b) for b in character)


def printable(name):
    """A name as standard error shows it: each escaped piece as \\xNN, but for
    the named four."""
    return b"".join(_escaped(c) if escaped else c for c, escaped in _name_pieces(name))


def shell_word(path):
    """A path as one word of a shell command: as it is, in single quotes, or,
    where it holds what a terminal must not receive raw, in $'...' with the
    escapes of printable (and the quotes broken where a hex digit would follow
    a \\xNN)."""
    if path.startswith(b"-"):
        path = b"./" + path
    if path and all(b in SHELL_PLAIN for b in path):
        return path
    pieces = list(_name_pieces(path))
    if not any(escaped and c != b"\\" for c, escaped in pieces):
        return b"'" + path.replace(b"'", b"'\\''") + b"'"
    word = b"$'"
    after_hex = False
    for c, escaped in pieces:
        if escaped:
            word += _escaped(c)
            after_hex = c[-1] not in _NAMED_ESCAPES
            continue
        if after_hex and c in b"0123456789abcdefABCDEF":
            word += b"'$'"
        word += b"\\'" if c == b"'" else c
        after_hex = False
    return word + b"'"


def shipped_file(name, installation):
    """Where the shipped file `name` is found: in the folder that the build
    installs the shipped files in, seen from the program's own folder, then in
    the folder of the configured installed string file; None where neither
    holds it."""
    program, from_program, installed, exists = installation
    candidates = []
    if program:
        candidates.append(os.path.normpath(os.path.join(
            os.path.dirname(program), from_program, name)))
    if installed.startswith(b"/"):
        candidates.append(os.path.join(os.path.dirname(installed), name))
    return next((c for c in candidates if exists(c)), None)


def report_load_failure(run, data, code, cwd, installation, stdin_terminal):
    path = os.path.join(cwd, STRING_FILE_NAME)
    run.stderr += (b"kavlor: " + printable(path) + b": "
                   + load_failure_reason(data, code) + b"\n")
    pairs = data.count(b"\r\n") if isinstance(data, bytes) else 0
    if code == -8 and pairs:
        # sed takes off the CR of each pair, and a CR that ends the file.
        ends_with_cr = data.endswith(b"\r")
        lf_alone = (data.count(b"\n") + data.count(b"\r") - pairs
                    - (1 if ends_with_cr else 0))
        line = (b"kavlor: it holds %d CR LF %s, and each counts as two "
                b"line breaks" % (pairs, b"pair" if pairs == 1 else b"pairs"))
        if lf_alone > LINE_BREAK_LIMIT:
            line += (b"; with LF alone it would still hold %d, more than %d"
                     % (lf_alone, LINE_BREAK_LIMIT))
        run.stderr += line + b"\n"
        if lf_alone <= LINE_BREAK_LIMIT and not ends_with_cr:
            run.stderr += b"kavlor: to use LF alone: sed -i 's/\\r$//' kavlor.str\n"
    # A copy would overwrite a string file that is there: only a missing one gets it, and
    # an empty one, which has nothing to lose.
    if data is None or data == b"":
        report_shipped_copies(run, installation)
    if stdin_terminal:
        run.stderr += PRESS_ENTER_LINE


def report_shipped_copies(run, installation):
    """The commands that copy each shipped string file found, or that none was found."""
    found = False
    for name, use, target in SHIPPED_COPIES:
        shipped = shipped_file(name, installation)
        if shipped is not None:
            found = True
            run.stderr += (b"kavlor: " + use + b": cp "
                           + shell_word(shipped) + b" " + target
                           + b"\n")
    if not found:
        run.stderr += NOTHING_SHIPPED_LINE


def load_string_table(run, data):
    run.entries = []
    if isinstance(data, Unreadable):
        code, lines = data.code, []
    else:
        code, lines = read_text_lines(data)
    run.load_code = code
    if code <= 0:
        run.stdout += b"Error: Cannot load textfile - Error code %d\n" % code
        return 0
    for line in lines:
        line = line.split(b"\0", 1)[0]   # a NUL ends the line's text
        if not line.startswith(b":"):
            continue
        colon = line.find(b":", 1)
        if colon < 0:
            continue
        run.entries.append((line[1:colon], line[colon + 1:]))
    return 1


def _fallback(run, key=None):
    if key is not None and key not in run.missing:
        run.missing.append(key)
    found = False
    for key, text in run.entries:
        if key == b"zz3":
            found = True
            out_line(run, text)
    if not found:
        out_line(run, NOT_FOUND_LINE)


def show_string(run, key):
    found = False
    for k, text in run.entries:
        if k == key:
            found = True
            out_line(run, text)
    if not found:
        _fallback(run, key=key)


def show_string_format(run, key, arg):
    found = False
    for k, text in run.entries:
        if k == key:
            found = True
            out_format(run, text, arg)
    if not found:
        _fallback(run, key=key)


def strncmp2_equal(a, b):
    for i in range(2):
        ca = a[i] if i < len(a) else 0
        cb = b[i] if i < len(b) else 0
        if ca != cb:
            return False
        if ca == 0:
            return True
    return True


def show_help(run, topic):
    found = False
    for k, text in run.entries:
        if strncmp2_equal(k, topic):
            found = True
            out_line(run, text)
    # A topic without entries is the user's typo; only the page of -h alone
    # is one the string file lacks.
    if not found:
        _fallback(run, key=b"hp" if topic[:2] == b"hp" else None)


# ------------------------------------------------------- profile roll


def two_d6(run):
    first = roll(run, 6)
    return first + roll(run, 6)


def roll_upp(run):
    for pos in range(6):
        run.upp[pos] = hex_digit(two_d6(run))


def roll_ratings(run):
    r = run.ratings
    upp = run.upp
    if run.alt_mode:
        r[AL] = roll(run, 9) + 6
    else:
        r[AL] = bound(hex_value(upp[5]) + two_d6(run) - 7, 0, 15)
    r[DV] = bound(r[AL] + two_d6(run) - 7, 0, 15)
    r[ST] = bound(r[DV] + two_d6(run) - 7, 0, 15)
    r[LD] = bound(r[ST] + two_d6(run) - 7, 0, 15)
    r[RE] = bound(hex_value(upp[5]) + two_d6(run) - 7, 0, 15)
    r[TL] = bound(r[DV] + two_d6(run) - 7, 0, 15)
    r[DR] = bound(hex_value(upp[2]) + two_d6(run) - 7, 0, 15)
    r[CD] = roll(run, 20)
    r[ID] = roll(run, 20)
    if r[CD] == r[ID]:
        r[CD] += 50
        r[ID] = -1
    v = hex_value(upp[3]) + r[ST] + r[DR] + hex_value(upp[4]) // 3
    if r[CD] > 50:
        v -= 12
    else:
        if r[CD] > 10:
            v -= 6
        if r[ID] > 10:
            v -= 3
    v = bound(v, 0, 50)
    r[SPF_WHOLE] = v // 10
    r[SPF_TENTHS] = v % 10


# ------------------------------------------------------- profile report


def rating_key(run, slot):
    return SLOT_PREFIXES[slot] + format_decimal(run.ratings[slot])


def print_profile(run):
    r = run.ratings
    if not run.alt_mode:
        out_text(run, b"UPP: ")
        for pos in range(6):
            ch = run.upp[pos]
            out_char(run, ord("0") if ch == 0 else ch)
        out_line(run, b"\n")
        for slot in (DR, AL, DV, ST, LD, RE, TL):
            show_string(run, rating_key(run, slot))
    else:
        show_string(run, rating_key(run, DV))
    out_line(run, b" ")
    show_string(run, rating_key(run, CD))
    if r[CD] <= 49:
        show_string(run, rating_key(run, ID))
    out_line(run, b" ")
    if not run.alt_mode:
        score = format_decimal(r[SPF_WHOLE]) + b"." + format_decimal(r[SPF_TENTHS])
        show_string_format(run, b"spf", score)
        out_line(run, b" ")
    out_line(run, b" ")


def profile_step(run):
    if not run.upp_given:
        roll_upp(run)
    roll_ratings(run)
    print_profile(run)


# ------------------------------------------------------------- options


def prompt_shown(run):
    """Whether a wait's prompt reached the screen, without which nothing is read: never on a
    full one."""
    return not run.stdout_full


def single_key_wait(run):
    if prompt_shown(run):
        run.getchar()


def _is_file(run, norm):
    return norm == STRING_FILE_NAME or norm in run.files


def fopen_error(run, path):
    """The errno of fopen(path, "w") in the test's working directory, or 0."""
    if path == FULL_DEVICE:
        return 0
    norm = os.path.normpath(path)
    parent = os.path.dirname(norm)
    if _is_file(run, parent):
        return errno.ENOTDIR
    # A name that ends in a slash cannot be created as a file, whatever is there.
    if norm in run.existing_dirs or norm == b"." or path.endswith(b"/"):
        return errno.EISDIR
    if parent and parent not in run.existing_dirs:
        return errno.ENOENT
    return 0


def open_output_file(run, path):
    """Opens the -o file, or says on standard error why not; returns whether
    it opened."""
    if path == b"":
        run.stderr += NO_FILE_NAME_LINE
        return False
    norm = os.path.normpath(path)
    if norm == STRING_FILE_NAME and not path.endswith(b"/"):
        # Only reached once the string file loaded, so it is there.
        run.stderr += (b"kavlor: " + printable(path) + b": refused as the output file, so "
                       b"the texts of the string file are not lost\n")
        return False
    error = fopen_error(run, path)
    if error:
        run.stderr += b"kavlor: " + printable(path) + b": " + _strerror(error) + b"\n"
        return False
    if path == FULL_DEVICE:
        norm = path
    # The file this one replaces is closed now; what it could not write is named at once.
    if run.to_file:
        writes_lost(run, run.out_path, run.out_file == FULL_DEVICE and run.files[FULL_DEVICE])
    run.files[norm] = bytearray()   # created, or emptied when present
    run.out_file = norm
    run.out_path = path
    run.to_file = True
    return True


def writes_lost(run, name, lost):
    """When `lost`, the stream `name` refused a write: stderr names it with the reason."""
    if lost:
        run.stderr += b"kavlor: " + printable(name) + b": " + _strerror(errno.ENOSPC) + b"\n"
        run.write_failed = True


def open_failure_sequence(run):
    show_string(run, b"zz4")
    out_line(run, b"\n\n")
    show_string(run, b"zz5")
    out_line(run, b"\n")
    single_key_wait(run)


def write_upp(run, value):
    value = value[:6]
    run.upp[:len(value)] = value
    if len(value) < 6:
        run.upp[len(value)] = 0
    run.upp_given = True


def parse_options(run, argv):
    help_requested = False
    quiet_requested = False
    topic = b""
    for arg in argv[1:]:
        if len(arg) < 2 or arg[0] != ord("-"):
            continue
        letter = chr(arg[1])
        value = arg[2:]
        if letter == "h":
            topic = value[:2] if value else b"hp"
            help_requested = True
        elif letter == "n":
            run.count = atoi_saturating(value)
        elif letter == "o":
            if not open_output_file(run, value):
                run.open_failed = True
                open_failure_sequence(run)
        elif letter == "s":
            quiet_requested = True
        elif letter == "u":
            write_upp(run, value)
        elif letter == "w":
            run.alt_mode = True
    if quiet_requested and run.to_file:
        run.quiet = True
    if help_requested:
        show_help(run, topic)
        if not run.to_file:
            out_line(run, b"\n")
            show_string(run, b"zz5")
            out_line(run, b"\n")
            single_key_wait(run)
        return 1
    return 0


# --------------------------------------------------------- program flow


def read_answer(run):
    last = None
    if not prompt_shown(run):
        return last
    while True:
        ch = run.getchar()
        if ch is None or ch == 0x0A:
            return last
        last = ch


def pass_loop(run):
    out_line(run, b"\n")
    show_string(run, b"zz6" if run.alt_mode else b"zz0")
    while True:
        counter = 0
        while counter < run.count:
            out_line(run, b"\n")
            profile_step(run)
            out_line(run, b"\n")
            counter += 1
        if run.to_file:
            return
        show_string(run, b"zz1")
        if read_answer(run) != ord("y"):
            return


def run_program(run, string_file_bytes, argv, cwd, installation, stdin_terminal):
    if not load_string_table(run, string_file_bytes):
        run.stdout += LOAD_FAILED_MESSAGE + b"\n"
        report_load_failure(run, string_file_bytes, run.load_code, cwd,
                            installation, stdin_terminal)
        read_answer(run)
        return 1
    if not parse_options(run, argv):
        pass_loop(run)
    return 1 if run.open_failed else 0


def missing_keys_line(run):
    """The line that names the keys looked up without an entry, if any."""
    if not run.missing:
        return b""
    shown = b", ".join(printable(key) for key in run.missing[:8])
    if len(run.missing) > 8:
        shown += b" and %d more" % (len(run.missing) - 8)
    return (b"kavlor: kavlor.str has no entry for " + shown
            + b"; kavlor-check kavlor.str says more\n")


def close_down(run):
    """The end of the run: each destination that refuses writes and was given bytes is named,
    standard output first."""
    writes_lost(run, b"standard output", run.stdout_full and run.stdout)
    if run.to_file:
        writes_lost(run, run.out_path, run.out_file == FULL_DEVICE and run.files[FULL_DEVICE])


def run_model(string_file_bytes, argv_list, stdin_bytes, seed,
              existing_paths=(), draw=None, stdout_full=False, *, cwd, installed,
              program=b"", shipped_from_program=b"../share/kavlor",
              shipped_exists=lambda path: False, stdin_terminal=False, facts=None):
    """Model one run.

    string_file_bytes: the content of kavlor.str, None when it is missing, or
    an Unreadable.
    argv_list: the command line as bytes, the program's name first.
    existing_paths: folders (relative to the working directory) that exist.
    stdout_full: standard output refuses every write (it is /dev/full).
    cwd: the working directory's absolute path.
    installed: where the build installs the shipped string file.
    program: the program's own absolute path (empty: not known).
    shipped_from_program: where the build installs the shipped string files,
    relative to the program's folder.
    shipped_exists(path): whether a regular file is at that path (bytes).
    stdin_terminal: standard input is a terminal.
    facts: a dict, filled when given with what the results alone do not say:
    "all_refused" (during the passes no destination took text, so the program
    may end them after as little as a buffer, having looked up only a first part
    of the keys) and "missing" (every key looked up without an entry, in order).
    Returns (stdout, {normalised path: file bytes}, exit status, stderr);
    the stdout bytes are those the program tried to write.
    """
    argv = [a.encode() if isinstance(a, str) else bytes(a) for a in argv_list]
    dirs = [p.encode() if isinstance(p, str) else p for p in existing_paths]
    run = Run(draw or LibcDraws(seed), stdin_bytes, dirs, stdout_full)
    installation = (os.fsencode(program), os.fsencode(shipped_from_program),
                    os.fsencode(installed), shipped_exists)
    status = run_program(run, string_file_bytes, argv, os.fsencode(cwd),
                         installation, stdin_terminal)
    if facts is not None:
        facts["all_refused"] = ((run.stdout_full or run.quiet)
                                and (not run.to_file or run.out_file == FULL_DEVICE))
        facts["missing"] = list(run.missing)
    run.stderr += missing_keys_line(run)
    close_down(run)
    stderr = bytes(run.stderr)
    if run.write_failed:
        status = 1
        stderr += WRITE_FAILED_LINE
    files = {path: bytes(data) for path, data in run.files.items()
             if path != FULL_DEVICE}
    return bytes(run.stdout), files, status, stderr


def final_count(argv_list):
    """The profiles per pass that a command line asks for."""
    count = 1
    for arg in argv_list:
        arg = arg.encode() if isinstance(arg, str) else arg
        if len(arg) >= 2 and arg[:2] == b"-n":
            count = atoi_saturating(arg[2:])
    return count


# ----------------------------------------------------------- self-check


def _scripted_run(d6=(), d9=(), d20=(), upp=None, alt=False, raws=None):
    """A run whose dice are given as faces, in draw order."""
    if raws is None:
        raws = [raw_for_face(f, 9) for f in d9] + \
               [raw_for_face(f, 6) for f in d6] + \
               [raw_for_face(f, 20) for f in d20]
    run = Run(ScriptedDraws(raws), b"", [])
    run.alt_mode = alt
    if upp is not None:
        run.upp[:] = upp
    return run


class SelfCheck:
    def __init__(self):
        self.failures = 0
        self.checks = 0

    def eq(self, name, got, want):
        self.checks += 1
        if got != want:
            self.failures += 1
            print("FAIL %s: got %r, want %r" % (name, got, want))


def _named_ratings(run):
    r = run.ratings
    return dict(al=r[AL], dv=r[DV], st=r[ST], ld=r[LD], re=r[RE], tl=r[TL],
                dr=r[DR], cd=r[CD], id=r[ID],
                score="%d.%d" % (r[SPF_WHOLE], r[SPF_TENTHS]))


def _self_check_dice(c):
    for sides, raw, want in [(1, 99999, 2), (0, 99999, 2), (-5, 99999, 2),
                             (257, 99999, 256), (1000, 99999, 256),
                             (6, 0, 1), (20, 0, 1), (6, 99999, 6),
                             (9, 99999, 9), (6, 100000, 1),
                             (6, 16666, 1), (6, 16667, 2),
                             (6, 83333, 5), (6, 83334, 6),
                             (6, 2**31 - 1, (2**31 - 1) % 100000 * 6 // 100000 + 1)]:
        run = _scripted_run(raws=[raw])
        c.eq("roll(%d) of %d" % (sides, raw), roll(run, sides), want)
    for args, want in [((20, 0, 15), 15), ((-3, 0, 15), 0), ((9, 0, 15), 9),
                       ((15, 0, 15), 15), ((51, 0, 50), 50), ((5, 10, 3), 3)]:
        c.eq("bound%r" % (args,), bound(*args), want)
    for ch, want in [(b"0", 0), (b"9", 9), (b":", 3), (b"?", 8), (b"A", 10),
                     (b"C", 12), (b"F", 15), (b"Z", 35), (b"a", 42),
                     (b"z", 67), (b"\0", 0), (b" ", 0), (b"/", 0),
                     (b"\x80", 0), (b"\xff", 0), (b"\x7f", 72), (b"[", 36)]:
        c.eq("hex_value(%r)" % ch, hex_value(ch[0]), want)
    for v, want in [(2, b"2"), (9, b"9"), (10, b"A"), (12, b"C"), (15, b"F"),
                    (35, b"Z")]:
        c.eq("hex_digit(%d)" % v, bytes([hex_digit(v)]), want)
    for v in range(36):
        c.eq("hex_value(hex_digit(%d))" % v, hex_value(hex_digit(v)), v)
    for v, want in [(0, b"0"), (9, b"9"), (10, b"10"), (15, b"15"),
                    (70, b"70"), (100, b"100"), (-1, b"-1"), (-15, b"-15"),
                    (100000, b"100000"), (999999, b"999999"),
                    (-999999, b"-999999"), (INT32_MIN, b"-2147483648")]:
        c.eq("format_decimal(%d)" % v, format_decimal(v), want)
    for text, want in [(b"5", 5), (b"3x", 3), (b"x", 0), (b"", 0),
                       (b"-2", -2), (b" \t+7", 7), (b"99999999999", INT32_MAX),
                       (b"-99999999999", INT32_MIN), (b"- 3", 0)]:
        c.eq("atoi(%r)" % text, atoi_saturating(text), want)


def _self_check_rolls(c):
    run = _scripted_run(d6=[1, 1, 6, 6, 3, 4, 4, 5, 6, 5, 2, 1])
    run.upp[:] = b"\x01" * 6
    roll_upp(run)
    c.eq("roll_upp", bytes(run.upp), b"2C79B3")

    base_d6 = [3, 4, 3, 4, 4, 5, 3, 4, 3, 4, 3, 4, 3, 4]
    run = _scripted_run(d6=base_d6, d20=[5, 4], upp=b"778596")
    roll_ratings(run)
    c.eq("778596 ratings", _named_ratings(run),
         dict(al=6, dv=6, st=8, ld=8, re=6, tl=6, dr=8, cd=5, id=4,
              score="2.4"))
    c.eq("778596 slots 0 1", run.ratings[:2], [2, 4])
    c.eq("778596 draws", run.draw.count, 16)

    for d20, score, cd in [((15, 3), "1.8", 15), ((5, 15), "2.1", 5),
                           ((15, 14), "1.5", 15), ((11, 10), "1.8", 11),
                           ((10, 11), "2.1", 10), ((10, 4), "2.4", 10),
                           ((11, 11), "1.2", 61), ((20, 20), None, 70)]:
        run = _scripted_run(d6=base_d6, d20=d20, upp=b"778596")
        roll_ratings(run)
        got = _named_ratings(run)
        c.eq("d20 %r cd" % (d20,), got["cd"], cd)
        if score:
            c.eq("d20 %r score" % (d20,), got["score"], score)
        if d20[0] == d20[1]:
            c.eq("d20 %r id" % (d20,), got["id"], -1)

    for front in (b"22", b"CC"):
        run = _scripted_run(d6=base_d6, d20=[5, 4], upp=front + b"8596")
        roll_ratings(run)
        c.eq("positions 0 1 = %r" % front, _named_ratings(run),
             dict(al=6, dv=6, st=8, ld=8, re=6, tl=6, dr=8, cd=5, id=4,
                  score="2.4"))

    run = _scripted_run(d6=[6] * 14, d20=[1, 2], upp=b"CCCCCC")
    roll_ratings(run)
    c.eq("CCCCCC slots 4-10", run.ratings[4:], [15] * 7)
    c.eq("CCCCCC", _named_ratings(run)["score"], "4.6")

    run = _scripted_run(d9=[1], d6=[1] * 12, d20=[3, 3], upp=b"222222",
                        alt=True)
    roll_ratings(run)
    c.eq("222222 alt", _named_ratings(run),
         dict(al=7, dv=2, st=0, ld=0, re=0, tl=0, dr=0, cd=53, id=-1,
              score="0.0"))
    c.eq("alt draws", run.draw.count, 15)

    run = _scripted_run(d6=[1] * 14, d20=[5, 6], upp=b"zzzzzz")
    roll_ratings(run)
    c.eq("zzzzzz", _named_ratings(run),
         dict(al=15, dv=10, st=5, ld=0, re=15, tl=5, dr=15, cd=5, id=6,
              score="5.0"))

    for last in (b"\0", b"\xc8"):
        run = _scripted_run(d6=base_d6, d20=[5, 4],
                            upp=b"77\0\0\0" + last)
        roll_ratings(run)
        got = _named_ratings(run)
        c.eq("77 and zeros %r" % last,
             {k: got[k] for k in ("al", "dv", "st", "ld", "re", "tl", "dr",
                                  "score")},
             dict(al=0, dv=0, st=2, ld=2, re=0, tl=0, dr=0, score="0.2"))

    for alt, given, want in [(False, False, 28), (True, False, 27),
                             (False, True, 16), (True, True, 15)]:
        run = Run(ScriptedDraws([0] * 40), b"", [])
        run.alt_mode = alt
        run.upp_given = given
        run.entries = []
        profile_step(run)
        c.eq("draws alt=%s given=%s" % (alt, given), run.draw.count, want)


def _self_check_format(c):
    for fmt, want in [(b"Score %s", b"Score 3.7"), (b"100%%", b"100%"),
                      (b"[%-5s]", b"[3.7  ]"), (b"[%5s]", b"[  3.7]"),
                      (b"[%.1s]", b"[3]"), (b"[%5.2s]", b"[   3.]"),
                      (b"[%.s]", b"[]"), (b"[%-.2s]", b"[3.]"),
                      (b"%d %s", b"%d 3.7"), (b"end %", b"end %"),
                      (b"%s/%s", b"3.7/3.7"), (b"plain", b"plain"),
                      (b"", b""), (b"%%s", b"%s"), (b"%--5s", b"%--5s"),
                      (b"%2147483648s", b"%2147483648s"),
                      (b"%.99999999999s", b"%.99999999999s"),
                      (b"%5", b"%5"), (b"%-", b"%-"), (b"%ls", b"%ls"),
                      (b"% s", b"% s"), (b"%1s", b"3.7")]:
        c.eq("format %r" % fmt, expand_format(fmt, b"3.7"), want)


def _self_check_table(c):
    run = Run(ScriptedDraws([]), b"", [])
    data = (b"\xef\xbb\xbf:bom:x\n:a:one\r\n:a:two:three\r#c\n:\n:abc\n"
            b" :sp:x\n::empty key\n:ab\0c:x\n:k:t\0u\n:h:H\n:hp:HP\n"
            b":hpx:HPX\n:last:no break")
    c.eq("load", load_string_table(run, data), 1)
    c.eq("entries", run.entries,
         [(b"a", b"one"), (b"a", b"two:three"), (b"", b"empty key"),
          (b"k", b"t"), (b"h", b"H"), (b"hp", b"HP"), (b"hpx", b"HPX")])
    run.stdout = bytearray()
    show_help(run, b"hp")
    c.eq("help hp", bytes(run.stdout), b"HP\nHPX\n")
    run.stdout = bytearray()
    show_help(run, b"h")
    c.eq("help h", bytes(run.stdout), b"H\n")
    run.stdout = bytearray()
    show_string(run, b"missing")
    c.eq("miss without zz3", bytes(run.stdout), b"Error: String not Found\n")
    for data, code in [(b"", 0), (b":zz0:no break", 0), (None, -1),
                       (b"\n" * 298, 298), (b"\n" * 299, -8),
                       (b"\r\n" * 149, 298), (b"\r\n" * 149 + b"\r", -8)]:
        c.eq("read_text_lines code", read_text_lines(data)[0], code)


# The paths a worked example runs with.
EXAMPLE_CWD = b"/home/ann/rolls"
EXAMPLE_INSTALLED = b"/opt/x/share/kavlor/kavlor.str"
# Installed under another prefix than the build was configured for.
EXAMPLE_PROGRAM = b"/home/ann/.local/bin/kavlor"
EXAMPLE_SHIPPED = {b"/home/ann/.local/share/kavlor/kavlor.str",
                   b"/home/ann/.local/share/kavlor/kavlor.de.str"}


def _run(strings, args, stdin=b"", **options):
    """run_model on the example paths, with a folder adir, at second 5."""
    options.setdefault("cwd", EXAMPLE_CWD)
    options.setdefault("program", EXAMPLE_PROGRAM)
    options.setdefault("shipped_exists", EXAMPLE_SHIPPED.__contains__)
    return run_model(strings, [b"kavlor"] + args, stdin, 5, [b"adir"],
                     installed=EXAMPLE_INSTALLED, **options)


def _self_check_runs(c):
    out, files, status, err = _run(None, [b"-oout.txt", b"-h"])
    c.eq("missing file", (out, files, status),
         (b"Error: Cannot load textfile - Error code -1\n"
          b"\nError: Cannot load kavlor.str text file!\n\n", {}, 1))
    strings = b":zz0:Title\n:zz1:Again?\n:zz3:??\n:zz4:No file\n:zz5:Key\n"
    out, files, status, _ = _run(strings, [b"-n0"], b"y\nn\n")
    c.eq("count 0", out, b"\n\nTitle\nAgain?\nAgain?\n")
    out, files, status, _ = _run(strings, [b"-o", b"-h"], b"ab")
    c.eq("failed -o then help", (out, status),
         (b"No file\n\n\n\nKey\n\n\n??\n\n\nKey\n\n\n", 1))
    out, files, status, _ = _run(strings + b":hp:Help\n",
                                 [b"-s", b"-oo.txt", b"-h"])
    c.eq("quiet help into a file", (out, files, status),
         (b"", {b"o.txt": b"Help\n"}, 0))
    screen_lost = b"kavlor: standard output: No space left on device\n"
    file_lost = b"kavlor: /dev/full: No space left on device\n"
    for args, full, want in [
            ([b"-o/dev/full", b"-h"], False, (1, file_lost + WRITE_FAILED_LINE)),
            ([b"-o/dev/full", b"-s", b"-h"], True, (1, file_lost + WRITE_FAILED_LINE)),
            ([b"-o/dev/full", b"-h"], True,
             (1, screen_lost + file_lost + WRITE_FAILED_LINE)),
            ([b"-oo.txt", b"-s", b"-h"], True, (0, b"")),
            ([b"-h"], True, (1, screen_lost + WRITE_FAILED_LINE)),
            ([b"-o/dev/full", b"-oo.txt", b"-o/dev/full", b"-o", b"-oo.txt", b"-h"], False,
             (1, NO_FILE_NAME_LINE + file_lost + WRITE_FAILED_LINE))]:
        _, _, status, err = _run(strings + b":hp:Help\n", args, stdout_full=full)
        c.eq("refused writes %r" % args, (status, err), want)
    # A file opened again after a failed -o receives only what follows.
    _, files, status, err = _run(strings, [b"-oo.txt", b"-o", b"-oo.txt",
                                           b"-n0"])
    c.eq("file reopened", (files, status, err),
         ({b"o.txt": b"\n\nTitle\n"}, 1, NO_FILE_NAME_LINE))
    # Keys without an entry, named once each at the end, first met first; a
    # help topic without entries is not the file's.
    said = b"; kavlor-check kavlor.str says more\n"
    for strings_, args, stdin, want in [
            (b":zz0:T\n", [b"-n0"], b"n\n",
             b"kavlor: kavlor.str has no entry for zz1" + said),
            (b":zz0:T\n:zz1:Q\n:zz5:K\n", [b"-hqq", b"-n0"], b"kn\n", b""),
            (b":zz0:T\n:zz1:Q\n:zz5:K\n", [b"-h", b"-n0"], b"kn\n",
             b"kavlor: kavlor.str has no entry for hp" + said),
            (b":zz0:T\n", [b"-n0"], b"y\nn\n",
             b"kavlor: kavlor.str has no entry for zz1" + said)]:
        _, _, _, err = _run(strings_, args, stdin)
        c.eq("missing keys %r" % args, err, want)
    run = Run(ScriptedDraws([]), b"", [])
    run.missing = [b"k%d" % i for i in range(11)]
    c.eq("missing keys, more than eight", missing_keys_line(run),
         b"kavlor: kavlor.str has no entry for k0, k1, k2, k3, k4, k5, k6, k7 "
         b"and 3 more" + said)
    run = Run(ScriptedDraws([]), b"", [])
    for args, upp in [([b"-uABCDEFGH"], b"ABCDEF"),
                      ([b"-u7A"], b"7A\0\0\0\0"),
                      ([b"-uABCDEF", b"-uXY"], b"XY\0DEF")]:
        run = Run(ScriptedDraws([]), b"", [])
        parse_options(run, [b"kavlor"] + args)
        c.eq("upp %r" % args, bytes(run.upp), upp)
    for args, count in [([b"-n5"], 5), ([b"-n", b"5"], 0), ([b"-n3x"], 3),
                        ([b"-nx"], 0), ([b"-n"], 0), ([b"-n-2"], -2)]:
        c.eq("count %r" % args, final_count(args), count)


def _self_check_messages(c):
    where = b"kavlor: /home/ann/rolls/kavlor.str: "
    installed = (b"\nkavlor: to use the shipped texts: "
                 b"cp /home/ann/.local/share/kavlor/kavlor.str .\n"
                 b"kavlor: for German: "
                 b"cp /home/ann/.local/share/kavlor/kavlor.de.str kavlor.str\n")
    crlf = (b"\nkavlor: it holds %d CR LF %s, and each counts as two line breaks"
            b"\nkavlor: to use LF alone: sed -i 's/\\r$//' kavlor.str")
    for strings, code, reason in [
            (None, -1, b"No such file or directory"),
            (b"", 0, b"is empty"),
            (b":zz0:no break", 0, b"holds no line break"),
            (b"\n" * 299, -8, b"holds 299 line breaks, more than 298"),
            (b":zz0:x\r\n" * 150, -8, b"holds 300 line breaks, more than 298"
             + crlf % (150, b"pairs")),
            (b"\r" * 100 + b"\n" * 199 + b"\r\n" * 50, -8,
             b"holds 399 line breaks, more than 298"
             + b"\nkavlor: it holds 51 CR LF pairs, and each counts as two line "
               b"breaks; with LF alone it would still hold 348, more than 298"),
            (b":zz0:x\r\n" * 149 + b"\r", -8, b"holds 299 line breaks, more than 298"
             + b"\nkavlor: it holds 149 CR LF pairs, and each counts as two line "
               b"breaks"),
            (b"\r" * 297 + b"\r\n", -8,
             b"holds 299 line breaks, more than 298" + crlf % (1, b"pair")),
            (b"\r" * 300, -8, b"holds 300 line breaks, more than 298"),
            (Unreadable(-1, error=errno.EACCES), -1, b"Permission denied"),
            (Unreadable(-2, "fifo"), -2,
             b"is a FIFO, not a regular file"),
            (Unreadable(-2, "character device"), -2,
             b"is a character device, not a regular file"),
            (Unreadable(-2, "directory"), -2, b"is a directory"),
            (Unreadable(-2, "block device"), -2,
             b"is a block device, not a regular file"),
            (Unreadable(-1, "other", errno.ENXIO), -1, b"is not a regular file"),
            (Unreadable(-5, error=errno.ENOMEM), -5, b"is too large for memory"),
            (Unreadable(-6, shrank=(5, 4096)), -6,
             b"held 5 bytes, fewer than its size of 4096 said"),
            (Unreadable(-6, error=errno.EIO), -6, b"Input/output error"),
            (Unreadable(-7, error=errno.ENOSPC), -7, b"No space left on device")]:
        for terminal in (False, True):
            out, _, status, err = _run(strings, [b"-oout.txt"],
                                       stdin_terminal=terminal)
            # Only where there is no string file, or an empty one, is a copy of a shipped
            # one the fix.
            c.eq("load failure %s, terminal %s" % (reason, terminal),
                 (out.split(b"\n")[0], status, err),
                 (b"Error: Cannot load textfile - Error code %d" % code, 1,
                  where + reason + (installed if strings in (None, b"") else b"\n")
                  + (b"kavlor: press Enter to end\n" if terminal else b"")))
    # Where the shipped files are found, or that none is; names as a shell and a
    # terminal take them.
    configured = {b"/opt/x/share/kavlor/kavlor.str"}
    for name, options, want in [
            ("only the configured prefix holds one",
             dict(shipped_exists=configured.__contains__),
             b"kavlor: to use the shipped texts: "
             b"cp /opt/x/share/kavlor/kavlor.str .\n"),
            ("program not known", dict(program=b"",
                                       shipped_exists=configured.__contains__),
             b"kavlor: to use the shipped texts: "
             b"cp /opt/x/share/kavlor/kavlor.str .\n"),
            ("none found", dict(shipped_exists=lambda p: False),
             NOTHING_SHIPPED_LINE),
            ("a prefix to quote",
             dict(program=b"/home/ann/it's mine/bin/kavlor",
                  shipped_exists=lambda p: p.endswith(b"/kavlor.str")),
             b"kavlor: to use the shipped texts: "
             b"cp '/home/ann/it'\\''s mine/share/kavlor/kavlor.str' .\n"),
            ("a prefix with control bytes",
             dict(program=b"/tmp/\x1b[2J\n/bin/kavlor",
                  shipped_exists=lambda p: p.endswith(b"/kavlor.de.str")),
             b"kavlor: for German: "
             b"cp $'/tmp/\\x1B[2J\\n/share/kavlor/kavlor.de.str' kavlor.str\n")]:
        _, _, _, err = _run(None, [], **options)
        c.eq("shipped files, %s" % name, err,
             where + b"No such file or directory\n" + want)
    _, _, _, err = _run(None, [], cwd=b"/tmp/\x1b[2J\nfake: success",
                        shipped_exists=lambda p: False)
    c.eq("working directory with control bytes", err,
         b"kavlor: /tmp/\\x1B[2J\\nfake: success/kavlor.str: "
         b"No such file or directory\n" + NOTHING_SHIPPED_LINE)
    strings = b":zz0:Title\n:zz1:Again?\n:zz4:No file\n:zz5:Key\n"
    refused = b": refused as the output file, so the texts of the string file " \
              b"are not lost\n"
    for args, want in [
            ([b"-o", b"out.txt"], b"kavlor: -o: the file name goes in the same "
                                  b"argument, as in -oFILE\n"),
            ([b"-okavlor.str"], b"kavlor: kavlor.str" + refused),
            ([b"-o./kavlor.str"], b"kavlor: ./kavlor.str" + refused),
            ([b"-oadir/../kavlor.str"], b"kavlor: adir/../kavlor.str" + refused),
            ([b"-okavlor.str/"], b"kavlor: kavlor.str/: Is a directory\n"),
            ([b"-oadir"], b"kavlor: adir: Is a directory\n"),
            ([b"-oadir/"], b"kavlor: adir/: Is a directory\n"),
            ([b"-o."], b"kavlor: .: Is a directory\n"),
            ([b"-onodir/x.txt"], b"kavlor: nodir/x.txt: No such file or directory\n"),
            ([b"-oo.txt", b"-oo.txt/x"], b"kavlor: o.txt/x: Not a directory\n"),
            ([b"-oadir", b"-o", b"-oo.txt"],
             b"kavlor: adir: Is a directory\n" + NO_FILE_NAME_LINE),
            ([b"-o/dev/full", b"-onodir/x"],
             b"kavlor: nodir/x: No such file or directory\n"
             b"kavlor: /dev/full: No space left on device\n"
             b"Error: Cannot write output\n"),
            ([b"-oadir/o.txt", b"-o/dev/full"],
             b"kavlor: /dev/full: No space left on device\nError: Cannot write output\n")]:
        # No profile: its ratings have no entries here.
        _, _, status, err = _run(strings, args + [b"-n0"])
        c.eq("-o message %r" % args, (status, err), (1, want))


def self_check():
    c = SelfCheck()
    _self_check_dice(c)
    _self_check_rolls(c)
    _self_check_format(c)
    _self_check_table(c)
    _self_check_runs(c)
    _self_check_messages(c)
    print("self-check: %d checks, %d failed" % (c.checks, c.failures))
    return 1 if c.failures else 0


if __name__ == "__main__":
    if "--self-check" in sys.argv[1:]:
        sys.exit(self_check())
    print(__doc__)
