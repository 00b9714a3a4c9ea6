/*
 * Gives tests a known starting state and a way to read what the program writes. captured_output
 * sends the output channel to a file in memory and resets the program at both ends of its life;
 * the load helpers and feed_stdin supply input through temporary files. Failed system calls in the
 * stream and file helpers abort the test run.
 */
#include "tests/support/capture.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "base/run_settings.hpp"
#include "profile/dice.hpp"
#include "profile/profile_state.hpp"
#include "profile/rating_keys.hpp"
#include "text/output_channel.hpp"
#include "text/string_table.hpp"

void reset_program_state() {
    // What a test left gathered goes to its own destinations, not the next test's.
    hand_over_output();
    start_output_channel();
    release_string_table();
    settings = run_settings{};
    // Replaces the dice generator along with code and ratings, so seeding has to come after it.
    current_profile = profile_state{};
    seed_dice(1);  // as a run seeds its dice before anything draws
}

memory_stream::memory_stream() : stream_(open_memstream(&data_, &size_)) {
    if (stream_ == nullptr) {
        std::abort();
    }
}

memory_stream::~memory_stream() {
    std::fclose(stream_);
    std::free(data_);  // a stream's buffer outlives its closing
}

std::string memory_stream::text() {
    // The buffer pointer and size of a memory stream are only up to date after a flush or close.
    std::fflush(stream_);
    return std::string(data_, size_);
}

memory_file::memory_file() : fd_(memfd_create("kavlor-test", MFD_CLOEXEC)) {
    if (fd_ < 0) {
        std::abort();
    }
}

memory_file::~memory_file() {
    close(fd_);
}

int memory_file::new_descriptor() const {
    // Asks for a descriptor of 3 or higher, which keeps clear of the standard streams. The caller
    // may close it; fd_ stays open for text().
    const int fd = fcntl(fd_, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) {
        std::abort();
    }
    return fd;
}

std::string memory_file::text() const {
    struct stat facts {};
    if (fstat(fd_, &facts) != 0) {
        std::abort();
    }
    std::string bytes(static_cast<std::size_t>(facts.st_size), '\0');
    for (std::size_t done = 0; done < bytes.size();) {
        // pread leaves the file offset alone, which the duplicates share, so reading in mid-test
        // does not move the place of the next write. It may return fewer bytes than asked, hence
        // the loop.
        const ssize_t got =
            pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got <= 0) {
            std::abort();
        }
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

captured_output::captured_output() {
    reset_program_state();
    attach_output_file(file_.new_descriptor(), "memory");
    turn_screen_off();
}

captured_output::~captured_output() {
    // Runs before file_ is destroyed, so output still gathered has somewhere to go.
    reset_program_state();
}

std::string captured_output::text() {
    hand_over_output();
    return file_.text();
}

int load_strings(std::string_view contents, std::span<const key_name> known) {
    temp_dir dir;
    const std::string path = dir.write("kavlor.str", contents);
    return load_string_table(path.c_str(), known);
}

int load_strings(std::string_view contents) {
    return load_strings(contents, known_keys);
}

void feed_stdin(std::string_view contents) {
    static temp_dir dir;  // lives until the tests end, so the file stays readable
    const std::string path = dir.write("stdin", contents);
    if (std::freopen(path.c_str(), "rb", stdin) == nullptr) {
        std::abort();
    }
}

// Inserted text is not searched again: replacing a with aa in "aba" gives "aabaa". `from` must not
// be empty, as the search would then never move forward.
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from)) {
        result.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return result.append(text);
}
