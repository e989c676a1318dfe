// roller.hpp: the balls: record, creation, motion against the paddle and the bricks.
#pragma once

#include "rules/toolkit_sphere.hpp"

namespace cirkulon {

constexpr float kBallSpeed = 0.015f; // field units per ms
constexpr float kBallRadius = 0.4f;  // field units

// At most this many balls are alive at once. A held split key doubles the balls every key
// repeat; past the limit a new ball is simply missing, as if it could not be allocated.
constexpr int kBallLimit = 4096;

struct roller {
    float speed;  // field units per ms along dir; also the sinking rate
    float radius; // field units: drawing, the paddle band, resting height, brick hits
    float r;      // polar distance from the centre
    float theta;  // degrees: as created (paddle sense) until the first committed move,
                  // then as cart2sphere measures it (the opposite sense)
    float phi;    // 0 after any move; ignored by the conversions
    vec3 pos;     // x, z in the field plane, y the height above it
    vec3 dir;     // direction of travel, not of unit length: ground speed is speed * |dir|
    roller *next; // next ball in the field's list
};

// Makes a ball at the polar point (r, theta), one unit above the field, heading (dx, dy, dz),
// and pushes it at the head of the field's ball list.
void roller_create(float r, float theta, float phi, float dx, float dy, float dz);

// Moves every ball, bounces it off the paddle, lets it sink or fall away and removes it once
// it is far below. Ends play (lost) when no ball is left.
void roller_update();

// Turns the ball away from a point: its new direction runs from the point through the ball's
// stored position, max-normalised in the plane. A ball exactly on the point reverses instead.
void roller_turn_away(roller &ball, vec3 point);

} // namespace cirkulon
