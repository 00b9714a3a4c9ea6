// Test support: dice whose draws are scripted, and a count of the draws taken.
#pragma once

#include <cstdint>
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
