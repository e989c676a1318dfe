// literal_frame.hpp: the frame as it was first built, one glutSolidSphere call for every sphere.
#pragma once

#include "platform/window.hpp"
#include "render/field_display.hpp"
#include "render/graphic.hpp"
#include "render/sphere_cache.hpp"
#include "render/text.hpp"
#include "rules/bricker.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"

#include <GL/gl.h>
#include <GL/glut.h>
#include <SDL.h>

#include <utility>

namespace cirkulon::literal {

// The balls: white, lit spheres of 10 slices and 10 stacks, head first.
inline void draw_balls() {
    for (const roller *ball = g_game->map->rollers; ball != nullptr; ball = ball->next) {
        glPushMatrix();
        glColor3f(1.0f, 1.0f, 1.0f);
        glTranslatef(ball->pos.x, ball->pos.y, ball->pos.z);
        glutSolidSphere(ball->radius, 10, 10);
        glPopMatrix();
    }
}

// The balls as the game drew them before it skipped those out of view: every one, from the
// recorded spheres.
inline void draw_every_ball() {
    for (const roller *ball = g_game->map->rollers; ball != nullptr; ball = ball->next) {
        glPushMatrix();
        glColor3f(1.0f, 1.0f, 1.0f);
        glTranslatef(ball->pos.x, ball->pos.y, ball->pos.z);
        sphere_cache_draw(ball->radius, 10, 10);
        glPopMatrix();
    }
}

// The bricks: a white halo and a coloured core of 10 slices and 4 stacks, added to the frame.
inline void draw_bricks() {
    for (const bricker *brick = g_game->map->brickers; brick != nullptr; brick = brick->next) {
        glPushMatrix();
        glTranslatef(brick->pos.x, brick->pos.y, brick->pos.z);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDisable(GL_DEPTH_TEST);
        glColor4f(1.0f, 1.0f, 1.0f, 0.3f);
        glutSolidSphere(brick->halo_radius, 10, 4);
        glColor4f(brick->color.r, brick->color.g, brick->color.b, 0.5f);
        glutSolidSphere(brick->core_radius, 10, 4);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glPopMatrix();
        glColor3f(1.0f, 1.0f, 1.0f);
    }
}

// graphic_display with the field drawn as above: light, clear, camera, balls, bricks, paddle,
// the two counters, flush and swap.
inline void draw_frame() {
    graphic_prepare_display();
    draw_balls();
    draw_bricks();
    player_display(0);
    text_display(0.0f, 23.0f, 0.0f, GLUT_BITMAP_HELVETICA_18, g_game->map->remaining);
    text_display(0.0f, 25.0f, 0.0f, GLUT_BITMAP_HELVETICA_18, g_game->score);
    glFlush();
    SDL_GL_SwapBuffers();
}

// The game's frame with every ball drawn, as before balls out of view were skipped; the
// counters as large as the picture, as the game draws them.
inline void draw_frame_with_every_ball() {
    graphic_prepare_display();
    draw_every_ball();
    bricker_display();
    player_display(0);
    const double growth = window_growth(g_game->graphic->picture);
    for (const auto &[height, value] :
         {std::pair{23.0f, g_game->map->remaining}, std::pair{25.0f, g_game->score}}) {
        if (growth == 1.0) {
            text_display(0.0f, height, 0.0f, GLUT_BITMAP_HELVETICA_18, value);
        } else {
            text_display_grown(0.0f, height, 0.0f, value);
        }
    }
    glFlush();
    SDL_GL_SwapBuffers();
}

} // namespace cirkulon::literal
