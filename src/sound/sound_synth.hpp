// sound_synth.hpp: the game's sounds, made from tones, envelopes and noise at the device's rate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cirkulon {

// Every sound the game makes. A brick counted rings brighter than one only touched; each of
// the six bonus keys has a sound of its own.
enum class sound_id : std::uint8_t {
    paddle,        // a ball turned off the paddle
    brick_touched, // a ball touched a brick that did not count
    brick_counted, // a brick counted: it falls away
    mother,        // the mother brick counted
    split,         // D: every ball gained a copy
    split_refused, // D at the ball limit: copies refused
    transverser,   // F: balls pass through bricks
    speed,         // G: balls move faster
    inverser,      // H: the controls swap
    bigger,        // Up: the paddle grows
    smaller,       // Down: the paddle shrinks
    bonus_over,    // a timed bonus ran out
    ball_lost,     // a ball fell away, others still in play
    last_ball,     // the last ball fell away: the game is over
    paused,        // play stands still
    resumed,       // play goes on
    start,         // START on the title screen
};
constexpr std::size_t kSoundCount = static_cast<std::size_t>(sound_id::start) + 1;

// Mono samples from -1 to 1 at the rate they were made for. Every sound starts and ends at 0,
// so a voice never clicks as it begins or stops.
using sound_wave = std::vector<float>;

// One sound made for a device playing frames_per_second frames a second. Its loudest sample is
// the sound's own level: the levels balance the sounds so that none drowns the others.
sound_wave sound_synthesize(sound_id id, int frames_per_second);

// Every sound at one rate, made once at start-up; indexed by sound_id.
using sound_bank = std::array<sound_wave, kSoundCount>;
sound_bank sound_make_bank(int frames_per_second);

// The loudest a single sound is made, as a share of full scale.
constexpr float kLoudestSound = 0.35f;

} // namespace cirkulon
