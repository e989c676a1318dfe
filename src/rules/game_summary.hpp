// game_summary.hpp: the score line that ends play, and the time played in its words.
#pragma once

#include <cstdint>
#include <string>

namespace cirkulon {

// One line for the player when play ends: the score, the bricks left and the time played,
// pauses left out ("Score 1240, 88 bricks left, 3 min 12 s").
std::string game_summary();

// The time played so far, pauses left out, as the score line says it ("3 min 12 s").
std::string game_time_played();

// The same time in ms, and any such time in the score line's words.
std::uint32_t game_played_ms();
std::string game_time_text(std::uint32_t played_ms);

} // namespace cirkulon
