// map.hpp: the field: its brick and ball lists and the remaining-bricks counter, which the
// entities keep (map_setup builds and releases it).
#pragma once

#include <cstdint>

namespace cirkulon {

struct bricker;
struct roller;

struct map {
    bricker *brickers;       // head of the brick list; the mother brick after set-up
    roller *rollers;         // head of the ball list
    void *spare;             // set and read by nothing
    std::int32_t remaining;  // ordinary bricks not yet counted; -1 once the mother falls
    std::int32_t ball_count; // balls in the list, kept by the ball module for its limit
};

} // namespace cirkulon
