/*
 * Scripts the dice through current_profile.scripted_draw, a plain function pointer that carries no
 * object, so the script is shared state and a new scripted_dice replaces it.
 */
#include "tests/support/scripted_dice.hpp"

#include "profile/profile_state.hpp"

namespace {

struct script {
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

}  // namespace

int draw_for_face(std::int32_t face, std::int32_t sides) {
    // Rounds up: face 3 of 6 gives 200005 / 6 = 33334.
    return static_cast<int>(((face - 1) * 100000 + sides - 1) / sides);
}

scripted_dice::scripted_dice(std::vector<int> draws) {
    active = script{std::move(draws), 0};
    current_profile.scripted_draw = scripted_draw;
}

scripted_dice::~scripted_dice() {
    current_profile.scripted_draw = nullptr;
}

void scripted_dice::faces(std::int32_t sides, std::initializer_list<std::int32_t> list) {
    for (std::int32_t face : list) {
        active.draws.push_back(draw_for_face(face, sides));
    }
}

std::size_t scripted_dice::taken() const {
    return active.next;
}
