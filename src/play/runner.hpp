// runner.hpp: play's start-up, one pass and the end of play: the one way that the game, its
// playback and the replay run play, and what they tell whoever listens.
#pragma once

#include "platform/platform.hpp"
#include "rules/ending.hpp"
#include "rules/happenings.hpp"

#include <vector>

namespace cirkulon {

// Whoever listens to play: the recorder, the sound, the tests. Every member may be null. None
// of them may change the game: they hear of it after the fact.
struct runner_listener {
    // Play's start-up is done: the clock readings it took.
    void (*started)(const platform_pass &start_up);
    void (*pass_begins)(); // a pass starts: its first event comes next
    // The pass is done: its input, as the seam handed it out, and what happened in it.
    void (*pass_ended)(const platform_pass &input, const happening_list &what);
    void (*play_ended)(play_ending how); // after the pass (or the start-up) that ended it
};

struct runner {
    std::vector<runner_listener> listeners; // told in this order
    platform_pass input;       // the pass under way's input; kept, emptied, pass to pass
    happening_list happenings; // the pass under way's happenings, likewise
};

// Play's start-up, after the play window: input, paddle, field, clock, score. Returns failed
// when play cannot start (the listeners then hear the end too), otherwise none.
play_ending runner_start(runner &run);

// One pass: every pending event, then one simulation step, then the listeners. Returns how the
// pass ended play, or none while play goes on.
play_ending runner_pass(runner &run);

} // namespace cirkulon
