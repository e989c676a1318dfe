// field_random.cpp: the additive feedback generator of degree 31, seeded as the GNU C library
// seeds its rand().
#include "rules/field_random.hpp"

namespace cirkulon {

namespace {

// The seed spreads over the ring by the minimal standard generator, x * 16807 mod (2^31 - 1),
// in signed 32-bit steps that cannot overflow (Schrage's method), as the C library computes it.
constexpr std::int32_t kMultiplier = 16807;
constexpr std::int32_t kModulus = 2147483647;
constexpr std::int32_t kQuotient = kModulus / kMultiplier;  // 127773
constexpr std::int32_t kRemainder = kModulus % kMultiplier; // 2836

// The seeding throws away this many draws, ten times the degree, so that the ring is well
// mixed before the first draw that counts.
constexpr int kDrawsThrownAway = 10 * kFieldRandomDegree;

std::int32_t next_seed_value(std::int32_t value) {
    const std::int32_t high = value / kQuotient;
    const std::int32_t low = value % kQuotient;
    std::int32_t next = kMultiplier * low - kRemainder * high;
    if (next < 0) {
        next += kModulus;
    }
    return next;
}

} // namespace

void field_random_seed(field_random &generator, std::uint32_t seed) {
    // A seed of 0 would leave the ring all zeros: the library takes 1 instead.
    auto value = static_cast<std::int32_t>(seed == 0 ? 1 : seed);
    generator.ring[0] = static_cast<std::uint32_t>(value);
    for (int i = 1; i < kFieldRandomDegree; ++i) {
        value = next_seed_value(value);
        generator.ring[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(value);
    }
    generator.oldest = kFieldRandomSeparation;
    generator.third = 0;
    for (int i = 0; i < kDrawsThrownAway; ++i) {
        field_random_draw(generator);
    }
}

std::int32_t field_random_draw(field_random &generator) {
    std::uint32_t &newest = generator.ring[static_cast<std::size_t>(generator.oldest)];
    // Unsigned: the sum wraps at 2^32 as the sequence's does.
    newest += generator.ring[static_cast<std::size_t>(generator.third)];
    const auto draw = static_cast<std::int32_t>(newest >> 1);
    generator.oldest = generator.oldest + 1 == kFieldRandomDegree ? 0 : generator.oldest + 1;
    generator.third = generator.third + 1 == kFieldRandomDegree ? 0 : generator.third + 1;
    return draw;
}

} // namespace cirkulon
