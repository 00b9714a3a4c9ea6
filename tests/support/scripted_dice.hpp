// Test support: dice whose draws are scripted, and a count of the draws taken. The program's
// dice draw from the C library's generator and know of no script: the test program defines
// the C library's draw itself (random_r with glibc, rand elsewhere), and its definition, which
// the program's code is linked to, hands out the script while one is alive and the C
// library's own numbers otherwise.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// A draw that makes a die of `sides` sides show `face`: the lowest remainder of that face.
int draw_for_face(std::int32_t face, std::int32_t sides);

// While alive, the dice take their draws from `draws` in order (then 0, which shows 1 on any
// die) and count them.
class scripted_dice {
public:
    explicit scripted_dice(std::vector<int> draws = {});
    ~scripted_dice();
    scripted_dice(const scripted_dice&) = delete;
    scripted_dice& operator=(const scripted_dice&) = delete;

    // Appends draws that show these faces on dice of `sides` sides.
    void faces(std::int32_t sides, std::initializer_list<std::int32_t> faces);
    std::size_t taken() const;
};
