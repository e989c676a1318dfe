// float_match.hpp: bit-for-bit comparison of the game's 32-bit floats, with readable failures.
#pragma once

#include "rules/toolkit_sphere.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace cirkulon::testing {

// Equal to the bit, so -0 differs from 0 and a one-ulp error fails.
inline ::testing::AssertionResult same_float(float expected, float actual) {
    if (std::memcmp(&expected, &actual, sizeof expected) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected " << std::hexfloat << expected << " (" << std::defaultfloat << expected
           << "), got " << std::hexfloat << actual << " (" << std::defaultfloat << actual << ")";
}

inline ::testing::AssertionResult same_vec(vec3 expected, vec3 actual) {
    for (auto part : {&vec3::x, &vec3::y, &vec3::z}) {
        ::testing::AssertionResult one = same_float(expected.*part, actual.*part);
        if (!one) {
            return one << " in (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace cirkulon::testing
