// happenings.hpp: what happened in one pass, in order, as plain values for whoever listens after
// it (sound, scores, tests). No rule of the game reads them, and noting one reads no clock.
#pragma once

#include "rules/ending.hpp"
#include "rules/game.hpp"

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cirkulon {

enum class happening_kind : std::uint8_t {
    brick_touched,  // a ball touched a standing brick: points says whether it counted
    mother_counted, // a ball touched the mother brick while it stood alone: points 20
    paddle_bounce,  // a ball turned off the paddle
    brick_bounce,   // a ball turned off the brick it touched (not under pass-through)
    ball_lost,      // a ball sank below the field and was removed
    split,          // the split key: made copies, and refused ones past the ball limit
    bonus_taken,    // one of the timed bonuses began (or began again): bonus
    bonus_ended,    // a timed bonus ran out: bonus
    paused,         // P or Pause: the game's time stands still
    resumed,        // P or Pause again: play goes on
    mute_pressed,   // M went down (or repeats): the player's sound; nothing in the game changes
    mute_released,  // M came up
    play_ended,     // the pass ended play: ending
};

// The five bonuses that run for a while; the split acts at once and is a happening of its own.
enum class bonus_kind : std::uint8_t { transverser, speed, inverser, bigger, smaller };

struct happening {
    happening_kind kind;
    bonus_kind bonus = bonus_kind::transverser; // bonus_taken, bonus_ended
    play_ending ending = play_ending::none;     // play_ended
    std::int32_t points = 0;                    // brick_touched, mother_counted: score added
    std::int32_t made = 0;                      // split: copies made
    std::int32_t refused = 0;                   // split: copies the ball limit refused
};

// The pass's happenings. Cleared, not released, between passes: once the list has grown to what
// a pass needs, noting a happening allocates nothing.
using happening_list = std::vector<happening>;

// Notes a happening of the pass under way in the list the game record points to, if any.
// Inline: a pass at the ball limit notes thousands of touches and bounces.
inline void happenings_note(const happening &what) {
    if (happening_list *list = g_game->happenings) {
        list->push_back(what);
    }
}

// Ends play: the ending is kept and noted as the pass's last happening. What set it returns at
// once, and the rest of the pass does not run: a lost last ball leaves the bricks and the clock
// of that step as they were, and an Escape leaves the events behind it in the queue.
void game_end(play_ending how);

// M, the player's sound key, as every screen hands it to the sound: mute_pressed for a press (or
// one of its repeats while it is held), mute_released for a release, none for any other event.
// Play notes it among the pass's happenings; the title screen, the game over and the viewer of a
// playback hand it to the sound on its own (sound_hear).
std::optional<happening> happenings_mute_key(const SDL_Event &event);

// The pass's happenings as one line of words, for tests and cirkulon-replay --happenings:
// touch+20 (a counted touch), touch (one that did not count), mother+20, paddle, bounce, lost,
// split:MADE/REFUSED, bonus:NAME, over:NAME, pause, resume, mute (M down), mute-up (M up) and
// end:HOW, in order, a run of equal words written once with *COUNT ("touch+20*3"). A pass with
// none gives "-".
std::string happenings_line(const happening_list &list);

} // namespace cirkulon
