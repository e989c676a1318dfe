// score_game_entry.hpp: the game that just ended, as the high scores enter it.
#pragma once

#include "scores/scores.hpp"

#include <cstdint>

namespace cirkulon {

// The game in g_game as it ended, dated date (s since 1970), as an entry without its
// recording's name: the store gives it one when it keeps it.
score_entry score_game_entry(std::int64_t date);

} // namespace cirkulon
