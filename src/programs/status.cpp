// status.cpp: the screen the program shows, and the balls in play, as a page reads them.
#include "programs/status.hpp"

#include "rules/game.hpp"
#include "rules/map.hpp"

namespace cirkulon {

namespace {

// Written by status_show alone and read by both C functions below; it holds title until the first
// step reports.
status_screen g_screen = status_screen::title;

} // namespace

void status_show(status_screen screen) {
    g_screen = screen;
}

} // namespace cirkulon

// The names are string literals, so the caller may keep the pointer and must not free it.
const char *cirkulon_screen() {
    switch (cirkulon::g_screen) {
    case cirkulon::status_screen::title:
        return "title";
    case cirkulon::status_screen::play:
        return "play";
    case cirkulon::status_screen::game_over:
        return "game-over";
    case cirkulon::status_screen::playback:
        return "playback";
    case cirkulon::status_screen::ended:
        break;
    }
    return "ended";
}

int cirkulon_balls() {
    using cirkulon::g_game;
    const bool playing = cirkulon::g_screen == cirkulon::status_screen::play ||
                         cirkulon::g_screen == cirkulon::status_screen::playback;
    // The screen is tested first: on game_over the answer is 0 even if g_game still holds a map
    // with balls. The null tests run left to right, before the map is read.
    if (!playing || g_game == nullptr || g_game->map == nullptr) {
        return 0;
    }
    return g_game->map->ball_count;
}
