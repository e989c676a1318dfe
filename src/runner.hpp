// runner.hpp: play's start-up, one pass and the end of play: the one way that the game, its
// playback and the replay run play, and what they tell whoever listens.
#pragma once

#include "ending.hpp"
#include "happenings.hpp"

#include <vector>

namespace cirkulon {

// Whoever listens to play: the recorder, and later sound and scores, and the tests. Every
// member may be null. None of them may change the game: they hear of it after the fact.
struct runner_listener {
    void (*started)();                          // play's start-up is done, its readings taken
    void (*pass_begins)();                      // a pass starts: its first event comes next
    void (*pass_ended)(const happening_list &); // the pass is done; what happened in it
    void (*play_ended)(play_ending how);        // after the pass (or the start-up) that ended it
};

struct runner {
    std::vector<runner_listener> listeners; // told in this order
    happening_list happenings;              // the pass under way; kept, emptied, pass to pass
};

// Play's start-up, after the play window: input, paddle, field, clock, score. Returns failed
// when play cannot start (the listeners then hear the end too), otherwise none.
play_ending runner_start(runner &run);

// One pass: every pending event, then one simulation step, then the listeners. Returns how the
// pass ended play, or none while play goes on.
play_ending runner_pass(runner &run);

} // namespace cirkulon
