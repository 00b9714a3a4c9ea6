/*
 * Runs an allocation that must fail in a child process, after the handler is set and a file is
 * named, and checks how that process ends: the exit status must be the one named with the path,
 * and standard error must hold one message and nothing else.
 */
#include "check/out_of_memory.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <new>

#include "check/check_program.hpp"

namespace {

// More than any machine can give: the allocation fails at once.
void allocate_too_much() {
    // Volatile makes the size a value read at run time, so the compiler cannot settle the outcome
    // of the call from a constant.
    volatile std::size_t size = std::numeric_limits<std::size_t>::max() / 2;
    ::operator delete(::operator new(size));
}

TEST(OutOfMemory, EndsAsAFileThatDoesNotLoadInsteadOfAborting) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer answers a failed allocation itself";
#endif
#if defined(KAVLOR_TESTS_UNDER_EMULATOR)
    GTEST_SKIP() << "the emulator cannot start a death test";
#endif
    struct row {
        const char* name;
        const char* path;
        int status;
        const char* message;  // a regular expression of the whole of standard error
    };
    const row rows[] = {
        {"the file", "fr\033.str", check_failed,
         "^kavlor-check: out of memory while checking fr\\\\x1B\\.str\n$"},
        {"the reference", "en.str", check_usage_error,
         "^kavlor-check: out of memory while checking en\\.str\n$"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EXIT(
            {
                end_when_out_of_memory();
                name_file_being_checked(r.path, r.status);
                allocate_too_much();
            },
            testing::ExitedWithCode(r.status), r.message);
    }
}

}  // namespace
