/* The floor of a bulk run: what `kavlor -nCOUNT -s -oFILE` cannot do without, and nothing
   more. Each profile makes kavlor's 28 draws from the C library's generator without its lock
   (random_r on a state of its own, seeded with the time as kavlor seeds it) and adds its
   share of BYTES bytes, taken from a fixed text at a place the draws pick, to a 64 KiB buffer
   that goes out with one fwrite whenever it is full. scripts/bulk-benchmark gives it the
   count and the size of kavlor's own file, so both write the same number of bytes.

   Usage: bulk_floor COUNT BYTES FILE
   Exit status 0 when every byte was written, 1 when not, 2 for unusable arguments. */
#define _DEFAULT_SOURCE
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifndef __GLIBC__
#error "the floor draws with glibc's random_r"
#endif

/* Profile-like lines, to copy from. */
static const char template_text[] =
    "UPP: 785979\n\n"
    "Drive: Keeps a modest goal or two and gets there in the end.\n"
    "Alertness: Ordinary attention: sees what most people see.\n"
    "Devotion: Keeps small promises; big ones are another matter.\n"
    "Stamina: Sturdy; walks all day and still cooks supper.\n"
    "Leadership: Inspires trust; the crew follows without grumbling.\n"
    "Resilience: Bends under strain and needs help to stand up again.\n"
    "Talent: No knack for anything; even boiling water goes wrong.\n \n"
    "Condition: Recurring fevers; loses a few days every month.\n"
    "Injury: A torn shoulder; cannot raise the arm above the head.\n \n"
    "Composite score: 1.9 out of 5.0 \n \n\n\n\n";
#define TEMPLATE_SIZE (sizeof template_text - 1)
#define DRAWS_PER_PROFILE 28
#define BLOCK_SIZE 65536

static char block[BLOCK_SIZE];

/* Reads a whole decimal number; returns 1 and sets *value, or 0 when text is not one. */
static int read_count(const char* text, unsigned long long* value) {
    char* end = NULL;
    errno = 0;
    *value = strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && text[0] != '-';
}

int main(int argc, char** argv) {
    unsigned long long count = 0, bytes = 0;
    if (argc != 4 || !read_count(argv[1], &count) || !read_count(argv[2], &bytes) || count == 0 ||
        bytes / count > 1000000) {
        fputs("usage: bulk_floor COUNT BYTES FILE (COUNT at least 1)\n", stderr);
        return 2;
    }
    static _Alignas(int32_t) char state[128];
    struct random_data generator;
    memset(&generator, 0, sizeof generator);
    initstate_r((unsigned)time(NULL), state, sizeof state, &generator);

    FILE* out = fopen(argv[3], "wb");
    if (out == NULL) {
        perror(argv[3]);
        return 1;
    }
    size_t used = 0;
    int failed = 0;
    for (unsigned long long i = 0; i < count; ++i) {
        uint32_t pick = 0;
        for (int d = 0; d < DRAWS_PER_PROFILE; ++d) {
            int32_t draw = 0;
            random_r(&generator, &draw);
            pick += (uint32_t)draw % 100000u;
        }
        /* This profile's share: the shares add up to exactly BYTES. */
        size_t left = (size_t)(bytes * (i + 1) / count - bytes * i / count);
        size_t from = pick % TEMPLATE_SIZE;
        while (left > 0) {
            size_t n = TEMPLATE_SIZE - from;
            if (n > left) {
                n = left;
            }
            if (n > BLOCK_SIZE - used) {
                n = BLOCK_SIZE - used;
            }
            memcpy(block + used, template_text + from, n);
            used += n;
            left -= n;
            from = (from + n) % TEMPLATE_SIZE;
            if (used == BLOCK_SIZE) {
                failed |= fwrite(block, 1, used, out) != used;
                used = 0;
            }
        }
    }
    failed |= fwrite(block, 1, used, out) != used;
    failed |= fclose(out) != 0;
    if (failed) {
        fprintf(stderr, "bulk_floor: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
