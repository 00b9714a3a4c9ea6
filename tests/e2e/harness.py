"""Runs the real kavlor binary for the end-to-end scripts, the one way they all do it.

A run happens in a fresh scratch folder with time() fixed by the preloaded fake_time library, so
the dice roll the same on every run. Its standard streams can be connected in the ways a person
or a script would connect them: a file, /dev/null, /dev/full, a pipe, a closed descriptor, a
pseudo-terminal, or a pipe that stdbuf makes line-buffered or unbuffered. Standard input may
also be a terminal on which keys are typed once the program asks for them.

A cross-built program runs under an emulator given with --emulator, a qemu-user command line
such as "qemu-aarch64 -L /usr/aarch64-linux-gnu" (the build passes its
CMAKE_CROSSCOMPILING_EMULATOR), and so do the preloaded libraries, built for the same machine.
The few ways of running that only the host can give it are in HOST_ONLY: rows that need them
are skipped there, each with its reason.
"""

import atexit
import difflib
import os
import pathlib
import pty
import resource
import shlex
import shutil
import signal
import stat
import subprocess
import tempfile
import termios
import threading
import time
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
DEFAULT_SECOND = "1000000000"
# How long one run may take before it counts as hung: far beyond what any run needs (well
# under a second, a few under a sanitizer), so that a machine busy with other work, a
# fuzzer say, slows a run down without failing it. KAVLOR_E2E_TIMEOUT sets another bound.
TIMEOUT = float(os.environ.get("KAVLOR_E2E_TIMEOUT", "60"))
# What one run may write to its standard streams together, and into any one file, before it
# is stopped: a fault that prints for ever must fail its case by name, not fill the memory of
# the machine or its disk.
OUTPUT_LIMIT = 256 * 2**20
STRING_FILE = "kavlor.str"
OUT_FILE = "out.txt"

# The preloaded library comes before the ASan runtime, which ASan would refuse; a string file
# larger than memory must fail its malloc as it does without ASan, not end the run.
ASAN_DEFAULTS = ["verify_asan_link_order=0", "detect_leaks=1", "allocator_may_return_null=1"]

# The ways a standard stream can be connected. stdin may also be bytes, fed from a regular file,
# or a pathlib.Path of a file to read.
PIPE = "pipe"
CLOSED = "closed"
DEVNULL = "/dev/null"
FULL = "/dev/full"
PIPE_AT_END = "pipe at its end"  # stdin: a pipe whose writer closes at once
DIRECTORY = "a directory"        # stdin: the scratch folder itself
TERMINAL = "terminal"            # stdout: a pseudo-terminal; stdin: one with a keyboard;
# stderr: the terminal of stdin, else that of stdout, else one of its own (see run)
FILE = "a file"                  # stdout: a regular file, not in the scratch folder
# stdout: a pseudo-terminal that is closed once the program has shown something on it, as
# when its window goes away; what it showed is the result's stdout
HANGUP = "terminal that closes"
# stdout: a pipe whose reader takes the first bytes the program writes and then closes its end,
# as `head -c 100` does; what it took is the result's stdout
READER_QUITS = "pipe whose reader quits"
LINE_BUFFERED = "line-buffered"  # stdout: a pipe, line-buffered by stdbuf -oL
UNBUFFERED = "unbuffered"        # stdout: a pipe, unbuffered by stdbuf -o0
# Not a way to connect a stream: a run in a mount namespace whose /dev is empty.
WITHOUT_DEV = "without /dev"
# Nor this: a run whose working folder is the root, which sh changes to first.
FROM_ROOT = "from the root folder"
# Nor this: a run with a single descriptor, which qemu needs for itself.
ONE_DESCRIPTOR = "with one descriptor"
# Nor this: a run under a limit of its virtual memory, which qemu reserves far beyond it.
MEMORY_LIMIT = "under a memory limit"
STDBUF_MODES = {LINE_BUFFERED: "-oL", UNBUFFERED: "-o0"}
# The stdout modes in which the program must write the same bytes as into a plain pipe.
STDOUT_MODES = [PIPE, TERMINAL, LINE_BUFFERED, UNBUFFERED]


class _Folder:
    def __repr__(self):
        return "FOLDER"


# A folder in a snapshot of the scratch folder or in a setup, where a file has its bytes.
FOLDER = _Folder()


@dataclass(frozen=True)
class Special:
    """A FIFO, a device or a socket in a snapshot: recorded by its kind, never read, since
    reading a FIFO would wait for a writer."""
    kind: str


