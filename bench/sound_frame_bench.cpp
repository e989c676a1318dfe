// sound_frame_bench.cpp: the frame at the ball limit beside SDL's audio device mixing every
// voice, and with the device paused, in turns: the sound's thread leaves the frame as it was.
#include "bricker.hpp"
#include "game.hpp"
#include "graphic.hpp"
#include "input.hpp"
#include "map.hpp"
#include "physics.hpp"
#include "player.hpp"
#include "roller.hpp"
#include "sound.hpp"
#include "sound_internal.hpp"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace cirkulon;
using bench_clock = std::chrono::steady_clock;

constexpr int kFramesABlock = 10;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void keep_every_voice_busy() {
    SDL_LockAudio();
    sound_mixer &mixer = sound_mixer_now();
    for (std::size_t i = sound_mixer_playing(mixer); i < kVoiceCap; ++i) {
        sound_mixer_start(mixer, sound_bank_now()[(i * 5) % kSoundCount],
                          sound_merge_gain(kBallLimit), 4);
    }
    SDL_UnlockAudio();
}

} // namespace

int main(int argc, char **argv) {
    const int blocks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    game_init();
    graphic_create(0);
    input_create();
    player_create(0);
    std::srand(1);
    map_create();
    physics_create();
    for (bricker *brick = g_game->map->brickers; brick != nullptr; brick = brick->next) {
        brick->pos.y = std::fmin(brick->pos.y, brick->halo_radius);
    }
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 1; i < kBallLimit; ++i) {
        roller_create(static_cast<float>(44.0 * std::sqrt(unit(random))),
                      static_cast<float>(360.0 * unit(random)), 0.0f, 1.0f, 0.0f, 0.0f);
        g_game->map->rollers->pos.y = g_game->map->rollers->radius;
    }
    sound_choose({});
    if (!sound_open()) {
        std::fprintf(stderr, "sound frame bench: no audio device (try SDL_AUDIODRIVER=dummy)\n");
        return 1;
    }
    std::vector<double> alone;
    std::vector<double> beside;
    for (int block = 0; block < blocks; ++block) {
        for (const bool playing : {false, true}) {
            SDL_PauseAudio(playing ? 0 : 1);
            for (int i = 0; i < kFramesABlock; ++i) {
                if (playing) {
                    keep_every_voice_busy();
                }
                const auto start = bench_clock::now();
                graphic_display();
                glFinish();
                const double ms =
                    std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
                (playing ? beside : alone).push_back(ms);
            }
        }
    }
    const double alone_ms = median(alone);
    const double beside_ms = median(beside);
    std::printf("frame at %d balls, %d frames each: device paused %.2f ms, mixing every voice "
                "%.2f ms (%+.1f%%)\n",
                kBallLimit, blocks * kFramesABlock, alone_ms, beside_ms,
                100.0 * (beside_ms / alone_ms - 1.0));
    return 0;
}
