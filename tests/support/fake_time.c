/* Test support only: loaded with LD_PRELOAD, it makes time() return the seconds held in
   KAVLOR_FAKE_TIME, so two test runs roll the same dice. */
#include <stdlib.h>
#include <time.h>

time_t time(time_t* result) {
    const char* text = getenv("KAVLOR_FAKE_TIME");
    time_t now = text ? (time_t)strtoll(text, NULL, 10) : 0;
    if (result) {
        *result = now;
    }
    return now;
}