# What the record of a run shows where the program named its scratch folder, whose name
# changes from run to run (a failed load names the string file's full path).
SCRATCH = b"$SCRATCH"
# And where it names the installed string file, which the build's prefix decides.
INSTALLED = b"$INSTALLED_STRING_FILE"
# And where it names the folder of the shipped string files beside the program that runs
# (see install_copy).
SHIPPED = b"$SHIPPED"
# That file as this build installs it (--installed-string-file), or None when not given.
_installed_string_file = None
# Where the shipped string files are installed, relative to the program's folder.
_shipped_folder_from_program = "../share/kavlor"
# The folders of the shipped string files of the programs that run, as bytes.
_shipped_folders = []
# The program as given (--kavlor), where it was built, or None where it was given installed
# (--installed-prefix).
_built_program = None
# The library that makes one write of a stream fail (--failing-writes-lib), or None.
_failing_writes_lib = None
# The string files that ship, as names in the top of the source tree (--shipped-string-file;
# without it, every kavlor*.str there).
_shipped_string_files = sorted(name for name in os.listdir(REPO)
                               if name.startswith("kavlor") and name.endswith(".str"))
# The emulator's command line that every program is started under (--emulator), as a list;
# empty for programs of this machine.
_emulator = []
# The stdout modes that stdout_modes has said it leaves out.
_told_left_out = set()
# Keys typed on a terminal stdin too early would be read before the program asks; this long
# after it asked, a program that does not wait has ended.
_TYPING_GRACE = 0.3


# Why a run cannot happen under the emulator, by what it needs. stdbuf works by preloading
# its own library, which is the host's and cannot load into the emulated program (qemu passes
# the environment on), so the program would run with its usual buffering.
HOST_ONLY = {
    LINE_BUFFERED: "stdbuf -oL preloads the host's libstdbuf, which the emulated program "
                   "cannot load",
    UNBUFFERED: "stdbuf -o0 preloads the host's libstdbuf, which the emulated program "
                "cannot load",
    WITHOUT_DEV: "unshare and sh start the program themselves, outside the emulator",
    FROM_ROOT: "sh starts the program itself, outside the emulator",
    ONE_DESCRIPTOR: "the emulator needs descriptors of its own to start the program",
    MEMORY_LIMIT: "the emulator reserves far more virtual memory than the program uses",
}


def under_emulator():
    """Whether the programs run under an emulator (--emulator)."""
    return bool(_emulator)
# The exit status by which ctest counts a script as skipped (SKIP_RETURN_CODE).
SKIPPED = 77


class HostOnly(Exception):
    """Raised by run for a run that needs what only the host gives (see HOST_ONLY)."""

    def __init__(self, need):
        super().__init__(HOST_ONLY[need])
        self.reason = HOST_ONLY[need]


def stdout_modes():
    """The STDOUT_MODES a run can have: all of them, but under the emulator not those in
    HOST_ONLY. Prints, once for each of those, that it is left out and why."""
    left_out = [m for m in STDOUT_MODES if _emulator and m in HOST_ONLY]
    for mode in left_out:
        if mode not in _told_left_out:
            print(f"SKIP stdout {mode}: under the emulator, {HOST_ONLY[mode]}")
            _told_left_out.add(mode)
    return [m for m in STDOUT_MODES if m not in left_out]


def command_line(program, args, env):
    """The command that starts `program` with `args`, for the environment `env`, which it may
    change. Under the emulator: the emulator's command with the program after it, and the
    preloaded libraries moved from `env` to qemu's -E, which sets them for the emulated
    program alone; left in the environment, the host's loader would load them into qemu."""
    if not _emulator:
        return [program, *args]
    preload = env.pop("LD_PRELOAD", None)
    guest = ["-E", f"LD_PRELOAD={preload}"] if preload else []
    return [*_emulator, *guest, program, *args]


def merged_asan_options(existing):
    """Adds the options the runs need under ASan, keeping any set already."""
    parts = [p for p in (existing or "").split(":") if p]
    have = {p.split("=", 1)[0] for p in parts}
    return ":".join(parts + [p for p in ASAN_DEFAULTS if p.split("=", 1)[0] not in have])


@dataclass(frozen=True)
class Faults:
    """What the failing-writes library does to one stream: "stdout" or an -o path. `writes`
    says which of its writes fail (a number, or the library's list, such as "3+" for every
    write from the third on, "2,20:EIO", or "none"); `close`, the errno with which its
    closing fails; `short`, the most bytes each of its writes writes."""
    stream: str
    writes: object = "none"
    close: str = None
    short: int = None


# Answered instead of a dialogue's answer: SIGINT, as Ctrl-C at a terminal sends it.
INTERRUPT = object()


