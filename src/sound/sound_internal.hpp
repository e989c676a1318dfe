// sound_internal.hpp: the sound module's mapping and state, open to the tests.
#pragma once

#include "rules/happenings.hpp"
#include "sound/sound_mix.hpp"
#include "sound/sound_synth.hpp"

#include <array>
#include <cstdint>

namespace cirkulon {

// What one pass makes heard: how many times each sound was cued (merged into one voice each),
// and how often M turned the sound off or on.
struct pass_sounds {
    std::array<std::uint32_t, kSoundCount> cued{};
    std::uint32_t mute_toggles = 0;
};

// mute_held says whether M is down, from pass to pass: a press toggles the mute only when M was
// up, so a held M, which repeats, toggles it once.
pass_sounds sound_cues_for(const happening_list &happened, bool &mute_held);

// How much a sound matters when the voices are all taken.
std::uint8_t sound_rank(sound_id id);

// The sounds made and the mixer set up as sound_open would, with no device: the mixer then only
// moves when a test mixes it. Keeps the player's choice.
void sound_open_without_device(int frames_per_second);

// The state the listeners and the device share.
sound_mixer &sound_mixer_now();
const sound_bank &sound_bank_now();

} // namespace cirkulon
