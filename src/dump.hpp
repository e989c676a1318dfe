// dump.hpp: the whole game state as one line of JSON, for replays and recordings.
#pragma once

#include <cstdint>
#include <string>

namespace cirkulon {

// The state after start: clock (the value the next reading returns), the game record's numbers,
// paddle 0, every brick and every ball in list order. Reads no clock.
std::string dump_state(std::uint32_t clock);

} // namespace cirkulon
