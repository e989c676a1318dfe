// field_random_test.cpp: the game's own generator draws what the GNU C library's rand() draws.
#include "rules/field_random.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace cirkulon {
namespace {

// The state every game starts from, against the C library of this machine (glibc), over a
// hundred million draws: far more than the 450 a field takes, so that a slip anywhere in the
// ring's arithmetic shows.
TEST(FieldRandomTest, DrawsWhatTheCLibraryDrawsFromItsUnseededState) {
    field_random generator{};
    field_random_seed(generator, 1);
    std::srand(1);
    constexpr std::uint64_t kDraws = 100000000;
    for (std::uint64_t i = 0; i < kDraws; ++i) {
        const std::int32_t ours = field_random_draw(generator);
        const int theirs = std::rand();
        if (ours != theirs) {
            FAIL() << "draw " << i << ": " << ours << ", the C library " << theirs;
        }
    }
}

// Other seeds, as the tests seed the field: 0 (which the library takes for 1), small and large
// ones, and the largest unsigned, whose value as a signed number is negative.
TEST(FieldRandomTest, DrawsWhatTheCLibraryDrawsFromEverySeed) {
    for (const std::uint32_t seed :
         {0u, 2u, 7u, 12345u, 2147483646u, 2147483647u, 2147483648u, 4294967295u}) {
        field_random generator{};
        field_random_seed(generator, seed);
        std::srand(seed);
        for (int i = 0; i < 100000; ++i) {
            const std::int32_t ours = field_random_draw(generator);
            const int theirs = std::rand();
            if (ours != theirs) {
                FAIL() << "seed " << seed << ", draw " << i << ": " << ours << ", the C library "
                       << theirs;
            }
        }
    }
}

} // namespace
} // namespace cirkulon
