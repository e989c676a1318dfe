// game_test.cpp: the line the player is left with when play ends.
#include "rules/game.hpp"
#include "rules/game_summary.hpp"

#include "rules/map.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace cirkulon {
namespace {

// Checks game_summary() against a table of end states, handed over through g_game, whose stack
// record and field each row overwrites.
TEST(GameSummaryTest, SaysTheScoreTheBricksLeftAndTheTimePlayed) {
    struct row {
        std::int32_t score;
        std::int32_t remaining;
        std::uint32_t start_tick;
        std::uint32_t last_tick;
        const char *line;
    };
    // Time played is last_tick - start_tick in ms, cut to whole seconds: 59999 gives 59 s. In the
    // last row start_tick is 2^32 - 1000, so the unsigned difference is 2000.
    const row rows[] = {
        {0, 150, 2000, 2000, "Score 0, 150 bricks left, 0 s"},
        {20, 1, 0, 59999, "Score 20, 1 brick left, 59 s"},
        {1240, 88, 1000, 193000, "Score 1240, 88 bricks left, 3 min 12 s"},
        {3000, 0, 0, 60000, "Score 3000, 0 bricks left, 1 min 0 s"},
        {40, 148, 4294966296u, 1000, "Score 40, 148 bricks left, 2 s"}, // across the wrap
    };
    game record{};
    map field{};
    g_game = &record;
    record.map = &field;
    for (const row &r : rows) {
        record.score = r.score;
        field.remaining = r.remaining;
        record.start_tick = r.start_tick;
        record.last_tick = r.last_tick;
        EXPECT_EQ(game_summary(), r.line);
    }
    // The record and field end with this scope, so the global must let go of them; a failed
    // EXPECT_EQ does not return early and skip this.
    g_game = nullptr;
}

} // namespace
} // namespace cirkulon
