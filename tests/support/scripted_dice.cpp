#include "tests/support/scripted_dice.hpp"

#include <dlfcn.h>

#include <cstdlib>

namespace {

struct script {
    bool active = false;
    std::vector<int> draws;
    std::size_t next = 0;
};
script active;

int scripted_draw() {
    const int draw = active.next < active.draws.size() ? active.draws[active.next] : 0;
    // Advances past the end too, so taken() also counts draws answered with 0.
    ++active.next;
    return draw;
}

// The C library's own definition of `name`, which the one below stands in front of.
template <typename Function>
Function* library_function(const char* name) {
    void* found = dlsym(RTLD_NEXT, name);
    if (found == nullptr) {
        std::abort();
    }
    return reinterpret_cast<Function*>(found);
}

}  // namespace

#ifdef __GLIBC__
extern "C" int random_r(random_data* buffer, std::int32_t* result) noexcept {
    if (active.active) {
        *result = scripted_draw();
        return 0;
    }
    static const auto library_draw =
        library_function<int(random_data*, std::int32_t*) noexcept>("random_r");
    return library_draw(buffer, result);
}
#else
extern "C" int rand() {
    if (active.active) {
        return scripted_draw();
    }
    static const auto library_draw = library_function<int()>("rand");
    return library_draw();
}
#endif

int draw_for_face(std::int32_t face, std::int32_t sides) {
    // Rounds up: face 3 of 6 gives 200005 / 6 = 33334.
    return static_cast<int>(((face - 1) * 100000 + sides - 1) / sides);
}

scripted_dice::scripted_dice(std::vector<int> draws) {
    active = script{true, std::move(draws), 0};
}

scripted_dice::~scripted_dice() {
    active.active = false;
}

void scripted_dice::faces(std::int32_t sides, std::initializer_list<std::int32_t> list) {
    for (std::int32_t face : list) {
        active.draws.push_back(draw_for_face(face, sides));
    }
}

std::size_t scripted_dice::taken() const {
    return active.next;
}
