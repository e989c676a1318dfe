// camera.cpp: the eye follows the paddle round the ring, 25 units behind it and 18 up.
#include "render/camera.hpp"

#include "rules/game.hpp"
#include "rules/player.hpp"

#include <GL/glu.h>

#include <cstdio>
#include <new>

namespace cirkulon {

namespace {

constexpr double kBehindPaddle = 25.0; // added to the paddle's distance from the centre
constexpr double kEyeHeight = 18.0;

} // namespace

// A play window made again for the next game keeps the record it has.
int camera_init() {
    if (g_game->camera == nullptr) {
        g_game->camera = new (std::nothrow) camera{};
    }
    return g_game->camera == nullptr ? 1 : 0;
}

void camera_create() {
    if (camera_init() != 0) {
        std::printf("Error during camera_init in camera\n");
    }
    gluLookAt(5.0, 5.0, -5.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

std::array<double, 3> camera_follow() {
    const player &paddle = *g_game->players[0];
    const float distance = static_cast<float>(static_cast<double>(paddle.r) + kBehindPaddle);
    const vec3 eye = sphere2cart(distance, paddle.theta, paddle.phi);
    // Without a record the view is still placed; only the eye is not kept.
    if (g_game->camera != nullptr) {
        g_game->camera->eye = eye;
    }
    return {eye.x, static_cast<double>(eye.y) + kEyeHeight, eye.z};
}

void camera_update() {
    const std::array<double, 3> eye = camera_follow();
    gluLookAt(eye[0], eye[1], eye[2], 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

} // namespace cirkulon
