// field_random.hpp: the field's random numbers: the game's own generator, drawing the very
// numbers that the GNU C library's rand() draws, so that every C library builds the same field.
#pragma once

#include <array>
#include <cstdint>

namespace cirkulon {

// The additive feedback generator of degree 31 (r[i] = r[i-31] + r[i-3], modulo 2^32, the
// output r >> 1), seeded as srand() seeds it. The field is built from its draws: another C
// library's rand() gives other numbers, so a field built from that would be another field, and
// no recording would replay.
constexpr int kFieldRandomDegree = 31;
constexpr int kFieldRandomSeparation = 3;
constexpr std::int32_t kFieldRandomMax = 2147483647; // the largest draw, RAND_MAX
// The seed of a program that never seeds the generator: the state every game starts from.
constexpr std::uint32_t kFieldRandomUnseeded = 1;

struct field_random {
    std::array<std::uint32_t, kFieldRandomDegree> ring; // the last 31 values of the sequence
    int oldest; // where r[i-31] stands, which the next value r[i] replaces
    int third;  // where r[i-3] stands, three places behind it
};

// The generator as srand(seed) leaves the C library's.
void field_random_seed(field_random &generator, std::uint32_t seed);

// The next draw, 0 to kFieldRandomMax, as rand() returns it.
std::int32_t field_random_draw(field_random &generator);

} // namespace cirkulon
