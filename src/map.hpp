// map.hpp: the field: its brick and ball lists and the remaining-bricks counter.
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

// Builds the field: 150 random bricks, the mother brick, the counter and one ball in front of
// the paddle. Reads paddle 0, so it follows the paddle's creation. Without memory for the field
// record, map stays empty and play cannot start.
void map_create();

// Releases the field with every brick and ball in its lists, once its game is over and the next
// one begins; map is then empty.
void map_release();

} // namespace cirkulon
