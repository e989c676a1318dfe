// standing_field.cpp: the benchmarks' fake clock and standing field.
#include "standing_field.hpp"

#include "platform/platform.hpp"
#include "play/input.hpp"
#include "rules/game.hpp"
#include "rules/happenings.hpp"
#include "rules/map.hpp"
#include "rules/map_setup.hpp"
#include "rules/physics.hpp"
#include "rules/toolkit_sphere.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace cirkulon::bench {

namespace {

// Builds repeatable fields of balls and bricks for the benchmarks and does their timing sums.
// build_field installs a clock that moves only when restore is called, and returns a snapshot;
// calling restore before each measured step makes every step start from the same field.
// build_scene_field and set_ball_scene instead prepare a field for drawing and leave the hooks
// alone.
std::uint32_t g_now = 1000;

int bench_poll_event(SDL_Event * /*event*/) {
    return 0;
}

void bench_exit(int status) {
    std::fprintf(stderr, "bench: the game ended with status %d\n", status);
    std::abort();
}

} // namespace

std::uint32_t bench_ticks() {
    return g_now;
}

void field_copy::restore() const {
    // Values go back through the saved addresses, so the balls and bricks must still be allocated.
    // Each value carries its next link, but the list heads are not restored.
    for (std::size_t i = 0; i < balls.size(); ++i) {
        *balls[i] = ball_values[i];
    }
    for (std::size_t i = 0; i < bricks.size(); ++i) {
        *bricks[i] = brick_values[i];
    }
    *g_game->players[0] = paddle;
    g_game->map->remaining = remaining;
    g_game->score = score;
    // The last tick takes the old time before the clock moves on, so the next step sees exactly
    // kPassMs elapsed, however long the machine really took.
    g_game->last_tick = g_now;
    g_now += kPassMs;
    if (g_game->happenings != nullptr) {
        g_game->happenings->clear();
    }
}

field_copy build_field(int ball_count) {
    platform_set_hooks({bench_ticks, bench_poll_event, bench_exit});
    if (g_game == nullptr) {
        game_init();
        player_create(0);
    }
    g_game->map = nullptr; // the previous field is left where it is: a bench runs once
    field_random_seed(g_game->random, kFieldRandomUnseeded);
    map_create();
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 1; i < ball_count; ++i) {
        // The square root spreads the balls evenly over the disc's area: a draw of 0.25 gives r =
        // 22, so a quarter of them fall within half the radius.
        const double r = 44.0 * std::sqrt(unit(random));
        const double theta = 360.0 * unit(random);
        const double heading = 2.0 * kPi * unit(random);
        roller_create(static_cast<float>(r), static_cast<float>(theta), 0.0f,
                      static_cast<float>(std::cos(heading)), 0.0f,
                      static_cast<float>(std::sin(heading)));
    }

    // Must come before the copying below, so that restore brings back standing bricks.
    stand_the_bricks();
    field_copy copy{};
    for (roller *ball = g_game->map->rollers; ball != nullptr; ball = ball->next) {
        ball->pos.y = ball->radius;
        copy.balls.push_back(ball);
        copy.ball_values.push_back(*ball);
    }
    for (bricker *brick = g_game->map->brickers; brick != nullptr; brick = brick->next) {
        copy.bricks.push_back(brick);
        copy.brick_values.push_back(*brick);
    }
    copy.paddle = *g_game->players[0];
    copy.remaining = g_game->map->remaining;
    copy.score = g_game->score;
    return copy;
}

void stand_the_bricks() {
    for (bricker *brick = g_game->map->brickers; brick != nullptr; brick = brick->next) {
        // Only lowers: a brick already below its halo radius keeps its height.
        brick->pos.y = std::fmin(brick->pos.y, brick->halo_radius);
    }
}

void build_scene_field() {
    input_create();
    player_create(0);
    field_random_seed(g_game->random, kFieldRandomUnseeded);
    map_create();
    physics_create();
    stand_the_bricks();
}

void set_ball_scene(int ball_count) {
    map &field = *g_game->map;
    while (field.ball_count > ball_count) {
        roller *newest = field.rollers;
        field.rollers = newest->next;
        delete newest;
        --field.ball_count;
    }
    while (field.ball_count < ball_count) {
        // Static, so growing from 1 to 1024 and then to 4096 balls continues the sequence instead
        // of repeating the same places.
        static std::mt19937 random(2024);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const double r = 44.0 * std::sqrt(unit(random));
        roller_create(static_cast<float>(r), static_cast<float>(360.0 * unit(random)), 0.0f, 1.0f,
                      0.0f, 0.0f);
        // Relies on roller_create putting the new ball at the head of the list.
        g_game->map->rollers->pos.y = g_game->map->rollers->radius;
    }
}

double seconds_since(bench_clock::time_point start) {
    return std::chrono::duration<double>(bench_clock::now() - start).count();
}

double median_of(std::vector<double> values) {
    // Reorders only the by-value copy. An even count gives the upper middle value, so 1, 2, 3, 4
    // yields 3; the list must not be empty.
    std::nth_element(values.begin(),
                     values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

} // namespace cirkulon::bench
