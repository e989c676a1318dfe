// record_match.hpp: a whole brick or ball compared to the bit, naming every value that differs.
#pragma once

#include "float_match.hpp"
#include "rules/bricker.hpp"
#include "rules/roller.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cirkulon::testing {

// A brick as its creation leaves it: sinking at 0.015 units per ms, spare 0.01, not hit.
inline bricker new_brick(vec3 pos, float r, float theta, float phi, color3 color, float core_radius,
                         float halo_radius, bool mother) {
    return {
        .pos = pos,
        .r = r,
        .theta = theta,
        .phi = phi,
        .color = color,
        .core_radius = core_radius,
        .halo_radius = halo_radius,
        .fall_speed = 0.015f,
        .spare = 0.01f,
        .is_mother = static_cast<std::uint8_t>(mother ? 1 : 0),
        .is_hit = 0,
        .next = nullptr,
    };
}

struct named_float {
    const char *name;
    float value;
};

// Every value of a brick but its link; the two flags as the numbers they are.
inline std::vector<named_float> values_of(const bricker &b) {
    return {{"pos.x", b.pos.x},
            {"pos.y", b.pos.y},
            {"pos.z", b.pos.z},
            {"r", b.r},
            {"theta", b.theta},
            {"phi", b.phi},
            {"color.r", b.color.r},
            {"color.g", b.color.g},
            {"color.b", b.color.b},
            {"core_radius", b.core_radius},
            {"halo_radius", b.halo_radius},
            {"fall_speed", b.fall_speed},
            {"spare", b.spare},
            {"is_mother", static_cast<float>(b.is_mother)},
            {"is_hit", static_cast<float>(b.is_hit)}};
}

// Every value of a ball but its link.
inline std::vector<named_float> values_of(const roller &b) {
    return {{"speed", b.speed}, {"radius", b.radius}, {"r", b.r},         {"theta", b.theta},
            {"phi", b.phi},     {"pos.x", b.pos.x},   {"pos.y", b.pos.y}, {"pos.z", b.pos.z},
            {"dir.x", b.dir.x}, {"dir.y", b.dir.y},   {"dir.z", b.dir.z}};
}

// A brick or a ball equal to the bit in every value, naming each one that differs.
template <typename Record>
::testing::AssertionResult same_record(const Record &expected, const Record &actual) {
    const std::vector<named_float> want = values_of(expected);
    const std::vector<named_float> got = values_of(actual);
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    bool differ = false;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const ::testing::AssertionResult one = same_float(want[i].value, got[i].value);
        if (!one) {
            failure << want[i].name << ": " << one.message() << "; ";
            differ = true;
        }
    }
    return differ ? failure : ::testing::AssertionSuccess();
}

} // namespace cirkulon::testing