def run_environment(fake_time_lib, seconds, failing_write=None):
    """This process's environment with the fake time library preloaded at `seconds`; with
    `failing_write` (Faults, or a pair of its stream and writes), the failing-writes library
    as well."""
    env = dict(os.environ)
    env["LD_PRELOAD"] = fake_time_lib
    env["KAVLOR_FAKE_TIME"] = str(seconds)
    if failing_write:
        if not _failing_writes_lib:
            raise SystemExit("a run with a failing write needs --failing-writes-lib")
        faults = failing_write if isinstance(failing_write, Faults) else Faults(*failing_write)
        env["LD_PRELOAD"] += " " + _failing_writes_lib
        env["KAVLOR_FAILING_STREAM"] = faults.stream
        env["KAVLOR_FAILING_WRITE"] = str(faults.writes)
        if faults.close:
            env["KAVLOR_FAILING_CLOSE"] = faults.close
        if faults.short:
            env["KAVLOR_SHORT_WRITES"] = str(faults.short)
    env["ASAN_OPTIONS"] = merged_asan_options(env.get("ASAN_OPTIONS"))
    return env


def add_binary_options(parser):
    parser.add_argument("--kavlor", required=True, help="the program to test")
    parser.add_argument("--fake-time-lib", required=True, help="LD_PRELOAD library fixing time()")
    parser.add_argument("--installed-string-file",
                        help="where the build installs the shipped string file, as the program "
                             "names it (without it, any path there passes)")
    parser.add_argument("--failing-writes-lib",
                        help="LD_PRELOAD library that makes one write of a stream fail")
    parser.add_argument("--shipped-string-file", action="append", metavar="NAME",
                        help="a string file that ships, by its name in the top of the source "
                             "tree; once for each (without it: every kavlor*.str there)")
    parser.add_argument("--shipped-folder-from-program", metavar="PATH",
                        help="where the build installs the shipped string files, relative to "
                             "the program's folder (default: ../share/kavlor)")
    parser.add_argument("--installed-prefix", metavar="PREFIX",
                        help="the program is installed in PREFIX with the shipped string files "
                             "(without it, the runs use a copy installed in a scratch prefix)")
    parser.add_argument("--emulator", metavar="COMMAND",
                        help="a qemu-user command line, split as a shell would, that runs the "
                             "cross-built program and libraries (e.g. \"qemu-aarch64 -L "
                             "/usr/aarch64-linux-gnu\")")


def binaries(options):
    """The program to run and the fake time library, as absolute paths: the program is a copy
    of the one named, installed in a scratch prefix with the shipped string files (see
    install_copy), unless --installed-prefix says where it is installed already. Records
    where the build installs the string file, which every run's record then shows as
    INSTALLED, the failing-writes library and the shipped string files, where given."""
    global _installed_string_file, _failing_writes_lib, _shipped_string_files, _emulator
    global _shipped_folder_from_program, _built_program
    _limit_file_size()
    if options.emulator:
        _emulator = shlex.split(options.emulator)
    if options.shipped_string_file:
        _shipped_string_files = options.shipped_string_file
    if options.installed_string_file:
        _installed_string_file = os.fsencode(options.installed_string_file)
    if options.failing_writes_lib:
        _failing_writes_lib = os.path.abspath(options.failing_writes_lib)
    if options.shipped_folder_from_program:
        _shipped_folder_from_program = options.shipped_folder_from_program
    kavlor = os.path.abspath(options.kavlor)
    if options.installed_prefix:
        _add_shipped_folder(os.path.join(os.path.abspath(options.installed_prefix), "bin"))
    else:
        _built_program = kavlor
        kavlor = install_copy(kavlor, _shipped_string_files)
    return kavlor, os.path.abspath(options.fake_time_lib)


def built_program():
    """The program as given, in the folder it was built in, where the runs use a copy of it
    (see binaries); None where it was given installed."""
    return _built_program


def _add_shipped_folder(program_folder):
    """Records where a program in `program_folder` finds the shipped files; returns it."""
    folder = os.path.normpath(os.path.join(program_folder, _shipped_folder_from_program))
    for name in (folder, os.path.realpath(folder)):
        if os.fsencode(name) not in _shipped_folders:
            _shipped_folders.append(os.fsencode(name))
    return folder


def install_copy(program, string_files, name="kavlor-prefix-"):
    """Installs a copy of `program` as bin/kavlor of a new scratch prefix whose name begins
    with `name`, removed when this script ends, and each of `string_files` (names in the top
    of the source tree) where the build installs them from there, as `cmake --install
    --prefix` from a build configured for another prefix would. Returns the copy's path; the
    records of runs show the folder of the string files as SHIPPED."""
    prefix = tempfile.mkdtemp(prefix=name)
    atexit.register(shutil.rmtree, prefix, True)
    copy = os.path.join(prefix, "bin", "kavlor")
    os.makedirs(os.path.dirname(copy))
    shutil.copy2(program, copy)
    folder = _add_shipped_folder(os.path.dirname(copy))
    if not folder.startswith(prefix + os.sep):
        raise SystemExit(f"the shipped files' folder {_shipped_folder_from_program} is not in a "
                         "prefix: give --installed-prefix")
    os.makedirs(folder, exist_ok=True)
    for name in string_files:
        shutil.copy2(os.path.join(REPO, name), os.path.join(folder, name))
    return copy


