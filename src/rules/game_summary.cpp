// game_summary.cpp: the score line's words.
#include "rules/game_summary.hpp"

#include "rules/game.hpp"
#include "rules/map.hpp"

namespace cirkulon {

namespace {

// Builds the closing line from the game record's score, brick counter and two clock stamps,
// changing none of them; the record and its map must exist.
constexpr std::uint32_t kMsPerSecond = 1000;
constexpr std::uint32_t kSecondsPerMinute = 60;

} // namespace

std::string game_summary() {
    const game &record = *g_game;
    const std::int32_t left = record.map->remaining;
    return "Score " + std::to_string(record.score) + ", " + std::to_string(left) +
           (left == 1 ? " brick" : " bricks") + " left, " + game_time_played();
}

std::string game_time_played() {
    return game_time_text(game_played_ms());
}

std::uint32_t game_played_ms() {
    // Unsigned subtraction stays right across the clock's wrap at 2^32.
    return g_game->last_tick - g_game->start_tick;
}

std::string game_time_text(std::uint32_t played_ms) {
    // Part seconds are dropped: 192999 ms gives 192 s, written "3 min 12 s".
    const std::uint32_t played_s = played_ms / kMsPerSecond;
    std::string text;
    if (played_s >= kSecondsPerMinute) {
        text = std::to_string(played_s / kSecondsPerMinute) + " min ";
    }
    return text + std::to_string(played_s % kSecondsPerMinute) + " s";
}

} // namespace cirkulon
