#include "check/out_of_memory.hpp"

#include <cstdlib>
#include <new>

#include "base/message_line.hpp"
#include "check/check_program.hpp"

namespace {

// The file under way, for the message.
struct check_under_way {
    const char* path = nullptr;
    int status = check_failed;
};
check_under_way under_way;

// Composes the message on the stack and ends at once: nothing may ask for memory again, and
// the report, unwritten, is not worth a half.
void say_out_of_memory() {
    {
        message_line line(check_program_name);
        line.text("out of memory");
        if (under_way.path != nullptr) {
            line.text(" while checking ").name(under_way.path);
        }
    }
    std::_Exit(under_way.status);
}

}  // namespace

void end_when_out_of_memory() {
    std::set_new_handler(say_out_of_memory);
}

void name_file_being_checked(const char* path, int status) {
    under_way = {path, status};
}
