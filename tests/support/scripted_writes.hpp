// Test support: writes to one descriptor that fail as a script says. The program writes with
// write(2) and knows of no script: the test program defines write itself, and its definition,
// which the program's code is linked to, fails the scripted writes while a script is alive and
// hands every other write to the C library.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// While alive, the writes to `fd` are counted from 1 and fail as the rows say; with
// `failing_from`, every write from that one on fails too (ENOSPC), as on a disk that stays
// full. Only one script is alive at a time.
class scripted_writes {
public:
    struct failure {
        int write;  // which write fails, from 1
        int error;  // its errno; 0 for a write that fails without saying why
    };
    scripted_writes(int fd, std::vector<failure> failures, int failing_from = 0);
    ~scripted_writes();
    scripted_writes(const scripted_writes&) = delete;
    scripted_writes& operator=(const scripted_writes&) = delete;

    // From now on each write that succeeds writes at most `bytes` bytes and says so, as a
    // write to a pipe or a slow device may.
    void cut_each_write_to(std::size_t bytes);
    // The writes to the descriptor so far, failed ones included.
    int writes() const;
    // The bytes of the writes that succeeded, in order: all of them, and each apart.
    std::string received() const;
    const std::vector<std::string>& each_received() const;
};
