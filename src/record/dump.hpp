// dump.hpp: the whole game state as one line of JSON, for replays and recordings.
#pragma once

#include <cstdint>
#include <string>

namespace cirkulon {

// What a dump holds: everything play holds, or the state as version 0.2.0 wrote it, without the
// pause and the start of play, to check the recordings of that version against.
enum class dump_form { full, before_pause_fields };

// The state after start: clock (the value the next reading returns), the game record's numbers
// (the pause and the start of play among them), paddle 0, every brick and every ball in list
// order. Reads no clock.
std::string dump_state(std::uint32_t clock, dump_form form = dump_form::full);

} // namespace cirkulon
