// bricker.hpp: the bricks: ordinary glowing bricks and the red mother brick at the centre.
#pragma once

#include "rules/toolkit_sphere.hpp"

#include <cstdint>

namespace cirkulon {

struct color3 {
    float r;
    float g;
    float b;
};

struct bricker {
    vec3 pos;               // x, z: the plane point of (r, theta, phi); y: height above the field
    float r;                // field units from the centre, as created
    float theta;            // degrees, in the paddle's sense, as created
    float phi;              // as created, ignored by the conversions
    color3 color;           // colour of the core sphere
    float core_radius;      // inner coloured sphere, drawing only
    float halo_radius;      // outer white sphere; also the hit distance and the resting height
    float fall_speed;       // field units per ms, sinking in and falling away
    float spare;            // 0.01, read by nothing
    std::uint8_t is_mother; // 1 for the mother brick
    std::uint8_t is_hit;    // 1 once counted; from then on it falls
    bricker *next;          // next brick in the field's list
};

// Makes an ordinary brick with a random colour, lifted by a random height, and pushes it at
// the head of the field's brick list. Draws red, green, blue, then the height from rand().
void bricker_create(float r, float theta, float phi, float core_radius, float halo_radius);

// Makes the red mother brick, standing in the field from the start, and pushes it at the head.
void bricker_mother_create(float r, float theta, float phi);

// Sinks new bricks, tests standing ones against every ball (counting hits and bouncing the
// balls), lets hit bricks fall and removes them far below the field.
void bricker_update();

} // namespace cirkulon
