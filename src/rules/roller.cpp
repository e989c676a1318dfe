// roller.cpp: the balls: creation, motion against the paddle and the bricks, falling away.
#include "rules/roller.hpp"

#include "platform/platform.hpp"
#include "rules/bonus_timer.hpp"
#include "rules/game.hpp"
#include "rules/happenings.hpp"
#include "rules/map.hpp"
#include "rules/player.hpp"
#include "rules/roller_internal.hpp"

#include <array>
#include <cmath>
#include <new>

namespace cirkulon {

namespace {

constexpr float kSpawnHeight = 1.0f;     // every new ball starts this high above the field
constexpr double kSpeedBonus = 0.015;    // added to the working speed in double, then rounded
constexpr double kWindowWidening = 1.4;  // the paddle's angular window is 40% wider than it
constexpr double kBandInside = 2.0;      // the paddle band, in ball radii inside...
constexpr double kBandOutside = 3.0;     // ...and outside the ball's distance
constexpr double kFallAwayBeyond = 2.0;  // past the paddle's ring by this, a ball falls away
constexpr double kRemovalHeight = -30.0; // below this a ball is gone

// One coordinate of the move: the product dir * s is rounded before dt multiplies it.
float advance(float coordinate, float direction, float s) {
    const float step = static_cast<float>(static_cast<double>(direction) * static_cast<double>(s));
    return static_cast<float>(static_cast<double>(coordinate) +
                              game_elapsed_ms() * static_cast<double>(step));
}

} // namespace

float norm_angle(float x) {
    return toolkit_fmodf(x, 360.0f);
}

int is_collision(float a, float b, float h) {
    const double hd = h;
    float lo = norm_angle(static_cast<float>(static_cast<double>(a) - hd));
    float hi = norm_angle(static_cast<float>(static_cast<double>(a) + hd));
    // Turned back by more than the half-width, an arc stops crossing 0 within two turns
    // for any h below 90; play keeps h between about 3.5 and 15.
    const double back = hd + 1.0;
    while (lo > hi) {
        lo = norm_angle(static_cast<float>(static_cast<double>(lo) - back));
        hi = norm_angle(static_cast<float>(static_cast<double>(hi) - back));
        b = norm_angle(static_cast<float>(static_cast<double>(b) - back));
    }
    return (lo <= b && b <= hi) ? 1 : 0;
}

void roller_create(float r, float theta, float phi, float dx, float dy, float dz) {
    map &field = *g_game->map;
    if (field.ball_count >= kBallLimit) {
        return;
    }
    roller *ball = new (std::nothrow) roller{};
    if (ball == nullptr) {
        return;
    }
    place_polar(*ball, r, theta, phi, kSpawnHeight);
    ball->speed = kBallSpeed;
    ball->radius = kBallRadius;
    ball->dir = {dx, dy, dz};
    ball->next = field.rollers;
    field.rollers = ball;
    ++field.ball_count;
}

void roller_turn_away(roller &ball, vec3 point) {
    const float dx = static_cast<float>(static_cast<double>(ball.pos.x) - point.x);
    const float dz = static_cast<float>(static_cast<double>(ball.pos.z) - point.z);
    if (dx == 0 && dz == 0) {
        // No way to tell "away": send the ball back the way it came rather than divide by 0.
        ball.dir.x = -ball.dir.x;
        ball.dir.z = -ball.dir.z;
        return;
    }
    ball.dir = normalize(dx, ball.dir.y, dz);
}

void roller_update() {
    map &field = *g_game->map;
    player &paddle = *g_game->players[0];

    roller *previous = nullptr;
    roller *ball = field.rollers;
    while (ball != nullptr) {
        roller *const next = ball->next;

        float s = ball->speed;
        if (paddle.speed_tick != kBonusOff) {
            s = static_cast<float>(static_cast<double>(s) + kSpeedBonus);
            // The ball that finds the bonus over still moves fast in this step.
            if (bonus_expired(paddle.speed_tick, platform_ticks(), kSpeedLimitMs)) {
                paddle.speed_tick = kBonusOff;
                happenings_note({happening_kind::bonus_ended, bonus_kind::speed});
            }
        }

        vec3 p = ball->pos;
        p.x = advance(p.x, ball->dir.x, s);
        p.y = advance(p.y, ball->dir.y, s);
        p.z = advance(p.z, ball->dir.z, s);

        const vec3 polar = cart2sphere(p.x, p.y, p.z);
        const float distance = polar.x;
        const float angle = polar.y;
        // At the exact centre the arcsine is NaN; such a ball is far from the band anyway.
        const float half_angle = static_cast<float>(
            kWindowWidening *
            static_cast<double>(rad2deg(static_cast<float>(
                std::asin(static_cast<double>(paddle.width) / static_cast<double>(distance))))));

        const double ring = paddle.r;
        const double radius = ball->radius;
        const bool in_band = static_cast<double>(distance) - kBandInside * radius <= ring &&
                             ring <= static_cast<double>(distance) + kBandOutside * radius;
        // -angle is the ball's angle in the paddle's sense.
        const bool hit =
            in_band && is_collision(norm_angle(paddle.theta), norm_angle(-angle), half_angle) != 0;
        if (hit) {
            // Aim from a point width beyond the paddle through the ball's stored position: the
            // further off the centre line it strikes, the more it slants. It stays put this step.
            const float reference = static_cast<float>(ring + static_cast<double>(paddle.width));
            roller_turn_away(*ball, sphere2cart(reference, paddle.theta, paddle.phi));
            happenings_note({happening_kind::paddle_bounce});
        } else {
            ball->pos = p;
            ball->r = distance;
            ball->theta = angle;
            ball->phi = 0.0f;
        }

        // Sinks at the record's own speed, never the bonus's. Falling away is decided anew in
        // every step: a ball that comes back inside the ring stops sinking where it is.
        if (ball->pos.y > ball->radius || static_cast<double>(ball->r) > ring + kFallAwayBeyond) {
            ball->pos.y = static_cast<float>(static_cast<double>(ball->pos.y) -
                                             game_elapsed_ms() * static_cast<double>(ball->speed));
        }

        if (static_cast<double>(ball->pos.y) < kRemovalHeight) {
            if (previous == nullptr) {
                field.rollers = next;
            } else {
                previous->next = next;
            }
            delete ball;
            --field.ball_count;
            happenings_note({happening_kind::ball_lost});
        } else {
            previous = ball;
        }
        ball = next;
    }

    if (field.rollers == nullptr) {
        game_end(play_ending::lost);
    }
}

} // namespace cirkulon
