/* Test support only: loaded with LD_PRELOAD, it makes chosen writes of one descriptor fail, the
   way a disk that was full for a moment fails them: such a write reports an error and its bytes
   are lost, and every other write succeeds. So a run can lose output although every later
   write and the closing succeed, and only the program's own count of failures still knows. It
   can also cut writes short, interrupt them, and make the closing fail.

   KAVLOR_FAILING_STREAM  "stdout" (descriptor 1, and the C library's stream of it, whose
                          buffer going out counts as one write), or the path of a file exactly
                          as the program passes it to open (the value of its -o); each opening
                          of that path for writing is counted afresh
   KAVLOR_FAILING_WRITE   which write(2) calls on that descriptor fail, counting from 1 (default
                          1). A list of numbers, separated by commas ("2,20"); a '+' behind a
                          number ("3+") fails that write and every one after it, as on a disk
                          that stays full. Each may name its errno behind a colon, by number
                          or as ENOSPC, EIO, EFBIG, EPIPE or EINTR ("2:ENOSPC,20:EIO",
                          "5+:EIO"), or "0" for a failure that sets none; the default is
                          ENOSPC. EINTR is a write that a signal interrupted before it wrote
                          anything, which the program must try again. "none" fails no write.
   KAVLOR_SHORT_WRITES    a number: every write to that descriptor writes at most that many
                          bytes, as a pipe or a slow device may, and reports how many it wrote
   KAVLOR_FAILING_CLOSE   an errno, by number or name: closing the file's descriptor closes it
                          and then reports that error, as a file system that writes the data
                          out only then may */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum { most_failures = 16 };

struct failure {
    long write;
    int persistent; /* every write from this one on fails */
    int error;
};

/* The one descriptor watched, and what happens to its writes. */
static struct {
    int fd; /* -1 while none is open */
    long writes;
    struct failure failures[most_failures];
    int failure_count;
    size_t short_writes; /* 0: none */
} watched = {-1, 0, {{0, 0, 0}}, 0, 0};

static void* next_function(const char* name) {
    void* found = dlsym(RTLD_NEXT, name);
    if (found == NULL) {
        abort();
    }
    return found;
}

static int errno_named(const char* text, char** end) {
    static const struct {
        const char* name;
        int error;
    } names[] = {
        {"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EFBIG", EFBIG}, {"EPIPE", EPIPE}, {"EINTR", EINTR}};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        size_t length = strlen(names[i].name);
        if (strncmp(text, names[i].name, length) == 0) {
            *end = (char*)text + length;
            return names[i].error;
        }
    }
    return (int)strtol(text, end, 10);
}

/* Reads KAVLOR_FAILING_WRITE and KAVLOR_SHORT_WRITES into the watched descriptor's record. */
static void read_failures(void) {
    const char* text = getenv("KAVLOR_FAILING_WRITE");
    watched.failure_count = 0;
    watched.writes = 0;
    if (text == NULL || *text == '\0') {
        text = "1";
    }
    if (strcmp(text, "none") == 0) {
        text = "";
    }
    while (*text != '\0' && watched.failure_count < most_failures) {
        char* end = NULL;
        struct failure* f = &watched.failures[watched.failure_count++];
        f->write = strtol(text, &end, 10);
        if (f->write < 1) {
            f->write = 1;
        }
        f->persistent = *end == '+';
        end += f->persistent;
        f->error = ENOSPC;
        if (*end == ':') {
            f->error = errno_named(end + 1, &end);
        }
        text = *end == ',' ? end + 1 : end + strlen(end);
    }
    const char* short_writes = getenv("KAVLOR_SHORT_WRITES");
    watched.short_writes = short_writes ? (size_t)strtoul(short_writes, NULL, 10) : 0;
}

/* The errno of write number `n`, or -1 when it does not fail. */
static int failure_of(long n) {
    for (int i = 0; i < watched.failure_count; ++i) {
        const struct failure* f = &watched.failures[i];
        if (n == f->write || (f->persistent && n > f->write)) {
            return f->error;
        }
    }
    return -1;
}

