// pause.cpp: pausing and going on, and the words drawn over a paused frame.
#include "pause.hpp"

#include "bonus.hpp"
#include "game.hpp"
#include "graphic.hpp"
#include "happenings.hpp"
#include "platform.hpp"
#include "player.hpp"

#include <GL/glu.h>
#include <GL/glut.h>

#include <cstdint>

namespace cirkulon {

namespace {

constexpr const char *kPausedWord = "PAUSED";
constexpr const char *kPausedHint = "P to go on, Esc to quit";
constexpr int kPausedWordY = 250; // window pixels from the bottom
constexpr int kPausedHintY = 220;

// A timer that stood still through the pause; above 2^24 ms the sum is rounded to a float
// again, which moves the expiry by at most half a float step.
void shift_timer(float &timer, std::uint32_t length_ms) {
    if (timer != kBonusOff) {
        timer = static_cast<float>(static_cast<double>(timer) + static_cast<double>(length_ms));
    }
}

void go_on() {
    game &record = *g_game;
    // Unsigned, like every elapsed time, so a pause across the clock's wrap measures right.
    const std::uint32_t length_ms = platform_ticks() - record.pause_tick;
    record.paused = 0;
    record.last_tick += length_ms;
    record.start_tick += length_ms;
    player &paddle = *record.players[0];
    shift_timer(paddle.transverser_tick, length_ms);
    shift_timer(paddle.speed_tick, length_ms);
    shift_timer(paddle.inverser_tick, length_ms);
    shift_timer(paddle.size_tick, length_ms);
}

void centred_line(const char *text, int y) {
    void *font = GLUT_BITMAP_HELVETICA_18;
    const int width = glutBitmapLength(font, reinterpret_cast<const unsigned char *>(text));
    glRasterPos2i((kWindowWidth - width) / 2, y);
    for (const char *c = text; *c != '\0'; ++c) {
        glutBitmapCharacter(font, *c);
    }
}

} // namespace

bool pause_is_key(SDLKey key) {
    return key == SDLK_p || key == SDLK_PAUSE;
}

void pause_key_down() {
    game &record = *g_game;
    if (record.pause_held != 0) {
        return;
    }
    record.pause_held = 1;
    if (record.paused == 0) {
        record.paused = 1;
        record.pause_tick = platform_ticks();
        happenings_note({happening_kind::paused});
    } else {
        go_on();
        happenings_note({happening_kind::resumed});
    }
}

void pause_key_up() {
    g_game->pause_held = 0;
}

void pause_display() {
    // Window coordinates for the two lines; the scene's matrices come back afterwards.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, kWindowWidth, 0.0, kWindowHeight);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // A bitmap takes the colour current when its raster position is set.
    glColor3f(1.0f, 1.0f, 1.0f);
    centred_line(kPausedWord, kPausedWordY);
    centred_line(kPausedHint, kPausedHintY);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace cirkulon
