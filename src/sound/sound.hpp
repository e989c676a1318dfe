// sound.hpp: the game heard: the audio device, what plays for each happening, and the mute.
#pragma once

#include "play/runner.hpp"
#include "sound/sound_synth.hpp"

#include <cstdint>

namespace cirkulon {

struct sound_choice {
    bool muted = false; // start muted: M still unmutes
    int volume = 100;   // the player's level, 0 (silent) to 100
};

constexpr int kLoudestVolume = 100;

// Keeps the player's choice for sound_open.
void sound_choose(const sound_choice &choice);

// Opens the audio device, after the video, and makes the sounds at the rate the device plays. Best
// effort: when the platform has no sound, it says so in one line on standard error and the game
// plays on, silent. Returns whether sound plays.
bool sound_open();

// What plays for the happenings of each pass, as the player hears them (sound_hear).
runner_listener sound_player_listener();

// The same for a recording played back, without its M: an M pressed in the recording is not the
// viewer's.
runner_listener sound_viewer_listener();

// Hears what happened as the player hears it: the sounds it cues start, and M pressed (see
// happenings_mute_key) mutes or unmutes, while the key's repeats as it is held do nothing. Each
// pass of play comes here, and so does the player's M on every other screen (the title, the
// game over, the viewer's own keys during a playback).
void sound_hear(const happening_list &happened);

// Plays one sound now, as one hit would.
void sound_play(sound_id id);

// Waits, at most 2 s, for the sounds still playing to end: the last one of a game is heard
// before the process goes. Returns at once when nothing plays or the sound is muted.
void sound_finish();

// The same wait taken a step at a time, by a program that runs between frames: true once
// nothing plays, the sound is muted, or waited_ms (of the real clock, since the wait began)
// reached the longest wait. Until then, a look again after kSoundFinishStepMs will do.
constexpr std::uint32_t kSoundFinishStepMs = 10;
bool sound_heard_out(std::uint32_t waited_ms);

} // namespace cirkulon