# Why loop_device gives none.
NO_LOOP_DEVICE = "no loop device can be attached here (needs root, losetup and the loop module)"
# The loop devices attached so far, by what they hold.
_loop_devices = {}


def loop_device(contents):
    """The path of a loop device that holds `contents` (and zeros to a whole sector), attached
    until this script ends, as `losetup --find --show` gives one; None where none can be
    attached here (see NO_LOOP_DEVICE)."""
    if contents in _loop_devices:
        return _loop_devices[contents]
    backing = tempfile.NamedTemporaryFile(prefix="kavlor-loop-", delete=False)
    atexit.register(os.unlink, backing.name)
    with backing:
        backing.write(contents + b"\0" * (-len(contents) % 512))
    try:
        attached = subprocess.run(["losetup", "--find", "--show", backing.name],
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
    except (OSError, subprocess.SubprocessError):
        attached = None
    device = None
    if attached is not None and attached.returncode == 0:
        device = attached.stdout.decode().strip()
        # Registered after the file's removal, so it runs before it.
        atexit.register(subprocess.run, ["losetup", "--detach", device],
                        stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
    _loop_devices[contents] = device
    return device


# Why a run with one descriptor cannot be had from a sanitized program.
SANITIZER_NEEDS_DESCRIPTORS = ("AddressSanitizer's start tries for ever to keep descriptors 0 "
                               "to 2 for itself when none is free")


def sanitized(program):
    """Whether `program` is built with AddressSanitizer, by the runtime it calls."""
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


def shipped_folder_from_program():
    """Where the build installs the shipped string files, relative to the program's folder."""
    return _shipped_folder_from_program.encode()


def _limit_file_size():
    # Inherited by every run: a larger file ends its writer with SIGXFSZ (see run).
    soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    limit = OUTPUT_LIMIT if hard == resource.RLIM_INFINITY else min(OUTPUT_LIMIT, hard)
    if soft == resource.RLIM_INFINITY or soft > limit:
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, hard))


def shipped_string_files():
    """The names of the string files that ship, in the top of the source tree."""
    return _shipped_string_files


def installed_string_file():
    """Where the build installs the string file, or INSTALLED when it was not given."""
    return _installed_string_file or INSTALLED


def on_screen(data, stdout):
    """What the bytes `data` the program writes become on a stdout connected as `stdout`: the
    terminal, set up by terminal_pair, turns each LF into CR LF and changes nothing else."""
    return data.replace(b"\n", b"\r\n") if stdout == TERMINAL else data


@dataclass
class Result:
    stdout: bytes = b""
    stderr: bytes = b""
    status: object = None  # the exit status, negative for a signal; None when it was stopped
    hung: bool = False     # the harness stopped the run: it ran too long or wrote too much
    stopped: str = ""      # why, as a problem of the run's case
    waited_for_keys: bool = False  # the program still ran whenever keys were typed (see run)
    missed_prompt: bytes = None    # the first prompt of a dialogue that never showed (see run)
    # How far the run read a stdin given as bytes: the offset it left in the file, which
    # the run shares with the harness (None for every other stdin).
    stdin_read: int = None
    files_before: dict = field(default_factory=dict)  # the scratch folder before the run
    files: dict = field(default_factory=dict)         # and after: path -> bytes, or FOLDER

    def file(self, name):
        """The bytes of the file `name` after the run, or None where there is none (or no
        regular file)."""
        data = self.files.get(name)
        return data if isinstance(data, bytes) else None

    def string_file_changed(self):
        return _below(self.files_before, STRING_FILE) != _below(self.files, STRING_FILE)

    def new_files(self):
        return sorted(set(self.files) - set(self.files_before))


def _below(files, name):
    return {p: d for p, d in files.items() if p == name or p.startswith(name + os.sep)}


_SPECIAL_KINDS = [(stat.S_ISFIFO, "FIFO"), (stat.S_ISCHR, "character device"),
                  (stat.S_ISBLK, "block device"), (stat.S_ISSOCK, "socket")]


def snapshot(root):
    """Every file and folder below `root`, by relative path: bytes for a file (or a link to
    one), FOLDER for a folder, Special for anything else."""
    found = {}
    for folder, dirs, names in os.walk(root):
        for name in dirs:
            found[os.path.relpath(os.path.join(folder, name), root)] = FOLDER
        for name in names:
            path = os.path.join(folder, name)
            try:
                mode = os.stat(path).st_mode
            except FileNotFoundError:
                mode = None
            if mode is not None and stat.S_ISREG(mode):
                with open(path, "rb") as f:
                    data = f.read()
            else:
                data = Special(next((kind for test, kind in _SPECIAL_KINDS
                                     if mode is not None and test(mode)), "broken link"))
            found[os.path.relpath(path, root)] = data
    return found


