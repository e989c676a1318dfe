// lone_sounds.cpp: every sound of the game played alone through SDL's audio device, the way the
// game plays one hit, with silence between: the sound scenarios measure the loudest of them.
//
// Run with SDL_AUDIODRIVER=disk, it leaves the sounds one after another in the driver's file,
// each after more than kGapMs of silence, and prints the sounds' names in that order.

#include "platform/platform.hpp"
#include "sound/sound.hpp"

#include <cstdint>
#include <cstdio>

namespace {

using cirkulon::sound_id;

// Longer than the window the scenarios measure loudness over, so no window holds two sounds.
constexpr std::uint32_t kGapMs = 600;

// Every sound by name; a sound added to the game and not here fails the build.
const char *name_of(sound_id id) {
    switch (id) {
    case sound_id::paddle:
        return "paddle";
    case sound_id::brick_touched:
        return "brick_touched";
    case sound_id::brick_counted:
        return "brick_counted";
    case sound_id::mother:
        return "mother";
    case sound_id::split:
        return "split";
    case sound_id::split_refused:
        return "split_refused";
    case sound_id::transverser:
        return "transverser";
    case sound_id::speed:
        return "speed";
    case sound_id::inverser:
        return "inverser";
    case sound_id::bigger:
        return "bigger";
    case sound_id::smaller:
        return "smaller";
    case sound_id::bonus_over:
        return "bonus_over";
    case sound_id::ball_lost:
        return "ball_lost";
    case sound_id::last_ball:
        return "last_ball";
    case sound_id::paused:
        return "paused";
    case sound_id::resumed:
        return "resumed";
    case sound_id::start:
        return "start";
    }
    return "unknown";
}

} // namespace

int main() {
    cirkulon::sound_choose({});
    if (!cirkulon::sound_open()) {
        return 1;
    }
    cirkulon::platform_wait(kGapMs);
    for (std::size_t i = 0; i < cirkulon::kSoundCount; ++i) {
        const auto id = static_cast<sound_id>(i);
        cirkulon::sound_play(id);
        cirkulon::sound_finish();
        cirkulon::platform_wait(kGapMs);
        std::printf("%s\n", name_of(id));
    }
    return 0;
}
