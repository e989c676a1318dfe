// step_count.cpp: simulation steps on the standing field, counted or timed, for comparing this
// build with an earlier one (tools/run-benchmarks --against REV). It is written to the oldest
// interface of the game that it is compared with, so that the same file builds against both.
//
//   cirkulon-step-count BALLS count         40 steps, for callgrind to count (physics_update)
//   cirkulon-step-count BALLS time ROUNDS   the median time of a step in each round of 40, in ns
// The tree in folders by layer, or an earlier one with every module in src/ itself.
#if __has_include("rules/game.hpp")
#include "platform/platform.hpp"
#include "rules/bricker.hpp"
#include "rules/field_random.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/map_setup.hpp"
#include "rules/physics.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"
#include "rules/toolkit_sphere.hpp"
#define CIRKULON_FIELD_RANDOM 1
#else
#include "bricker.hpp"
#include "game.hpp"
#include "map.hpp"
#include "physics.hpp"
#include "platform.hpp"
#include "player.hpp"
#include "roller.hpp"
#include "toolkit_sphere.hpp"
#if __has_include("field_random.hpp")
#include "field_random.hpp"
#define CIRKULON_FIELD_RANDOM 1
#endif
#endif

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace cirkulon;

constexpr int kSteps = 40;
constexpr std::uint32_t kStepMs = 16;

std::uint32_t g_now = 1000;

std::uint32_t fixed_ticks() {
    return g_now;
}

int no_event(SDL_Event * /*event*/) {
    return 0;
}

void no_exit(int status) {
    std::fprintf(stderr, "cirkulon-step-count: the game ended with status %d\n", status);
    std::abort();
}

// The starting field with every brick standing and balls spread over the disc inside the
// paddle, each resting at its radius; every value kept as built, so that each step starts from
// the same state.
struct standing_field {
    std::vector<roller *> balls;
    std::vector<roller> ball_values;
    std::vector<bricker *> bricks;
    std::vector<bricker> brick_values;
    player paddle{};

    void restore() {
        for (std::size_t i = 0; i < balls.size(); ++i) {
            *balls[i] = ball_values[i];
        }
        for (std::size_t i = 0; i < bricks.size(); ++i) {
            *bricks[i] = brick_values[i];
        }
        *g_game->players[0] = paddle;
        g_game->score = 0;
        g_game->last_tick = g_now;
        g_now += kStepMs;
    }
};

standing_field build(int ball_count) {
    platform_set_hooks({fixed_ticks, no_event, no_exit});
    game_init();
    player_create(0);
#ifdef CIRKULON_FIELD_RANDOM
    field_random_seed(g_game->random, kFieldRandomUnseeded);
#else
    std::srand(1); // the same field: the game's generator draws what the C library's rand does
#endif
    map_create();
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 1; i < ball_count; ++i) {
        const double r = 44.0 * std::sqrt(unit(random));
        const double theta = 360.0 * unit(random);
        const double heading = 2.0 * kPi * unit(random);
        roller_create(static_cast<float>(r), static_cast<float>(theta), 0.0f,
                      static_cast<float>(std::cos(heading)), 0.0f,
                      static_cast<float>(std::sin(heading)));
    }
    standing_field field;
    for (roller *ball = g_game->map->rollers; ball != nullptr; ball = ball->next) {
        ball->pos.y = ball->radius;
        field.balls.push_back(ball);
        field.ball_values.push_back(*ball);
    }
    for (bricker *brick = g_game->map->brickers; brick != nullptr; brick = brick->next) {
        brick->pos.y = std::fmin(brick->pos.y, brick->halo_radius);
        field.bricks.push_back(brick);
        field.brick_values.push_back(*brick);
    }
    field.paddle = *g_game->players[0];
    return field;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: cirkulon-step-count BALLS count | BALLS time ROUNDS\n");
        return 2;
    }
    standing_field field = build(std::atoi(argv[1]));
    const std::string mode = argv[2];
    if (mode == "count") {
        for (int step = 0; step < kSteps; ++step) {
            field.restore();
            physics_update();
        }
        return 0;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 1;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> times;
        for (int step = 0; step < kSteps; ++step) {
            field.restore();
            const auto start = std::chrono::steady_clock::now();
            physics_update();
            times.push_back(
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        std::nth_element(times.begin(), times.begin() + kSteps / 2, times.end());
        std::printf("%.0f\n", times[kSteps / 2]);
    }
    return 0;
}