def write_files(scratch, files):
    """Makes `files` (relative path -> bytes, or FOLDER) in the scratch folder."""
    for name, data in files.items():
        path = os.path.join(scratch, name)
        if data is FOLDER:
            os.makedirs(path, exist_ok=True)
        else:
            with open(path, "wb") as f:
                f.write(data)


def unnamed(data, scratch=None):
    """The bytes with every naming of the scratch folder replaced by SCRATCH, of the folder
    of the shipped string files beside the program by SHIPPED, and of the installed string
    file (where given) by INSTALLED."""
    for name in {scratch, os.path.realpath(scratch)} if scratch else ():
        data = data.replace(os.fsencode(name), SCRATCH)
    for folder in _shipped_folders:
        data = data.replace(folder, SHIPPED)
    if _installed_string_file:
        return data.replace(_installed_string_file, INSTALLED)
    return data


def terminal_pair(keyboard=False):
    """A pseudo-terminal (master, slave) whose output processing is exactly ONLCR, so the bytes
    read from the master are the program's with each LF turned into CR LF. Its input side is
    raw and echoes nothing: nothing is typed into it. With `keyboard`, keys typed into the
    master reach the program as on a person's terminal: a line at a time, Enter's CR read as
    LF; still without echo, which would mix the keys into the screen's bytes."""
    master, slave = pty.openpty()
    iflag, oflag, cflag, lflag, ispeed, ospeed, cc = termios.tcgetattr(slave)
    iflag &= ~(termios.IGNBRK | termios.BRKINT | termios.PARMRK | termios.ISTRIP | termios.INLCR
               | termios.IGNCR | termios.ICRNL | termios.IXON)
    oflag = termios.OPOST | termios.ONLCR
    cflag = (cflag & ~(termios.CSIZE | termios.PARENB)) | termios.CS8
    lflag &= ~(termios.ECHO | termios.ECHONL | termios.ICANON | termios.ISIG | termios.IEXTEN)
    if keyboard:
        iflag |= termios.ICRNL
        lflag |= termios.ICANON
    termios.tcsetattr(slave, termios.TCSANOW, [iflag, oflag, cflag, lflag, ispeed, ospeed, cc])
    return master, slave


class _Budget:
    """The bytes a run may still write to its standard streams; once they are spent the run
    is killed, and what it wrote beyond them is dropped."""

    def __init__(self, proc):
        self.proc = proc
        self.left = OUTPUT_LIMIT
        self.spent = False
        self.lock = threading.Lock()

    def take(self, data):
        """The part of `data` that fits; kills the run when `data` does not."""
        with self.lock:
            kept = data[:max(0, self.left)]
            self.left -= len(data)
            if self.left < 0 and not self.spent:
                self.spent = True
                self.proc.kill()
            return kept


def _read_until_hangup(fd, chunks, arrived, budget):
    # Reads while the program writes, so a long output never fills a pipe's or the terminal's
    # buffer and blocks it; the read fails with EIO once the last writer has closed a
    # terminal's slave side. Tells `arrived` of each chunk, and of the end with an empty one.
    while True:
        try:
            data = os.read(fd, 65536)
        except OSError:
            data = b""
        with arrived:
            chunks.append(budget.take(data))
            arrived.notify_all()
        if not data:
            return


def _reader(fd, chunks, budget, arrived=None):
    thread = threading.Thread(target=_read_until_hangup,
                              args=(fd, chunks, arrived or threading.Condition(), budget))
    thread.start()
    return thread


def _type_when_asked(proc, keyboard, keys, chunks, arrived, deadline):
    """Types each (prompt, typed) pair's keys on the terminal `keyboard` once its prompt has
    appeared in `chunks` (what the program wrote where it prompts) after the prompt before;
    none after a prompt that does not appear before the deadline. Returns whether the program
    was still running at each typing."""
    seen = 0  # where the next prompt is looked for
    for prompt, typed in keys:
        with arrived:
            while True:
                at = b"".join(chunks).find(prompt, seen)
                if at >= 0 or (chunks and not chunks[-1]):
                    break
                if not arrived.wait(max(0, deadline - time.monotonic())):
                    break
        if at < 0:
            return False
        seen = at + len(prompt)
        time.sleep(_TYPING_GRACE)
        waiting = proc.poll() is None
        os.write(keyboard, typed)
        if not waiting:
            return False
    return True


