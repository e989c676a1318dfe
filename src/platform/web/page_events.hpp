// page_events.hpp: the browser's one queue of events in the game's numbers, below the recorder:
// those the page queues (focus, touch, the P button, a recording given, a resize) and SDL's,
// translated, in the order they came.
#pragma once

#include <SDL.h>

#include <string>

namespace cirkulon {

// Queues an event for the game's queue.
void page_events_queue(const SDL_Event &event);

// Takes the oldest queued event: true, or false when none waits.
bool page_events_take(SDL_Event &event);

// Whether an event waits; takes none.
bool page_events_waiting();

// The file of the recording given with the last user event of a recording given; empty before.
std::string page_events_given_recording();

} // namespace cirkulon
