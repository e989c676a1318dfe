// bricker.cpp: the bricks: creation, sinking, hits against the balls, falling away, drawing.
#include "bricker.hpp"

#include "bonus.hpp"
#include "game.hpp"
#include "map.hpp"
#include "platform.hpp"
#include "player.hpp"
#include "roller.hpp"

#include <GL/glut.h>

#include <cmath>
#include <cstdlib>
#include <new>

namespace cirkulon {

namespace {

constexpr float kFallSpeed = 0.015f; // field units per ms
constexpr float kSpare = 0.01f;
constexpr int kColorSteps = 1000; // each colour component is 0.5 ... 1.499
constexpr float kColorBase = 0.5f;
constexpr int kHeightSteps = 10; // a new brick starts 20 ... 29 above the field
constexpr int kBaseHeight = 20;
constexpr float kMotherCoreRadius = 1.0f;
constexpr float kMotherHaloRadius = 4.0f;
constexpr double kStandsWithin = 2.0; // a brick past the paddle's ring by more never stands
constexpr double kRemovalHeight = -30.0;
constexpr std::int32_t kHitScore = 20;
constexpr int kSphereSlices = 10;
constexpr int kSphereStacks = 4;

// The colour's quotient is a float division, unlike the double arithmetic elsewhere: 777
// gives 0.777f + 0.5, which is not always the double 1.277 rounded.
float random_color_component() {
    const int draw = std::rand() % kColorSteps;
    const float fraction = static_cast<float>(draw) / static_cast<float>(kColorSteps);
    return static_cast<float>(static_cast<double>(fraction) + static_cast<double>(kColorBase));
}

void push_brick(bricker *brick) {
    map &field = *g_game->map;
    brick->next = field.brickers;
    field.brickers = brick;
}

// The square hit test of one axis. The difference is truncated toward zero before the
// comparison, which widens the square: |dx| < 2 hits an ordinary brick. A difference too
// large for an int (or not a number) never hits.
bool overlaps_on_axis(float brick, float ball, double reach) {
    const double difference =
        std::fabs(std::trunc(static_cast<double>(brick) - static_cast<double>(ball)));
    return reach > difference;
}

// Counts a hit: the mother brick counts only once it is alone in the list.
void count_hit(bricker &brick) {
    map &field = *g_game->map;
    const bool alone = field.brickers == &brick && brick.next == nullptr;
    if (brick.is_mother != 0 && !alone) {
        return;
    }
    field.remaining -= 1;
    brick.is_hit = 1;
    g_game->score += kHitScore;
}

void hit_balls(bricker &brick) {
    player &paddle = *g_game->players[0];
    for (roller *ball = g_game->map->rollers; ball != nullptr; ball = ball->next) {
        const double reach =
            static_cast<double>(brick.halo_radius) + static_cast<double>(ball->radius);
        if (!overlaps_on_axis(brick.pos.x, ball->pos.x, reach) ||
            !overlaps_on_axis(brick.pos.z, ball->pos.z, reach)) {
            continue;
        }
        // A counted brick stays in the test for the rest of the pass: every further ball
        // that overlaps it counts it again.
        count_hit(brick);
        if (paddle.transverser_tick == kBonusOff) {
            roller_turn_away(*ball, sphere2cart(brick.r, brick.theta, brick.phi));
        } else if (bonus_expired(paddle.transverser_tick, platform_ticks(), kTransverserLimitMs)) {
            // Pass-through ends only on a touch, and this touch still passes through.
            paddle.transverser_tick = kBonusOff;
        }
    }
}

} // namespace

void bricker_create(float r, float theta, float phi, float core_radius, float halo_radius) {
    const vec3 v = sphere2cart(r, theta, phi);
    const color3 color{random_color_component(), random_color_component(),
                       random_color_component()};
    bricker *brick = new (std::nothrow) bricker{};
    if (brick == nullptr) {
        return;
    }
    const int height = std::rand() % kHeightSteps + kBaseHeight;
    brick->pos = {v.x, static_cast<float>(static_cast<double>(v.y) + height), v.z};
    brick->r = r;
    brick->theta = theta;
    brick->phi = phi;
    brick->core_radius = core_radius;
    brick->halo_radius = halo_radius;
    brick->fall_speed = kFallSpeed;
    brick->spare = kSpare;
    brick->color = color;
    brick->is_hit = 0;
    brick->is_mother = 0;
    push_brick(brick);
}

void bricker_mother_create(float r, float theta, float phi) {
    const vec3 v = sphere2cart(r, theta, phi);
    bricker *brick = new (std::nothrow) bricker{};
    if (brick == nullptr) {
        return;
    }
    brick->pos = {v.x, 0.0f, v.z};
    brick->r = r;
    brick->theta = theta;
    brick->phi = phi;
    brick->core_radius = kMotherCoreRadius;
    brick->halo_radius = kMotherHaloRadius;
    brick->color = {1.0f, 0.0f, 0.0f};
    brick->fall_speed = kFallSpeed;
    brick->spare = kSpare;
    brick->is_hit = 0;
    brick->is_mother = 1;
    push_brick(brick);
}

void bricker_update() {
    map &field = *g_game->map;
    const double ring = g_game->players[0]->r;

    bricker *previous = nullptr;
    bricker *brick = field.brickers;
    while (brick != nullptr) {
        bricker *const next = brick->next;

        const bool moving = brick->is_hit != 0 || brick->pos.y > brick->halo_radius ||
                            static_cast<double>(brick->r) > ring + kStandsWithin;
        if (moving) {
            brick->pos.y =
                static_cast<float>(static_cast<double>(brick->pos.y) -
                                   game_elapsed_ms() * static_cast<double>(brick->fall_speed));
        } else {
            hit_balls(*brick);
        }

        if (static_cast<double>(brick->pos.y) < kRemovalHeight) {
            if (previous == nullptr) {
                field.brickers = next;
            } else {
                previous->next = next;
            }
            delete brick;
        } else {
            previous = brick;
        }
        brick = next;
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
        glutSolidSphere(brick->halo_radius, kSphereSlices, kSphereStacks);
        glColor4f(brick->color.r, brick->color.g, brick->color.b, 0.5f);
        glutSolidSphere(brick->core_radius, kSphereSlices, kSphereStacks);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glPopMatrix();
        glColor3f(1.0f, 1.0f, 1.0f);
    }
}

} // namespace cirkulon
