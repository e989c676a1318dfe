// sound.cpp: SDL's audio device and its callback, and the sounds each pass's happenings start.
#include "sound.hpp"

#include "platform.hpp"
#include "sound_internal.hpp"

#include <SDL.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace cirkulon {

namespace {

// Asked of the device; it may give another rate or channel count, and those are used.
constexpr int kWantedRate = 44100;
constexpr int kWantedChannels = 2;
// About 12 ms at 44.1 kHz: a sound starts with the buffer after its pass.
constexpr Uint16 kWantedFrames = 512;

// The last sounds of a game are heard out for at most this long.
constexpr std::uint32_t kLongestFinishMs = 2000;
constexpr std::uint32_t kFinishStepMs = 10;

// What the main thread and SDL's audio thread share. The callback runs with SDL's audio lock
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

// SDL's lock is only there while the device is open; without one nothing else touches it.
struct audio_lock {
    audio_lock() {
        if (state().device) {
            SDL_LockAudio();
        }
    }
    ~audio_lock() {
        if (state().device) {
            SDL_UnlockAudio();
        }
    }
    audio_lock(const audio_lock &) = delete;
    audio_lock &operator=(const audio_lock &) = delete;
};

void fill(void * /*unused*/, Uint8 *stream, int length) {
    sound_state &shared = state();
    const auto frames = static_cast<std::size_t>(length) /
                        (sizeof(std::int16_t) * static_cast<std::size_t>(shared.channels));
    sound_mixer_mix(shared.mixer, reinterpret_cast<std::int16_t *>(stream), frames,
                    shared.channels);
}

// While the device opens, the sound libraries under SDL (ALSA, PulseAudio) may write their own
// complaints to standard error; the player gets one line from us instead.
class quiet_stderr {
  public:
    quiet_stderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nowhere >= 0) {
            dup2(nowhere, STDERR_FILENO);
        }
        if (nowhere >= 0) {
            close(nowhere);
        }
    }
    ~quiet_stderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    quiet_stderr(const quiet_stderr &) = delete;
    quiet_stderr &operator=(const quiet_stderr &) = delete;

  private:
    int saved_;
};

// Opens the device and fills given with what it plays; false, with SDL's error, when it cannot.
bool open_device(SDL_AudioSpec &given) {
    const quiet_stderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kWantedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kWantedChannels;
    wanted.samples = kWantedFrames;
    wanted.callback = fill;
    int opened = SDL_OpenAudio(&wanted, &given);
    if (opened == 0 && given.format != AUDIO_S16SYS) {
        // A device of another sample format: SDL converts from ours.
        SDL_CloseAudio();
        opened = SDL_OpenAudio(&wanted, nullptr);
        given = wanted;
    }
    if (opened != 0) {
        // The error is the device's; closing the subsystem does not change it.
        const std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetError("%s", error.c_str());
        return false;
    }
    return true;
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
    const audio_lock locked;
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
    SDL_AudioSpec given{};
    if (!open_device(given)) {
        std::fprintf(stderr, "cirkulon: no sound: %s\n", SDL_GetError());
        return false;
    }
    shared.channels = given.channels;
    make_sounds(given.freq);
    shared.device = true;
    SDL_PauseAudio(0);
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
    const audio_lock locked;
    sound_mixer_start(shared.mixer, shared.bank[static_cast<std::size_t>(id)], 1.0f,
                      sound_rank(id));
}

void sound_finish() {
    sound_state &shared = state();
    if (!shared.device) {
        return;
    }
    for (std::uint32_t waited = 0; waited < kLongestFinishMs; waited += kFinishStepMs) {
        {
            const audio_lock locked;
            if (shared.mixer.muted || !sound_mixer_sounding(shared.mixer)) {
                return;
            }
        }
        platform_wait(kFinishStepMs);
    }
}

sound_mixer &sound_mixer_now() {
    return state().mixer;
}

const sound_bank &sound_bank_now() {
    return state().bank;
}

} // namespace cirkulon
