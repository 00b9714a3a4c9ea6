#include "profile/dice.hpp"

#include <algorithm>
#include <cstdlib>

#include "profile/profile_state.hpp"

// The dice take remainders modulo 100000; a smaller generator range would leave most faces
// of every die unreachable.
static_assert(RAND_MAX >= 99999, "kavlor's dice need a C library whose RAND_MAX is at least 99999");
static_assert(max_draws_at_once <= sizeof(dice_generator::ahead) / sizeof(std::int32_t));

void seed_dice(unsigned seed) {
    dice_generator& dice = current_profile.dice;
#ifdef __GLIBC__
    dice.data = random_data{};
    // Cannot fail: the buffer is large enough and the record is there.
    initstate_r(seed, dice.state.data(), dice.state.size(), &dice.data);
#else
    std::srand(seed);
#endif
    dice.seeded = true;
    dice.next = dice.ahead.size();  // what was drawn before belongs to the old seed
}

void draw_ahead() {
    dice_generator& dice = current_profile.dice;
    if (!dice.seeded) {
        seed_dice(1);  // as rand before any srand
    }
    // The numbers still waiting go first; the array is filled up behind them.
    const auto waiting = static_cast<std::ptrdiff_t>(dice.next);
    const auto kept = std::copy(dice.ahead.begin() + waiting, dice.ahead.end(), dice.ahead.begin());
    for (auto number = kept; number != dice.ahead.end(); ++number) {
#ifdef __GLIBC__
        random_r(&dice.data, &*number);
#else
        *number = std::rand();
#endif
    }
    dice.next = 0;
}

const std::int32_t* take_scripted_draws(std::size_t count) {
    dice_generator& dice = current_profile.dice;
    for (std::size_t i = 0; i < count && i < dice.scripted.size(); ++i) {
        dice.scripted[i] = current_profile.scripted_draw();
    }
    return dice.scripted.data();
}
