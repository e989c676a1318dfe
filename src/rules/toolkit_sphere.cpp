// toolkit_sphere.cpp: polar geometry of the field, computed in double and rounded once.
#include "rules/toolkit_sphere.hpp"

#include <cmath>
#include <optional>

namespace cirkulon {

namespace {

// Past this many whole turns the subtraction loop is taken many passes at a time. The paddle's
// angle is never wrapped, so a long game (or a clock gone mad) can ask for millions of turns.
constexpr double kTurnsBeforeSkipping = 4096.0;

// One pass of the subtraction loop, rounded to float as the loop rounds it.
float less_one_turn(float a, float b) {
    return static_cast<float>(static_cast<double>(a) - static_cast<double>(b));
}

// Runs the passes x <- x - b of the loop while x is above `above`, with the loop's rounding,
// and returns where they leave x; nothing when a pass no longer changes x, so that the loop
// would never end. Within one binade of floats, and while x - b stays in it, the rounding of
// x - b depends only on x modulo two float steps there; from the second pass on, every two
// passes therefore take off the same amount, and runs of them are taken at once.
std::optional<float> skip_turns(float x, float b, double above) {
    float v = x;
    while (static_cast<double>(v) > above) {
        int exponent = 0;
        std::frexp(static_cast<double>(v), &exponent);
        // From here down a pass keeps x - b within v's binade.
        const double within = std::ldexp(1.0, exponent - 1) + static_cast<double>(b);
        float passes[4];
        float from = v;
        bool regular = true;
        for (float &next : passes) {
            regular = regular && static_cast<double>(from) >= within;
            next = less_one_turn(from, b);
            if (next == from) {
                return std::nullopt;
            }
            from = next;
        }
        v = passes[3];
        if (!regular) {
            continue; // near the bottom of the binade: pass by pass into the next one
        }
        const double base = passes[1];
        const double pair = base - static_cast<double>(passes[3]);
        // Whole pairs from the second pass on, every value passed staying within the binade.
        double pairs = std::floor((base - within) / pair) - 1.0;
        while (pairs >= 1.0 && base - pairs * pair < within + pair) {
            pairs -= 1.0;
        }
        if (pairs >= 1.0) {
            v = static_cast<float>(base - pairs * pair);
        }
    }
    return v;
}

// Where the loop would never end (b below half the float spacing at a, or a infinite), the
// exact remainder takes its place, in the range the loop gives: (0, b] for a positive a and
// [0, b] for a negative one; an infinite a has no remainder and gives NaN.
float exact_turns_off(float a, float b) {
    const double left = std::fmod(static_cast<double>(a), static_cast<double>(b));
    if (a > 0) {
        return left == 0 ? b : static_cast<float>(left);
    }
    return left == 0 ? 0.0f : static_cast<float>(static_cast<double>(b) + left);
}

} // namespace

float toolkit_fmodf(float a, float b) {
    // The loop for a negative a mirrors the one for a positive a (rounding to nearest is
    // symmetric), so both skip on the magnitude.
    const double skip_above = kTurnsBeforeSkipping * static_cast<double>(b);
    if (b > 0 && std::fabs(static_cast<double>(a)) > skip_above) {
        const std::optional<float> left = skip_turns(a < 0 ? -a : a, b, skip_above);
        if (!left) {
            return exact_turns_off(a, b);
        }
        a = a < 0 ? -*left : *left;
    }
    while (a > b) {
        a = less_one_turn(a, b);
    }
    while (a < 0) {
        a = static_cast<float>(static_cast<double>(a) + static_cast<double>(b));
    }
    return a;
}

float toolkit_fabsf(float x) {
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
    if (x < 0) {
        theta = static_cast<float>(static_cast<double>(theta) + 180.0);
    }
    return {r, theta, 0.0f};
}

vec3 normalize(float x, float y, float z) {
    const float m = toolkit_fabsf(x) > toolkit_fabsf(z) ? toolkit_fabsf(x) : toolkit_fabsf(z);
    return {static_cast<float>(static_cast<double>(x) / static_cast<double>(m)), y,
            static_cast<float>(static_cast<double>(z) / static_cast<double>(m))};
}

} // namespace cirkulon
