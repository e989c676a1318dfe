// physics.cpp: the simulation step and the one bonus that expires at its end, the inversion.
#include "rules/physics.hpp"

#include "platform/platform.hpp"
#include "rules/bonus_timer.hpp"
#include "rules/bricker.hpp"
#include "rules/game.hpp"
#include "rules/happenings.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"

namespace cirkulon {

void physics_create() {
    g_game->last_tick = platform_ticks();
    // The same reading: play's time counts from here.
    g_game->start_tick = g_game->last_tick;
}

void physics_update() {
    player_update(0);
    roller_update();
    // The last ball is gone: the step stops there, the bricks and the clock as they were.
    if (g_game->ending != play_ending::none) {
        return;
    }
    bricker_update();
    g_game->last_tick = platform_ticks();

    // Expired only here, so the next pass's input is the first to see the controls back.
    // The turn flags keep whatever the keys set while the inversion ran.
    player &paddle = *g_game->players[0];
    if (paddle.inverser_tick != kBonusOff &&
        bonus_expired(paddle.inverser_tick, platform_ticks(), kInverserLimitMs)) {
        paddle.inverser_tick = kBonusOff;
        happenings_note({happening_kind::bonus_ended, bonus_kind::inverser});
    }
}

} // namespace cirkulon
