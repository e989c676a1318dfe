// map_setup.cpp: building the field at start-up, and releasing it when the next game begins.
#include "rules/map_setup.hpp"

#include "rules/bricker.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"

#include <cstdio>
#include <new>

namespace cirkulon {

namespace {

constexpr int kBrickCount = 150;
constexpr int kBrickRingSteps = 20; // bricks stand at whole distances 5 ... 24
constexpr int kBrickRingInner = 5;
constexpr int kDegreesPerTurn = 360;
constexpr float kBrickCoreRadius = 0.5f;
constexpr float kBrickHaloRadius = 1.0f;
constexpr double kBallInsidePaddle = 10.0; // the first ball starts this far inside the paddle

} // namespace

void map_create() {
    map *field = new (std::nothrow) map{};
    if (field == nullptr) {
        // Nothing can be played without the field: play cannot start.
        std::fprintf(stderr, "cirkulon: out of memory for the field\n");
        return;
    }
    g_game->map = field;
    field->brickers = nullptr;

    // The generator starts every game from its unseeded state, so every game builds the same
    // field. Each brick draws r and theta here, then its colour and height inside
    // bricker_create: the order is fixed.
    field_random &draws = g_game->random;
    for (int i = 0; i < kBrickCount; ++i) {
        const float r =
            static_cast<float>(field_random_draw(draws) % kBrickRingSteps + kBrickRingInner);
        const float theta = static_cast<float>(field_random_draw(draws) % kDegreesPerTurn);
        bricker_create(r, theta, 0.0f, kBrickCoreRadius, kBrickHaloRadius);
    }
    bricker_mother_create(0.0f, 0.0f, 0.0f);

    field->rollers = nullptr;
    field->remaining = kBrickCount;

    const player &paddle = *g_game->players[0];
    roller_create(static_cast<float>(static_cast<double>(paddle.r) - kBallInsidePaddle),
                  paddle.theta, paddle.phi, 1.0f, 0.0f, 0.0f);
}

void map_release() {
    map *field = g_game->map;
    if (field == nullptr) {
        return;
    }
    for (roller *ball = field->rollers; ball != nullptr;) {
        roller *const next = ball->next;
        delete ball;
        ball = next;
    }
    for (bricker *brick = field->brickers; brick != nullptr;) {
        bricker *const next = brick->next;
        delete brick;
        brick = next;
    }
    delete field;
    g_game->map = nullptr;
}

} // namespace cirkulon