def _answer_when_asked(proc, dialogue, out_chunks, arrived, deadline):
    """Writes each answer of `dialogue` ((prompt, answer) pairs) into the program's standard
    input once its prompt has appeared on standard output after the one before, and then ends
    the input; an answer that is INTERRUPT sends SIGINT instead. Returns the first prompt that
    did not appear before the deadline, or None."""
    missed = None
    seen = 0  # where the next prompt is looked for
    for prompt, answer in dialogue:
        with arrived:
            while True:
                at = b"".join(out_chunks).find(prompt, seen)
                if at >= 0 or (out_chunks and not out_chunks[-1]):
                    break
                if not arrived.wait(max(0, deadline - time.monotonic())):
                    break
        if at < 0:
            missed = prompt
            break
        seen = at + len(prompt)
        if answer is INTERRUPT:
            proc.send_signal(signal.SIGINT)
            continue
        try:
            proc.stdin.write(answer)
            proc.stdin.flush()
        except BrokenPipeError:
            break
    try:
        proc.stdin.close()
    except BrokenPipeError:
        pass
    return missed


def run(kavlor, fake_time_lib, args=(), *, setup=None, stdin=b"", stdout=PIPE, stderr=PIPE,
        seconds=DEFAULT_SECOND, open_files=0, file_size=0, address_space=0, timeout=TIMEOUT,
        keys=None, failing_write=None, dialogue=None, folder=None, label=None,
        broken_pipe_ignored=False):
    """Runs the program once in a scratch folder of its own and returns a Result.

    setup: files to make in the scratch folder (see write_files), or a function of its path.
    stdin, stdout, stderr: how each stream is connected (see the names above); a stdin and a
    stdout that are both TERMINAL are one terminal, and a stderr that is TERMINAL is that of
    stdin, else that of stdout, else one of its own. A TERMINAL stdout's screen is the
    result's stdout (stderr's lines included, where it is the same terminal); otherwise a
    TERMINAL stderr's screen is the result's stderr. A FILE stdout's bytes are its stdout.
    open_files: a limit on open descriptors for the run (0: none).
    file_size: a limit in bytes on the size of a file the run writes (0: none); SIGXFSZ is
    ignored then, so a write past it fails with EFBIG.
    address_space: a limit in bytes on the run's virtual memory, as `ulimit -v` sets it (0:
    none).
    keys: with stdin TERMINAL, (prompt, typed), or a list of such pairs: `typed` is typed on
    it once `prompt` has appeared on stderr (on its terminal, where it is TERMINAL) after the
    prompt of the pair before; Result.waited_for_keys tells whether the program still ran
    each time.
    failing_write: Faults, or (stream, n): the n-th write of that stream fails (see
    run_environment).
    broken_pipe_ignored: the program starts with SIGPIPE ignored, as after `trap '' PIPE`.
    dialogue: (prompt, answer) pairs: standard input and output are pipes, and each answer is
    written once its prompt has shown on standard output, as a front end or an expect script
    would; Result.missed_prompt names the first prompt that never came (stdin is ignored).
    folder: a name (bytes or str); the run happens in a folder of that name inside the
    scratch folder, which setup and the snapshots then see as the scratch folder.
    label: the name of the case, printed at once when the run has to be stopped.
    A run that outlives `timeout` or writes more than OUTPUT_LIMIT is killed (Result.hung).
    Raises HostOnly for a run the emulator cannot give, before anything is started.
    """
    if _emulator and stdout in HOST_ONLY:
        raise HostOnly(stdout)
    result = Result()
    with tempfile.TemporaryDirectory(prefix="kavlor-run-") as top:
        scratch = os.path.join(top, os.fsdecode(folder)) if folder else top
        os.makedirs(scratch, exist_ok=True)
        if callable(setup):
            setup(scratch)
        elif setup:
            write_files(scratch, setup)
        result.files_before = snapshot(scratch)
        env = run_environment(fake_time_lib, seconds, failing_write)
        command = command_line(kavlor, args, env)
        if stdout in STDBUF_MODES:
            command = ["stdbuf", STDBUF_MODES[stdout], *command]
        # stdin's bytes or file stand apart from the names of the other ways.
        stdin_way = stdin if isinstance(stdin, str) else None
        to_close = [fd for fd, how in ((0, stdin_way), (1, stdout), (2, stderr)) if how == CLOSED]

        def prepare_child():
            if broken_pipe_ignored:
                signal.signal(signal.SIGPIPE, signal.SIG_IGN)  # ignored stays so across exec
            if open_files:
                resource.setrlimit(resource.RLIMIT_NOFILE, (open_files, open_files))
            if file_size:
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size, file_size))
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # ignored stays so across exec
            if address_space:
                resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
            for fd in to_close:
                os.close(fd)

        if keys and isinstance(keys[0], bytes):
            keys = [keys]
        opened = []  # what this process opened for the child and closes after it
        slaves = []  # the terminals' slave sides, which it closes once the child holds them
        master = None    # the terminal side this process reads the screen from
        keyboard = None  # and types into
        try:
            if dialogue is not None:
                stdin_stream = subprocess.PIPE
            elif stdin_way == TERMINAL:
                keyboard, stdin_stream = terminal_pair(keyboard=True)
                slaves.append(stdin_stream)
            elif isinstance(stdin, bytes):
                stdin_stream = tempfile.TemporaryFile()
                opened.append(stdin_stream)
                stdin_stream.write(stdin)
                stdin_stream.seek(0)
            elif isinstance(stdin, pathlib.Path) or stdin_way == DEVNULL:
                stdin_stream = open(stdin, "rb")
                opened.append(stdin_stream)
            elif stdin_way == PIPE_AT_END:
                stdin_stream = subprocess.PIPE
            elif stdin_way == DIRECTORY:
                stdin_stream = os.open(scratch, os.O_RDONLY | os.O_DIRECTORY)
                opened.append(stdin_stream)
            else:
                stdin_stream = subprocess.DEVNULL  # replaced by a closed descriptor in the child
            if stdout in (DEVNULL, FULL):
                stdout_stream = open(stdout, "wb")
                opened.append(stdout_stream)
            elif stdout == TERMINAL and keyboard is not None:
                master, stdout_stream = keyboard, stdin_stream
            elif stdout in (TERMINAL, HANGUP):
                master, stdout_stream = terminal_pair()
                slaves.append(stdout_stream)
            elif stdout == FILE:
                stdout_stream = tempfile.TemporaryFile()
                opened.append(stdout_stream)
            else:
                stdout_stream = subprocess.PIPE  # also replaced in the child when closed
            if stderr != TERMINAL:
                stderr_stream = subprocess.PIPE if stderr == PIPE else subprocess.DEVNULL
            elif keyboard is not None:
                master, stderr_stream = keyboard, stdin_stream
            elif stdout == TERMINAL:
                stderr_stream = stdout_stream
            else:
                master, stderr_stream = terminal_pair()
                slaves.append(stderr_stream)
            # A preexec function is unsafe in a threaded caller: only where it has work.
            proc = subprocess.Popen(command, cwd=scratch,
                                    env=env,
                                    stdin=stdin_stream, stdout=stdout_stream,
                                    stderr=stderr_stream,
                                    preexec_fn=prepare_child
                                    if open_files or file_size or address_space or to_close
                                    or broken_pipe_ignored
                                    else None)
            if proc.stdin and dialogue is None:
                proc.stdin.close()  # a pipe whose writer closes at once
            # Only the child may hold a terminal's slave side, or its end is never seen.
            while slaves:
                os.close(slaves.pop())
            budget = _Budget(proc)
            screen_chunks, out_chunks, err_chunks = [], [], []
            arrived = threading.Condition()
            if stdout == READER_QUITS:
                out_chunks.append(os.read(proc.stdout.fileno(), 100))
                proc.stdout.close()
                out_chunks.append(b"")
            if stdout == HANGUP:
                screen_chunks.append(os.read(master, 65536))
                os.close(master)
                master = None
                screen_chunks.append(b"")  # what the screen showed ends here
            # Keys are typed once their prompt shows where the program writes it: stderr, or
            # the terminal that stderr is on.
            prompted_on = screen_chunks if stderr == TERMINAL else err_chunks
            readers = ([_reader(master, screen_chunks, budget,
                                arrived if stderr == TERMINAL else None)]
                       if master is not None else [])
            if proc.stdout and not proc.stdout.closed:
                readers.append(_reader(proc.stdout.fileno(), out_chunks, budget,
                                       arrived if dialogue is not None else None))
            if proc.stderr:
                readers.append(_reader(proc.stderr.fileno(), err_chunks, budget,
                                       arrived if dialogue is None else None))
            deadline = time.monotonic() + timeout
            if dialogue is not None:
                result.missed_prompt = _answer_when_asked(proc, dialogue, out_chunks, arrived,
                                                          deadline)
            if keys:
                result.waited_for_keys = _type_when_asked(proc, keyboard, keys, prompted_on,
                                                          arrived, deadline)
            try:
                proc.wait(timeout=max(0, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                result.stopped = f"the run did not end within {timeout} s"
            for reader in readers:
                reader.join(timeout)
            for stream in (proc.stdout, proc.stderr):
                if stream:
                    stream.close()
            if budget.spent:
                result.stopped = (f"the run wrote more than {OUTPUT_LIMIT} bytes to its standard "
                                  "streams and was stopped")
            elif proc.returncode == -signal.SIGXFSZ:
                result.stopped = f"the run wrote a file of more than {OUTPUT_LIMIT} bytes"
            result.hung = bool(result.stopped)
            if isinstance(stdin, bytes) and dialogue is None:
                result.stdin_read = os.lseek(stdin_stream.fileno(), 0, os.SEEK_CUR)
            if result.hung and label is not None:
                print(f"STOPPED {label}: {result.stopped}", flush=True)
            if stdout in (TERMINAL, HANGUP):
                out = b"".join(screen_chunks)
            elif stdout == FILE:
                stdout_stream.seek(0)
                out = stdout_stream.read()
            else:
                out = b"".join(out_chunks)
            result.stdout = unnamed(out, top)
            screen_is_stderr = stderr == TERMINAL and stdout != TERMINAL
            result.stderr = unnamed(b"".join(screen_chunks if screen_is_stderr else err_chunks),
                                    top)
            result.status = None if result.hung else proc.returncode
        finally:
            for stream in opened:
                if isinstance(stream, int):
                    os.close(stream)
                else:
                    stream.close()
            for fd in slaves:
                os.close(fd)
            for fd in {master, keyboard} - {None}:
                os.close(fd)
        result.files = snapshot(scratch)
    return result


def shorten(data, limit=200):
    """The bytes as a Python literal, cut after `limit` bytes."""
    return repr(data if len(data) <= limit else data[:limit] + b"...")


def _first_difference(a, b):
    """The offset of the first byte where `a` and `b` differ, or the shorter one's length;
    block by block, so that outputs of hundreds of megabytes are compared in moments."""
    n, at, block = min(len(a), len(b)), 0, 65536
    while at < n and a[at:at + block] == b[at:at + block]:
        at += block
    return next((i for i in range(at, min(n, at + block)) if a[i] != b[i]), n)


# How far past the first difference the diff of the lines goes: a diff of a run that printed
# for ever would take longer than the run itself.
DIFF_REACH = 65536


def show_bytes_diff(label, expected, actual, names=("expected", "actual")):
    """A unified diff of the lines, with every byte visible, and the first differing offset."""
    at = _first_difference(expected, actual)
    lines = [f"{label} differs at byte {at} ({names[0]} {len(expected)} bytes, "
             f"{names[1]} {len(actual)})"]
    # The bytes around the difference, which a diff of long lines would not show.
    width = max(len(n) for n in names) + 1
    start = max(0, at - 60)
    for name, data in zip(names, (expected, actual)):
        lines.append(f"  {name + ':':{width}} ...{repr(data[start:at + 60])[2:-1]}...")

    def visible(data):
        # A line of megabytes would drown the report: its start is enough to see it.
        return [shorten(line, 300)[2:-1]
                for line in data[:at + DIFF_REACH].splitlines(keepends=True)]

    diff = list(difflib.unified_diff(visible(expected), visible(actual),
                                     f"{names[0]} {label}", f"{names[1]} {label}", n=3,
                                     lineterm=""))
    limit = 60
    lines += ["  " + d for d in diff[:limit]]
    if len(diff) > limit:
        lines.append(f"  ... {len(diff) - limit} more diff lines")
    if max(len(expected), len(actual)) > at + DIFF_REACH:
        lines.append(f"  (the diff ends {DIFF_REACH} bytes after the first difference)")
    return lines


def add_row_filter(parser):
    parser.add_argument("rows", nargs="*", metavar="ROW",
                        help="run only rows whose name holds this")


def holding(wanted):
    """A filter of rows: those whose name holds one of the texts `wanted`; all, when none."""
    return lambda row: not wanted or any(part in row.name for part in wanted)


def unmatched(wanted, rows):
    """Prints a failure for each text of `wanted` that no row's name holds, since a filter
    that selects nothing would pass having tested nothing; returns how many there are."""
    missing = [part for part in wanted if not any(part in row.name for row in rows)]
    for part in missing:
        report(part, ["no row's name holds this"])
    return len(missing)


def run_table(label, rows, check, keep=None, failed=0):
    """Checks each row (anything with a name) that keep(row) keeps; check(row) returns its
    problems. Prints the failures and a count, and returns the exit status: 1 on a failure,
    else SKIPPED where every row kept was skipped as host only (see HOST_ONLY), else 0;
    `failed` counts failures found before."""
    if not rows:
        print(f"FAIL {label}: the table has no rows", flush=True)
        return 1
    names = [row.name for row in rows]
    named_twice = sorted({n for n in names if names.count(n) > 1})
    if named_twice:
        print(f"FAIL rows named twice: {named_twice}")
        return 1
    passed = skipped = 0
    for row in rows:
        if keep and not keep(row):
            continue
        try:
            problems = check(row)
        except HostOnly as host_only:
            print(f"SKIP {row.name}: under the emulator, {host_only.reason}")
            skipped += 1
            continue
        if report(row.name, problems):
            passed += 1
        else:
            failed += 1
    shown = f", {skipped} skipped (host only)" if skipped else ""
    print(f"{label}: {passed} passed, {failed} failed{shown}", flush=True)
    if failed:
        return 1
    return SKIPPED if skipped and not passed else 0


def report(name, problems):
    """Prints a failed check with its problems; returns whether it passed."""
    if problems:
        print(f"FAIL {name}\n" + "".join(f"  {problem}\n" for problem in problems), end="",
              flush=True)
    return not problems
