// score_game_entry.cpp: the entry of the game that ended, from its record.
#include "scores/score_game_entry.hpp"

#include "rules/game.hpp"
#include "rules/game_summary.hpp"
#include "rules/map.hpp"

namespace cirkulon {

score_entry score_game_entry(std::int64_t date) {
    const game &record = *g_game;
    score_entry entry;
    entry.score = record.score;
    entry.bricks_left = record.map->remaining;
    entry.played_ms = game_played_ms();
    entry.date = date;
    entry.balls = record.map->ball_count;
    return entry;
}

} // namespace cirkulon
