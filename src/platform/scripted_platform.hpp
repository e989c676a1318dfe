// scripted_platform.hpp: a clock and an event queue that a script drives, behind the seam: the
// replay's timelines and the tests' fake platform are both this.
#pragma once

#include "platform/platform.hpp"

#include <cstdint>
#include <deque>
#include <optional>

namespace cirkulon {

// count readings in a row that return value.
struct scripted_reading_run {
    std::uint32_t value;
    std::uint64_t count;
};

// A reading takes the first queued run's value; with none queued it returns now and moves now
// on by step, wrapping at 2^32 like the platform's millisecond counter.
struct scripted_platform {
    std::uint32_t now = 0;
    std::uint32_t step = 0;
    std::deque<scripted_reading_run> queued;
    std::uint64_t readings = 0; // every reading taken, queued or not
    std::deque<SDL_Event> events;
};

// The one scripted platform: the seam's hooks read it, so it lives beside them.
extern scripted_platform g_scripted;

// Empties the script: clock at 0, step 0, nothing queued, no reading taken, no event.
void scripted_platform_reset();

// Hooks that read the script's clock and queue, with the given exit.
platform_hooks scripted_platform_hooks(void (*exit)(int status));

// The value the next reading returns, without taking it.
std::uint32_t scripted_next_reading();

// The first queued reading, if there is one: in a recording, the moment the next pass was
// played at.
std::optional<std::uint32_t> scripted_queued_reading();

} // namespace cirkulon