static int is_failing_path(const char* path) {
    const char* wanted = getenv("KAVLOR_FAILING_STREAM");
    return wanted != NULL && path != NULL && strcmp(wanted, path) == 0;
}

static ssize_t real_write(int fd, const void* data, size_t size) {
    static ssize_t (*library_write)(int, const void*, size_t);
    if (library_write == NULL) {
        library_write = (ssize_t(*)(int, const void*, size_t))next_function("write");
    }
    return library_write(fd, data, size);
}

/* A write to the watched descriptor: counted, and failed, cut short or carried out. */
static ssize_t watched_write(int fd, const void* data, size_t size) {
    int error = failure_of(++watched.writes);
    if (error >= 0) {
        errno = error;
        return -1;
    }
    if (watched.short_writes > 0 && size > watched.short_writes) {
        size = watched.short_writes;
    }
    return real_write(fd, data, size);
}

ssize_t write(int fd, const void* data, size_t size) {
    if (fd != watched.fd || fd < 0) {
        return real_write(fd, data, size);
    }
    return watched_write(fd, data, size);
}

/* Watches `fd`, just opened for writing at `path`, if it is the path to watch. */
static int opened(int fd, const char* path, int flags) {
    if (fd >= 0 && (flags & O_ACCMODE) != O_RDONLY && is_failing_path(path)) {
        watched.fd = fd;
        read_failures();
    }
    return fd;
}

/* Whether an opening with `flags` passes a mode, which is read only then. */
static int takes_mode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

/* Every opening, whatever its form, is openat's from the working folder or another. */
static int open_watched(int folder, const char* path, int flags, mode_t mode) {
    static int (*real_openat)(int, const char*, int, ...);
    if (real_openat == NULL) {
        real_openat = (int (*)(int, const char*, int, ...))next_function("openat");
    }
    return opened(real_openat(folder, path, flags, mode), path, flags);
}

/* Reads the mode that follows `flags` in a variadic opening, where one was passed. */
#define READ_MODE(mode, flags)                            \
    do {                                                  \
        if (takes_mode(flags)) {                          \
            va_list arguments;                            \
            va_start(arguments, flags);                   \
            (mode) = (mode_t)va_arg(arguments, unsigned); \
            va_end(arguments);                            \
        }                                                 \
    } while (0)

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    READ_MODE(mode, flags);
    return open_watched(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    READ_MODE(mode, flags);
    return open_watched(AT_FDCWD, path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    READ_MODE(mode, flags);
    return open_watched(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    READ_MODE(mode, flags);
    return open_watched(folder, path, flags, mode);
}

int close(int fd) {
    static int (*real_close)(int);
    if (real_close == NULL) {
        real_close = (int (*)(int))next_function("close");
    }
    const int result = real_close(fd);
    if (fd != watched.fd || fd < 0) {
        return result;
    }
    watched.fd = -1;
    const char* failure = getenv("KAVLOR_FAILING_CLOSE");
    if (result == 0 && failure != NULL && *failure != '\0') {
        char* end = NULL;
        errno = errno_named(failure, &end);
        return -1;
    }
    return result;
}

/* The C library's stream of standard output writes through a path of its own, which no
   definition of write reaches: it is replaced by one whose buffer goes out as a watched write,
   all of it, or nothing where the write fails. */
static ssize_t stream_write(void* cookie, const char* data, size_t size) {
    (void)cookie;
    size_t done = 0;
    while (done < size) {
        ssize_t n = watched_write(STDOUT_FILENO, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return done > 0 ? (ssize_t)done : 0; /* a cookie stream reports an error as 0 */
        }
        done += (size_t)n;
    }
    return (ssize_t)size;
}

/* Standard output is watched from the start; glibc lets a program assign stdout. */
__attribute__((constructor)) static void watch_stdout(void) {
    if (!is_failing_path("stdout")) {
        return;
    }
    watched.fd = STDOUT_FILENO;
    read_failures();
    cookie_io_functions_t functions = {NULL, stream_write, NULL, NULL};
    FILE* stream = fopencookie(NULL, "w", functions);
    if (stream != NULL) {
        stdout = stream;
    }
}
