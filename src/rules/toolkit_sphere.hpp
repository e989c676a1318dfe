// toolkit_sphere.hpp: polar geometry of the field: conversions, the game's own modulo and norm.
#pragma once

namespace cirkulon {

// Three 32-bit floats: a plane position (x, y, z), y being the height above the field, or a
// polar triple (x = r, y = theta in degrees, z = phi) as cart2sphere returns it.
struct vec3 {
    float x;
    float y;
    float z;
};

// The double-precision pi that every angle conversion uses.
constexpr double kPi = 3.141592653589793;

// Modulo by repeated subtraction, rounding to float at each step: the result lies in [0, b],
// so a positive multiple of b gives b itself. Callers pass b > 0.
float toolkit_fmodf(float a, float b);

// Clears the sign of a negative value; -0 and NaN pass through unchanged.
float toolkit_fabsf(float x);

float deg2rad(float degrees);
float rad2deg(float radians);

// The polar point (r, theta) as (r cos theta, 0, -r sin theta): theta turns counter-clockwise
// seen from above. phi is ignored.
vec3 sphere2cart(float r, float theta, float phi);

// Back to (r, theta, 0). The angle comes out negated (-theta modulo 360, in [-90, 270]);
// a point on the z axis gets 90 whatever its side. y is ignored.
vec3 cart2sphere(float x, float y, float z);

// Divides x and z by the larger of |x| and |z| (a max-norm, not a Euclidean one); y passes
// through.
vec3 normalize(float x, float y, float z);

// Places a paddle, a brick or a ball at the polar point (r, theta, phi): the triple as given, and
// the plane point of it lifted by height (added in double, then rounded). Draws no random number.
template <typename Placed>
void place_polar(Placed &thing, float r, float theta, float phi, double height) {
    const vec3 v = sphere2cart(r, theta, phi);
    thing.pos = {v.x, static_cast<float>(static_cast<double>(v.y) + height), v.z};
    thing.r = r;
    thing.theta = theta;
    thing.phi = phi;
}

} // namespace cirkulon
