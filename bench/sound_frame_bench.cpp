// sound_frame_bench.cpp: the frame at the ball limit beside the audio device mixing every
// voice, and with the device paused, in turns: the sound's thread leaves the frame as it was.
#include "standing_field.hpp"

#include "platform/platform_audio.hpp"
#include "render/graphic.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/player.hpp"
#include "sound/sound.hpp"
#include "sound/sound_internal.hpp"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace cirkulon;
using namespace cirkulon::bench;

// Times graphic_display at the ball limit in alternating blocks of frames, first with the audio
// device paused, then with it mixing, and prints both medians and their difference in percent. The
// game, the graphics, the field and the device are set up before the first block. While the device
// plays, its mixer is topped up ahead of each frame.
constexpr int kFramesABlock = 10;

void keep_every_voice_busy() {
    // The device's thread uses the same mixer, so the lock is held until the function returns.
    const platform_audio_lock locked;
    sound_mixer &mixer = sound_mixer_now();
    for (std::size_t i = sound_mixer_playing(mixer); i < kVoiceCap; ++i) {
        sound_mixer_start(mixer, sound_bank_now()[(i * 5) % kSoundCount],
                          sound_merge_gain(kBallLimit), 4);
    }
}

} // namespace

int main(int argc, char **argv) {
    const int blocks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    game_init();
    graphic_create(0);
    build_scene_field();
    set_ball_scene(kBallLimit);
    sound_choose({});
    if (!sound_open()) {
        std::fprintf(stderr, "sound frame bench: no audio device (try SDL_AUDIODRIVER=dummy)\n");
        return 1;
    }
    std::vector<double> alone;
    std::vector<double> beside;
    for (int block = 0; block < blocks; ++block) {
        for (const bool playing : {false, true}) {
            platform_audio_pause(!playing);
            for (int i = 0; i < kFramesABlock; ++i) {
                if (playing) {
                    keep_every_voice_busy();
                }
                // The clock starts after the refill, so the wait for the audio lock is not charged
                // to the frame.
                const auto start = bench_clock::now();
                graphic_display();
                // Waits until GL has carried out the frame's commands; otherwise the time could
                // cover little more than queuing them.
                glFinish();
                (playing ? beside : alone).push_back(1000.0 * seconds_since(start));
            }
        }
    }
    const double alone_ms = median_of(alone);
    const double beside_ms = median_of(beside);
    std::printf("frame at %d balls, %d frames each: device paused %.2f ms, mixing every voice "
                "%.2f ms (%+.1f%%)\n",
                kBallLimit, blocks * kFramesABlock, alone_ms, beside_ms,
                100.0 * (beside_ms / alone_ms - 1.0));
    return 0;
}
