/*
 * Checks the die arithmetic, the limit function and the seeding of the dice. The arithmetic tests
 * feed chosen raw draws through scripted_dice, so an expected face follows from the draw alone.
 * The seeding tests run the real generator through seed_dice and next_draw, and compare its
 * numbers with rand's or with an earlier run of the same seed.
 */
#include "profile/dice.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "profile/profile_state.hpp"
#include "tests/support/scripted_dice.hpp"

namespace {

// The script holds a single draw and is built anew for each call, so no call depends on draws left
// by another.
std::int32_t roll_with(int draw, std::int32_t sides) {
    scripted_dice dice({draw});
    return roll(sides);
}

TEST(Roll, EveryRemainderGivesItsFace) {
    // Over the whole range of remainders, each face of a die covers the remainders m with
    // (face - 1) * 100000 <= m * sides < face * 100000.
    for (std::int32_t sides : {2, 6, 9, 20, 256}) {
        for (int m = 0; m < 100000; ++m) {
            const std::int32_t face = roll_with(m, sides);
            // Together the two bounds admit exactly one face. For m = 16667 and 6 sides the
            // product is 100002, which lies in [100000, 200000), so the face must be 2.
            ASSERT_LE(static_cast<std::int64_t>(face - 1) * 100000, std::int64_t{m} * sides)
                << "sides " << sides << " remainder " << m;
            ASSERT_LT(std::int64_t{m} * sides, static_cast<std::int64_t>(face) * 100000)
                << "sides " << sides << " remainder " << m;
        }
    }
}

TEST(Roll, FaceBoundaries) {
    struct row {
        int draw;
        std::int32_t sides;
        std::int32_t face;
    };
    // Pairs such as 16666 and 16667 straddle a boundary: times 6 they give 99996 and 100002, hence
    // faces 1 and 2. Draws of 100000 and more show the remainder being taken first.
    const row rows[] = {
        {0, 6, 1},         {99999, 6, 6},      {100000, 6, 1}, {16666, 6, 1}, {16667, 6, 2},
        {83333, 6, 5},     {83334, 6, 6},      {99999, 9, 9},  {0, 20, 1},    {99999, 20, 20},
        {2099999, 20, 20}, {2147483647, 6, 6},  // 2147483647 % 100000 = 83647
    };
    for (const row& r : rows) {
        EXPECT_EQ(roll_with(r.draw, r.sides), r.face) << "draw " << r.draw << " sides " << r.sides;
    }
}

TEST(Roll, SidesAreLimitedTo2Through256) {
    for (std::int32_t sides : {1, 0, -5, INT32_MIN}) {
        // Two draws are needed to pin two sides: 99999 * 2 / 100000 + 1 is 2, while 49999 * 2 /
        // 100000 + 1 is 1.
        EXPECT_EQ(roll_with(99999, sides), 2) << sides;
        EXPECT_EQ(roll_with(49999, sides), 1) << sides;
    }
    for (std::int32_t sides : {257, 1000, INT32_MAX}) {
        // The highest remainder tells the limit apart from its neighbour: with 257 sides let
        // through, the face would be 257.
        EXPECT_EQ(roll_with(99999, sides), 256) << sides;
    }
}

TEST(Roll, TakesOneDrawPerDie) {
    scripted_dice dice;
    roll(6);
    roll(20);
    // A number of sides that gets limited must still cost one draw, or later rolls would shift.
    roll(1000);
    EXPECT_EQ(dice.taken(), 3u);
}

TEST(SeedDice, DrawsWhatRandDrawsAfterTheSameSeed) {
    // 0 and 1 seed the same in the C library; the others are a time seed and the extremes.
    // All of rand's numbers are drawn first: where the dice have no generator of their own
    // they draw from rand's.
    constexpr int draws = 1000000;
    std::vector<int> expected(draws);
    for (const unsigned seed : {0u, 1u, 2u, 20261220u, 1766200000u, UINT_MAX}) {
        std::srand(seed);
        for (int& number : expected) {
            number = std::rand();
        }
        seed_dice(seed);
        for (int i = 0; i < draws; ++i) {
            const int drawn = next_draw();
            ASSERT_EQ(drawn, expected[static_cast<std::size_t>(i)])
                << "seed " << seed << ", draw " << i;
        }
    }
}

TEST(SeedDice, SeedingAgainStartsTheSameRowAgain) {
    seed_dice(77);
    const int first = next_draw();
    const int second = next_draw();
    // Another seed and a draw move the generator elsewhere, so the repeat below must come from
    // seeding alone.
    seed_dice(78);
    next_draw();
    seed_dice(77);
    EXPECT_EQ(next_draw(), first);
    EXPECT_EQ(next_draw(), second);
}

TEST(Bound, LimitsToTheRange) {
    struct row {
        std::int32_t value, low, high, expected;
    };
    // In {5, 10, 3, 3} low is above high: 5 is raised to 10, then cut to 3, so high wins.
    const row rows[] = {{20, 0, 15, 15}, {-3, 0, 15, 0},        {9, 0, 15, 9},
                        {15, 0, 15, 15}, {0, 0, 15, 0},         {51, 0, 50, 50},
                        {5, 10, 3, 3},   {INT32_MIN, 0, 15, 0}, {INT32_MAX, 0, 50, 50}};
    for (const row& r : rows) {
        EXPECT_EQ(bound(r.value, r.low, r.high), r.expected)
            << r.value << " in " << r.low << ".." << r.high;
    }
}

}  // namespace
