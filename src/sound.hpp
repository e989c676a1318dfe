// sound.hpp: the game heard: the audio device, what plays for each happening, and the mute.
#pragma once

#include "runner.hpp"
#include "sound_synth.hpp"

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

// What plays for the happenings of each pass, as the player hears them: M pressed in play
// mutes or unmutes.
runner_listener sound_player_listener();

// The same for a recording played back: an M pressed in the recording is not the viewer's.
runner_listener sound_viewer_listener();

// M on the title screen, or the viewer's own M, going down or up: a press mutes or unmutes, and
// the key's repeats while it is held do nothing.
void sound_mute_key(bool down);

// Plays one sound now, as one hit would.
void sound_play(sound_id id);

// Waits, at most 2 s, for the sounds still playing to end: the last one of a game is heard
// before the process goes. Returns at once when nothing plays or the sound is muted.
void sound_finish();

} // namespace cirkulon
