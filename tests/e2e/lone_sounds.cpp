// lone_sounds.cpp: every sound of the game played alone through SDL's audio device, the way the
// game plays one hit, with silence between: the sound scenarios measure the loudest of them.
//
// Run with SDL_AUDIODRIVER=disk, it leaves the sounds one after another in the driver's file,
// each after more than kGapMs of silence, and prints the sounds' names in that order.

#include "platform.hpp"
#include "sound.hpp"

#include <cstdint>
#include <cstdio>

namespace {

using cirkulon::sound_id;

// Longer than the window the scenarios measure loudness over, so no window holds two sounds.
constexpr std::uint32_t kGapMs = 600;

constexpr const char *kNames[cirkulon::kSoundCount] = {
    "paddle",      "brick_touched", "brick_counted", "mother",  "split",   "split_refused",
    "transverser", "speed",         "inverser",      "bigger",  "smaller", "bonus_over",
    "ball_lost",   "last_ball",     "paused",        "resumed", "start"};

} // namespace

int main() {
    cirkulon::sound_choose({});
    if (!cirkulon::sound_open()) {
        return 1;
    }
    cirkulon::platform_wait(kGapMs);
    for (std::size_t i = 0; i < cirkulon::kSoundCount; ++i) {
        cirkulon::sound_play(static_cast<sound_id>(i));
        cirkulon::sound_finish();
        cirkulon::platform_wait(kGapMs);
        std::printf("%s\n", kNames[i]);
    }
    return 0;
}
