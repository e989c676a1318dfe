// player.cpp: the paddle: creation, turning and the size bonus's end.
#include "rules/player.hpp"

#include "platform/platform.hpp"
#include "rules/bonus_timer.hpp"
#include "rules/game.hpp"
#include "rules/happenings.hpp"

#include <cstdio>
#include <new>

namespace cirkulon {

void player_create(int index) {
    player *paddle = new (std::nothrow) player{};
    if (paddle == nullptr) {
        // Every step and frame after this needs the paddle: play cannot start.
        std::fprintf(stderr, "cirkulon: out of memory for the paddle\n");
        return;
    }
    g_game->players[index] = paddle;
    place_polar(*paddle, kPaddleRing, 0.0f, 0.0f, 0.0);
    paddle->speed = kPaddleSpeed;
    paddle->base_width = kPaddleWidth;
    paddle->width = kPaddleWidth;
    paddle->transverser_tick = kBonusOff;
    paddle->speed_tick = kBonusOff;
    paddle->spare_tick = kBonusOff;
    paddle->inverser_tick = kBonusOff;
    paddle->size_tick = kBonusOff;
}

void player_release(int index) {
    delete g_game->players[index];
    g_game->players[index] = nullptr;
}

void player_update(int index) {
    player &paddle = *g_game->players[index];
    // Each flag takes its own clock reading, so with both set the two moves nearly cancel.
    if (g_game->turn_inc != 0) {
        const double dt = game_elapsed_ms();
        paddle.theta = static_cast<float>(static_cast<double>(paddle.theta) +
                                          dt * static_cast<double>(paddle.speed));
    }
    if (g_game->turn_dec != 0) {
        const double dt = game_elapsed_ms();
        paddle.theta = static_cast<float>(static_cast<double>(paddle.theta) -
                                          dt * static_cast<double>(paddle.speed));
    }
    paddle.pos = sphere2cart(paddle.r, paddle.theta, paddle.phi);

    if (paddle.size_tick != kBonusOff &&
        bonus_expired(paddle.size_tick, platform_ticks(), kSizeLimitMs)) {
        paddle.size_tick = kBonusOff;
        happenings_note({happening_kind::bonus_ended, paddle.width > paddle.base_width
                                                          ? bonus_kind::bigger
                                                          : bonus_kind::smaller});
        paddle.width = paddle.base_width;
    }
}

} // namespace cirkulon
