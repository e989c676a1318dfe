// player.hpp: the paddle, which runs on the ring around the field and carries the bonus timers.
#pragma once

#include "rules/toolkit_sphere.hpp"

namespace cirkulon {

constexpr float kPaddleRing = 45.0f;   // field units from the centre
constexpr float kPaddleSpeed = 0.075f; // degrees per ms: a full turn in 4.8 s
constexpr float kPaddleWidth = 4.0f;   // half-width in field units

struct player {
    vec3 pos;               // plane point of (r, theta, phi); y is 0
    float r;                // field units from the centre
    float theta;            // degrees; never wrapped, it grows and shrinks without bound
    float phi;              // always 0, ignored by the conversions
    float speed;            // turning rate, degrees per ms
    float width;            // current half-width along the ring's tangent, field units
    float base_width;       // half-width restored when the size bonus ends
    float transverser_tick; // pass-through bonus timer, ms or kBonusOff
    float speed_tick;       // speed bonus timer, ms or kBonusOff
    float spare_tick;       // unused timer slot, always kBonusOff
    float inverser_tick;    // inversion bonus timer, ms or kBonusOff
    float size_tick;        // bigger/smaller bonus timer, ms or kBonusOff
};

// Creates the paddle of the given index on the ring at angle 0. Without memory for it the slot
// stays empty, and play cannot start.
void player_create(int index);

// Releases the paddle of the given index, once its game is over; its slot is then empty.
void player_release(int index);

// Turns the paddle by the turn flags, places it, and ends the size bonus when it is due.
void player_update(int index);

} // namespace cirkulon
