/* Test support only: loaded with LD_PRELOAD, it makes chosen writes of one stream fail, the
   way a disk that was full for a moment fails them: such a write reports an error and its bytes
   are lost, and every other write succeeds. So a run can lose output although every later
   flush and the closing succeed, and only the stream's error flag still knows.

   KAVLOR_FAILING_STREAM  "stdout", or the path of a file exactly as the program passes it to
                          fopen (the value of its -o)
   KAVLOR_FAILING_WRITE   which writes of that stream fail, counting from 1 (default 1): the
                          stream's buffer going out to the system, not the program's calls.
                          A list of numbers, separated by commas ("2,20"); a '+' behind a
                          number ("3+") fails that write and every one after it, as on a disk
                          that stays full. Each may name its errno behind a colon, by number
                          or as ENOSPC, EIO, EFBIG or EPIPE ("2:ENOSPC,20:EIO", "5+:EIO"), or
                          "0" for a failure that sets none; the default is ENOSPC. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { most_failures = 16 };

struct failure {
    long write;
    int persistent; /* every write from this one on fails */
    int error;
};

struct failing_stream {
    FILE* real; /* the stream underneath: a file opened by the real fopen, or NULL for fd 1 */
    long writes;
    struct failure failures[most_failures];
    int failure_count;
};

static int errno_named(const char* text, char** end) {
    static const struct {
        const char* name;
        int error;
    } names[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EFBIG", EFBIG}, {"EPIPE", EPIPE}};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        size_t length = strlen(names[i].name);
        if (strncmp(text, names[i].name, length) == 0) {
            *end = (char*)text + length;
            return names[i].error;
        }
    }
    return (int)strtol(text, end, 10);
}

/* Reads KAVLOR_FAILING_WRITE into `stream`'s list of failures. */
static void read_failures(struct failing_stream* stream) {
    const char* text = getenv("KAVLOR_FAILING_WRITE");
    stream->failure_count = 0;
    if (text == NULL || *text == '\0') {
        text = "1";
    }
    while (*text != '\0' && stream->failure_count < most_failures) {
        char* end = NULL;
        struct failure* f = &stream->failures[stream->failure_count++];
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
}

/* The errno of write number `n`, or -1 when it does not fail. */
static int failure_of(const struct failing_stream* stream, long n) {
    for (int i = 0; i < stream->failure_count; ++i) {
        const struct failure* f = &stream->failures[i];
        if (n == f->write || (f->persistent && n > f->write)) {
            return f->error;
        }
    }
    return -1;
}

static ssize_t write_all(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return 0;
        }
        done += (size_t)n;
    }
    return (ssize_t)size;
}

static ssize_t write_or_fail(void* cookie, const char* data, size_t size) {
    struct failing_stream* stream = cookie;
    int error = failure_of(stream, ++stream->writes);
    if (error >= 0) {
        errno = error;
        return 0; /* a cookie stream's write reports an error as 0 bytes written */
    }
    return write_all(stream->real ? fileno(stream->real) : STDOUT_FILENO, data, size);
}

/* Standard output's stream is never closed, so its record is no allocation a leak check
   would report. */
static struct failing_stream stdout_stream;

static int close_stream(void* cookie) {
    struct failing_stream* stream = cookie;
    int result = stream->real ? fclose(stream->real) : 0;
    if (stream != &stdout_stream) {
        free(stream);
    }
    return result;
}

/* A stream whose writes go to `real` (or to fd 1 when `real` is NULL), with one of them
   failing. */
static FILE* failing_stream_over(FILE* real) {
    struct failing_stream* stream = real ? malloc(sizeof *stream) : &stdout_stream;
    if (stream == NULL) {
        return NULL;
    }
    stream->real = real;
    stream->writes = 0;
    read_failures(stream);
    cookie_io_functions_t functions = {NULL, write_or_fail, NULL, close_stream};
    FILE* result = fopencookie(stream, "w", functions);
    if (result == NULL && real) {
        free(stream);
    }
    return result;
}

static int is_failing_path(const char* path) {
    const char* wanted = getenv("KAVLOR_FAILING_STREAM");
    return wanted != NULL && path != NULL && strcmp(wanted, path) == 0;
}

static FILE* open_maybe_failing(const char* name, const char* path, const char* mode) {
    FILE* (*real_open)(const char*, const char*) =
        (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, name);
    if (real_open == NULL) {
        errno = ENOSYS;
        return NULL;
    }
    FILE* file = real_open(path, mode);
    if (file == NULL || !is_failing_path(path) || mode[0] != 'w') {
        return file;
    }
    FILE* failing = failing_stream_over(file);
    if (failing == NULL) {
        fclose(file);
    }
    return failing;
}

FILE* fopen(const char* path, const char* mode) {
    return open_maybe_failing("fopen", path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    return open_maybe_failing("fopen64", path, mode);
}

/* Standard output is replaced before main runs; glibc lets a program assign stdout. */
__attribute__((constructor)) static void replace_stdout(void) {
    if (!is_failing_path("stdout")) {
        return;
    }
    FILE* failing = failing_stream_over(NULL);
    if (failing != NULL) {
        stdout = failing;
    }
}
