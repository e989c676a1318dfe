// sound.cpp: the audio device's callback, and the sounds each pass's happenings start.
#include "sound/sound.hpp"

#include "platform/platform.hpp"
#include "platform/platform_audio.hpp"
#include "sound/sound_internal.hpp"

#include <cstdio>
#include <optional>
#include <string>

namespace cirkulon {

namespace {

// Asked of the device; it may give another rate or channel count, and those are used.
constexpr int kWantedRate = 44100;
constexpr int kWantedChannels = 2;
// About 12 ms at 44.1 kHz: a sound starts with the buffer after its pass.
constexpr std::uint16_t kWantedFrames = 512;

// The last sounds of a game are heard out for at most this long.
constexpr std::uint32_t kLongestFinishMs = 2000;

// What the main thread and the device's thread share. The callback runs with the device's lock
// held; the main thread takes the same lock for every change. Made once and never released:
// the device may still play while the process ends.
struct sound_state {
    sound_choice choice;
    bool device = false;    // the device is open and its thread mixes
    bool made = false;      // the sounds and the mixer are ready
    bool mute_held = false; // M is down: its repeats do not toggle
    int channels = kWantedChannels;
    sound_bank bank;
    sound_mixer mixer;
};

sound_state &state() {
    static sound_state *const shared = new sound_state;
    return *shared;
}

void fill(std::int16_t *samples, std::size_t frames) {
    sound_state &shared = state();
    sound_mixer_mix(shared.mixer, samples, frames, shared.channels);
}

void make_sounds(int frames_per_second) {
    sound_state &shared = state();
    shared.bank = sound_make_bank(frames_per_second);
    shared.mixer = sound_mixer_make(frames_per_second);
    shared.mixer.volume = static_cast<float>(shared.choice.volume) / kLoudestVolume;
    shared.mixer.muted = shared.choice.muted;
    shared.mute_held = false;
    shared.made = true;
}

void start_cued(const pass_sounds &sounds) {
    sound_state &shared = state();
    for (std::size_t i = 0; i < kSoundCount; ++i) {
        if (sounds.cued[i] != 0) {
            const auto id = static_cast<sound_id>(i);
            sound_mixer_start(shared.mixer, shared.bank[i], sound_merge_gain(sounds.cued[i]),
                              sound_rank(id));
        }
    }
}

void hear_pass(const happening_list &happened, bool hears_mute) {
    sound_state &shared = state();
    if (!shared.made || happened.empty()) {
        return;
    }
    bool mute_held = shared.mute_held;
    const pass_sounds sounds = sound_cues_for(happened, mute_held);
    const platform_audio_lock locked;
    if (hears_mute) {
        shared.mute_held = mute_held;
    }
    if (hears_mute && sounds.mute_toggles % 2 != 0) {
        shared.mixer.muted = !shared.mixer.muted;
        shared.choice.muted = shared.mixer.muted;
    }
    start_cued(sounds);
}

void player_heard(const platform_pass & /*input*/, const happening_list &happened) {
    sound_hear(happened);
}

void viewer_heard(const platform_pass & /*input*/, const happening_list &happened) {
    hear_pass(happened, false);
}

sound_id bonus_sound(bonus_kind bonus) {
    switch (bonus) {
    case bonus_kind::transverser:
        return sound_id::transverser;
    case bonus_kind::speed:
        return sound_id::speed;
    case bonus_kind::inverser:
        return sound_id::inverser;
    case bonus_kind::bigger:
        return sound_id::bigger;
    case bonus_kind::smaller:
        return sound_id::smaller;
    }
    return sound_id::bonus_over;
}

void cue(pass_sounds &sounds, sound_id id) {
    ++sounds.cued[static_cast<std::size_t>(id)];
}

} // namespace

pass_sounds sound_cues_for(const happening_list &happened, bool &mute_held) {
    pass_sounds sounds;
    for (const happening &what : happened) {
        switch (what.kind) {
        case happening_kind::brick_touched:
            cue(sounds, what.points != 0 ? sound_id::brick_counted : sound_id::brick_touched);
            break;
        case happening_kind::mother_counted:
            cue(sounds, sound_id::mother);
            break;
        case happening_kind::paddle_bounce:
            cue(sounds, sound_id::paddle);
            break;
        case happening_kind::brick_bounce:
            break; // the touch that comes with it is heard
        case happening_kind::ball_lost:
            cue(sounds, sound_id::ball_lost);
            break;
        case happening_kind::split:
            if (what.made != 0) {
                cue(sounds, sound_id::split);
            }
            if (what.refused != 0) {
                cue(sounds, sound_id::split_refused);
            }
            break;
        case happening_kind::bonus_taken:
            cue(sounds, bonus_sound(what.bonus));
            break;
        case happening_kind::bonus_ended:
            cue(sounds, sound_id::bonus_over);
            break;
        case happening_kind::paused:
            cue(sounds, sound_id::paused);
            break;
        case happening_kind::resumed:
            cue(sounds, sound_id::resumed);
            break;
        case happening_kind::mute_pressed:
            sounds.mute_toggles += mute_held ? 0 : 1;
            mute_held = true;
            break;
        case happening_kind::mute_released:
            mute_held = false;
            break;
        case happening_kind::play_ended:
            // The last ball's own sound says the game is over, in place of a lost ball's.
            if (what.ending == play_ending::lost) {
                sounds.cued[static_cast<std::size_t>(sound_id::ball_lost)] = 0;
                cue(sounds, sound_id::last_ball);
            }
            break;
        }
    }
    return sounds;
}

std::uint8_t sound_rank(sound_id id) {
    switch (id) {
    case sound_id::brick_touched:
        return 0;
    case sound_id::brick_counted:
        return 1;
    case sound_id::paddle:
    case sound_id::bonus_over:
        return 2;
    case sound_id::mother:
    case sound_id::last_ball:
    case sound_id::start:
        return 4;
    default:
        return 3;
    }
}

void sound_choose(const sound_choice &choice) {
    state().choice = choice;
}

bool sound_open() {
    sound_state &shared = state();
    platform_audio_format given;
    if (const std::optional<std::string> error =
            platform_audio_open({kWantedRate, kWantedChannels, kWantedFrames}, fill, given)) {
        std::fprintf(stderr, "cirkulon: no sound: %s\n", error->c_str());
        return false;
    }
    shared.channels = given.channels;
    make_sounds(given.frames_per_second);
    shared.device = true;
    platform_audio_pause(false);
    return true;
}

void sound_open_without_device(int frames_per_second) {
    state().channels = kWantedChannels;
    make_sounds(frames_per_second);
}

runner_listener sound_player_listener() {
    return {nullptr, nullptr, player_heard, nullptr};
}

runner_listener sound_viewer_listener() {
    return {nullptr, nullptr, viewer_heard, nullptr};
}

void sound_hear(const happening_list &happened) {
    hear_pass(happened, true);
}

void sound_play(sound_id id) {
    sound_state &shared = state();
    if (!shared.made) {
        return;
    }
    const platform_audio_lock locked;
    sound_mixer_start(shared.mixer, shared.bank[static_cast<std::size_t>(id)], 1.0f,
                      sound_rank(id));
}

void sound_finish() {
    for (std::uint32_t waited = 0; !sound_heard_out(waited); waited += kSoundFinishStepMs) {
        platform_wait(kSoundFinishStepMs);
    }
}

bool sound_heard_out(std::uint32_t waited_ms) {
    sound_state &shared = state();
    if (!shared.device || waited_ms >= kLongestFinishMs) {
        return true;
    }
    const platform_audio_lock locked;
    return shared.mixer.muted || !sound_mixer_sounding(shared.mixer);
}

sound_mixer &sound_mixer_now() {
    return state().mixer;
}

const sound_bank &sound_bank_now() {
    return state().bank;
}

} // namespace cirkulon
