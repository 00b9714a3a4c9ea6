#include "check/looked_up_keys.hpp"

#include <iterator>

#include "profile/rating_keys.hpp"
#include "text/fixed_keys.hpp"

std::vector<std::string> looked_up_keys() {
    std::vector<std::string> keys(std::begin(fixed_keys), std::end(fixed_keys));
    for_each_rating_key(
        [](const char* key, void* context) {
            static_cast<std::vector<std::string>*>(context)->emplace_back(key);
        },
        &keys);
    return keys;
}
