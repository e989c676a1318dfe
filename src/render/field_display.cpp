// field_display.cpp: the field drawn: the balls, the bricks and the paddle.
#include "render/field_display.hpp"

#include "render/field_display_internal.hpp"
#include "render/sphere_cache.hpp"
#include "rules/bricker.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"

#include <GL/gl.h>

#include <array>
#include <cmath>

namespace cirkulon {

namespace {

constexpr int kBallSlices = 10;
constexpr int kBallStacks = 10;
constexpr int kBrickSlices = 10;
constexpr int kBrickStacks = 4;
// Field units beyond a ball's radius that a ball must lie outside the view by to be skipped:
// far more than any rounding of the vertices, so a skipped ball is one that would light nothing.
constexpr double kViewMargin = 1.0;

constexpr float kBoxDepth = 1.0f;  // the paddle's box reaches this far outward from the ring
constexpr float kBoxBottom = 0.4f; // heights of the box's bottom and top faces
constexpr float kBoxTop = 1.1f;

} // namespace

view_planes view_planes_of(const std::array<double, 16> &projection,
                           const std::array<double, 16> &modelview) {
    // Row i of clip = projection * modelview; element (row, column) sits at [column * 4 + row].
    std::array<std::array<double, 4>, 4> row{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += projection[k * 4 + i] * modelview[j * 4 + k];
            }
            row[i][j] = sum;
        }
    }
    // A point is seen when -w <= x, y, z <= w in clip space: w + x >= 0, w - x >= 0, and so on.
    view_planes view{};
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            std::array<double, 4> &plane = view.planes[axis * 2 + side];
            const double sign = side == 0 ? 1.0 : -1.0;
            for (int j = 0; j < 4; ++j) {
                plane[j] = row[3][j] + sign * row[axis][j];
            }
            const double length =
                std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
            for (double &value : plane) {
                value /= length;
            }
        }
    }
    return view;
}

bool sphere_outside_view(const view_planes &view, double x, double y, double z, double radius,
                         double margin) {
    for (const std::array<double, 4> &plane : view.planes) {
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] < -(radius + margin)) {
            return true;
        }
    }
    return false;
}

void map_display() {
    roller_display();
    bricker_display();
}

void roller_display() {
    // A sphere is drawn inside the sphere through its vertices: one wholly outside the view
    // is clipped away to the last triangle, so it is not drawn at all. At the ball limit about
    // half the balls have fallen far out of the field, some thousands of units away.
    std::array<double, 16> projection{};
    std::array<double, 16> modelview{};
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
    const view_planes view = view_planes_of(projection, modelview);
    for (const roller *ball = g_game->map->rollers; ball != nullptr; ball = ball->next) {
        if (sphere_outside_view(view, ball->pos.x, ball->pos.y, ball->pos.z, ball->radius,
                                kViewMargin)) {
            continue;
        }
        glPushMatrix();
        glColor3f(1.0f, 1.0f, 1.0f);
        glTranslatef(ball->pos.x, ball->pos.y, ball->pos.z);
        sphere_cache_draw(ball->radius, kBallSlices, kBallStacks);
        glPopMatrix();
    }
}

void bricker_display() {
    for (const bricker *brick = g_game->map->brickers; brick != nullptr; brick = brick->next) {
        glPushMatrix();
        glTranslatef(brick->pos.x, brick->pos.y, brick->pos.z);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDisable(GL_DEPTH_TEST);
        glColor4f(1.0f, 1.0f, 1.0f, 0.3f);
        sphere_cache_draw(brick->halo_radius, kBrickSlices, kBrickStacks);
        glColor4f(brick->color.r, brick->color.g, brick->color.b, 0.5f);
        sphere_cache_draw(brick->core_radius, kBrickSlices, kBrickStacks);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glPopMatrix();
        glColor3f(1.0f, 1.0f, 1.0f);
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
