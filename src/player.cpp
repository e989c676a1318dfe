// player.cpp: the paddle: creation, turning, the size bonus's end, drawing.
#include "player.hpp"

#include "bonus.hpp"
#include "game.hpp"
#include "happenings.hpp"
#include "platform.hpp"

#include <GL/gl.h>

#include <cstdio>
#include <new>

namespace cirkulon {

namespace {

constexpr float kBoxDepth = 1.0f;  // the box reaches this far outward from the ring
constexpr float kBoxBottom = 0.4f; // heights of the box's bottom and top faces
constexpr float kBoxTop = 1.1f;

} // namespace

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

void player_display(int index) {
    const player &paddle = *g_game->players[index];
    const float r = paddle.r;
    const float w = paddle.width;
    const float outer = static_cast<float>(static_cast<double>(r) + kBoxDepth);

    glPushMatrix();
    // Local (0, y, r) lands on the paddle's pos; local +x runs the way theta grows.
    glRotatef(static_cast<float>(static_cast<double>(paddle.theta) + 90.0), 0.0f, 1.0f, 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_DEPTH_TEST);

    // The over-bright 5 and 8 go to the GL as they are: they make the faces glow white.
    // The two ends of the slab stay open.
    glBegin(GL_QUADS);
    glColor4f(5.0f, 5.0f, 5.0f, 0.2f); // inner face, towards the centre
    glVertex3f(-w, kBoxBottom, r);
    glVertex3f(-w, kBoxTop, r);
    glVertex3f(w, kBoxTop, r);
    glVertex3f(w, kBoxBottom, r);
    glColor4f(1.0f, 1.0f, 1.0f, 0.9f); // top
    glVertex3f(w, kBoxTop, outer);
    glVertex3f(w, kBoxTop, r);
    glVertex3f(-w, kBoxTop, r);
    glVertex3f(-w, kBoxTop, outer);
    glColor4f(8.0f, 8.0f, 8.0f, 0.2f); // outer face
    glVertex3f(-w, kBoxBottom, outer);
    glVertex3f(-w, kBoxTop, outer);
    glVertex3f(w, kBoxTop, outer);
    glVertex3f(w, kBoxBottom, outer);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f); // bottom
    glVertex3f(w, kBoxBottom, outer);
    glVertex3f(w, kBoxBottom, r);
    glVertex3f(-w, kBoxBottom, r);
    glVertex3f(-w, kBoxBottom, outer);
    glEnd();

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glPopMatrix();
}

} // namespace cirkulon
