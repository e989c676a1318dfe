// toolkit_sphere.cpp: polar geometry of the field, computed in double and rounded once.
#include "toolkit_sphere.hpp"

#include <cmath>

namespace cirkulon {

// Turns angles in degrees and points of the flat x-z field into one another; the polar forms
// ignore y and phi and give 0 for them. fmodf wraps by repeated steps of b, so b must be positive:
// by 360, -30 gives 330 and 360 stays 360. sphere2cart gives an angle of 90 a negative z, while
// cart2sphere takes z with its own sign.
float fmodf(float a, float b) {
    while (a > b) {
        a = static_cast<float>(static_cast<double>(a) - static_cast<double>(b));
    }
    while (a < 0) {
        a = static_cast<float>(static_cast<double>(a) + static_cast<double>(b));
    }
    return a;
}

float fabsf(float x) {
    if (x < 0) {
        return -x;
    }
    return x;
}

float deg2rad(float degrees) {
    return static_cast<float>(static_cast<double>(degrees) / 180.0 * kPi);
}

float rad2deg(float radians) {
    return static_cast<float>(static_cast<double>(radians) / kPi * 180.0);
}

vec3 sphere2cart(float r, float theta, float /*phi*/) {
    const double a = deg2rad(theta);
    return {static_cast<float>(std::cos(-a) * static_cast<double>(r)), 0.0f,
            static_cast<float>(std::sin(-a) * static_cast<double>(r))};
}

vec3 cart2sphere(float x, float /*y*/, float z) {
    const double px = x;
    const double pz = z;
    const float r = static_cast<float>(std::sqrt(std::pow(px, 2) + std::pow(pz, 2)));
    float theta = 90.0f;
    if (x != 0) {
        const float t = static_cast<float>(std::atan(pz / px));
        theta = rad2deg(t);
    }
    // atan covers -90 to 90, so the left half is turned by half a circle: (-1, 1) gives -45, then
    // 135.
    if (x < 0) {
        theta = static_cast<float>(static_cast<double>(theta) + 180.0);
    }
    return {r, theta, 0.0f};
}

vec3 normalize(float x, float y, float z) {
    // The larger of |x| and |z| divides both, and y passes through: (3, 7, -4) becomes (0.75, 7,
    // -1).
    const float m = fabsf(x) > fabsf(z) ? fabsf(x) : fabsf(z);
    return {static_cast<float>(static_cast<double>(x) / static_cast<double>(m)), y,
            static_cast<float>(static_cast<double>(z) / static_cast<double>(m))};
}

} // namespace cirkulon
