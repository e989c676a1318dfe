// game_over.cpp: the panel that stands over a lost game's last frame, and the wait under it.
#include "game_over.hpp"

#include "game.hpp"
#include "graphic.hpp"
#include "map.hpp"
#include "platform.hpp"
#include "sound.hpp"
#include "window.hpp"

#include <GL/glu.h>
#include <GL/glut.h>

#include <algorithm>

namespace cirkulon {

namespace {

// Keys and clicks that were meant for play just before the last ball fell are not the player
// asking to go on: the panel stands at least this long.
constexpr std::uint32_t kSteadyMs = 700;

constexpr const char *kTitleWords = "GAME OVER";
constexpr const char *kHint = "SPACE to go on, Esc to quit";
constexpr const char *kNewBest = "a new best";

// Laid out on the game's 640x480 picture stretched over the viewport, y from the bottom, like
// the pause's words; heights are of the stroke font's capitals, about 100 of its units.
constexpr double kLayoutWidth = kPictureWidth;
constexpr double kLayoutHeight = kPictureHeight;
// Scale times about 100 gives a capital's height in layout units: 42 for the title, 18 for a line,
// 14 for the hint.
constexpr double kTitleScale = 0.42;
constexpr double kLineScale = 0.18;
constexpr double kHintScale = 0.14;
constexpr double kTitleBaseline = 300.0;
constexpr double kFirstLineBaseline = 258.0;
constexpr double kLineAdvance = 30.0;
constexpr double kHintGap = 12.0;       // more room above the hint than between the lines
constexpr float kTitleLineWidth = 3.5f; // px at 480 rows of viewport, more on a taller one
constexpr float kLineWidth = 2.0f;
constexpr float kHintLineWidth = 1.5f;
constexpr float kDimAlpha = 0.55f;
constexpr float kPanelAlpha = 0.8f;
constexpr double kPanelMargin = 24.0;
// The panel's top edge. The title's capitals reach about 300 + 42 = 342, so some 14 units stay
// clear above them.
constexpr double kPanelAbove = 356.0;

// Width in layout units, so it can be worked out before anything is drawn, for centring and for
// sizing the panel.
double stroke_width(const std::string &text, double scale) {
    return scale * glutStrokeLength(GLUT_STROKE_ROMAN,
                                    reinterpret_cast<const unsigned char *>(text.c_str()));
}

// Needs the projection draw_panel sets. The pen width is in pixels, which no matrix scales, so it
// grows with the viewport: 3.5 at 480 rows becomes 7 at 960.
void centred_line(const std::string &text, double baseline, double scale, float line_width,
                  double viewport_rows) {
    glLineWidth(line_width * static_cast<float>(viewport_rows / kLayoutHeight));
    glPushMatrix();
    // Moved before scaling, so the offset stays in layout units.
    glTranslated((kLayoutWidth - stroke_width(text, scale)) / 2.0, baseline, 0.0);
    glScaled(scale, scale, 1.0);
    for (const char c : text) {
        // Each character moves the modelview matrix on by its own width, so the loop needs no step
        // of its own; the pop undoes them all.
        glutStrokeCharacter(GLUT_STROKE_ROMAN, c);
    }
    glPopMatrix();
}

void black_quad(double left, double bottom, double right, double top, float alpha) {
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    glRectd(left, bottom, right, top);
}

// Draws over whatever frame is in the back buffer, then puts back the matrices and the state it
// changed.
void draw_panel(const std::vector<std::string> &lines) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // These groups hold the enables, blend function, colour and line width changed below. The
    // matrix mode is not among them, so it is set back to modelview by hand at the end.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, kLayoutWidth, 0.0, kLayoutHeight);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    black_quad(0.0, 0.0, kLayoutWidth, kLayoutHeight, kDimAlpha);
    // Each line pushes the hint down by 30: two lines put it at 258 - 60 - 12 = 186, three at 156.
    const double hint_baseline =
        kFirstLineBaseline - kLineAdvance * static_cast<double>(lines.size()) - kHintGap;
    // The panel is as wide as its widest text, whichever that is, plus a margin on both sides.
    double widest =
        std::max(stroke_width(kTitleWords, kTitleScale), stroke_width(kHint, kHintScale));
    for (const std::string &line : lines) {
        widest = std::max(widest, stroke_width(line, kLineScale));
    }
    const double half_panel = widest / 2.0 + kPanelMargin;
    black_quad(kLayoutWidth / 2.0 - half_panel, hint_baseline - kPanelMargin,
               kLayoutWidth / 2.0 + half_panel, kPanelAbove, kPanelAlpha);
    // The words are drawn opaque, over both dark layers.
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    const double rows = viewport[3];
    centred_line(kTitleWords, kTitleBaseline, kTitleScale, kTitleLineWidth, rows);
    double baseline = kFirstLineBaseline;
    for (const std::string &line : lines) {
        centred_line(line, baseline, kLineScale, kLineWidth, rows);
        baseline -= kLineAdvance;
    }
    centred_line(kHint, hint_baseline, kHintScale, kHintLineWidth, rows);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

// Starts from a fresh frame each time: the swap may leave the back buffer undefined, and blending
// over an already dimmed picture would darken it further.
void show(const std::vector<std::string> &lines) {
    graphic_draw_frame();
    draw_panel(lines);
    graphic_show_frame();
}

} // namespace

// Empty when there are no words for the place, so the colon never stands alone.
std::string game_over_place_line(const score_place &placed) {
    const std::string words = score_store_place_words(placed);
    return words.empty() ? words : ": " + words;
}

// Reads the finished game's record and field, so it must run before game_start releases them. A
// known place adds a third line.
std::vector<std::string> game_over_lines(const score_place &placed) {
    const std::int32_t left = g_game->map->remaining;
    std::vector<std::string> lines{"Score " + std::to_string(g_game->score),
                                   std::to_string(left) + (left == 1 ? " brick" : " bricks") +
                                       " left, " + game_time_played()};
    if (placed.known) {
        lines.push_back(placed.place == 1 ? kNewBest : score_store_place_words(placed));
    }
    return lines;
}

// Escape and closing the window leave at once; going on waits for the steady time, so Return at
// 699 ms does nothing and at 700 ms goes on. Space counts when released, not when pressed.
game_over_choice game_over_choice_for(const SDL_Event &event, std::uint32_t shown_ms) {
    const bool steady = shown_ms >= kSteadyMs;
    switch (event.type) {
    case SDL_KEYDOWN: {
        const SDLKey key = event.key.keysym.sym;
        if (key == SDLK_ESCAPE) {
            return game_over_choice::leave;
        }
        return steady && (key == SDLK_RETURN || key == SDLK_KP_ENTER) ? game_over_choice::go_on
                                                                      : game_over_choice::none;
    }
    case SDL_KEYUP:
        return steady && event.key.keysym.sym == SDLK_SPACE ? game_over_choice::go_on
                                                            : game_over_choice::none;
    case SDL_MOUSEBUTTONDOWN:
        return steady ? game_over_choice::go_on : game_over_choice::none;
    case SDL_QUIT:
        return game_over_choice::leave;
    default:
        return game_over_choice::none;
    }
}

// True means go on, false means leave.
bool game_over_display(const score_place &placed) {
    const std::vector<std::string> lines = game_over_lines(placed);
    show(lines);
    // Read after the panel is shown, so drawing it does not use up the steady time.
    const std::uint32_t shown_at = platform_wall_ticks();
    SDL_Event event = g_game->event;
    for (;;) {
        // A failed wait counts as leaving; looping on would handle a stale event again.
        if (platform_wait_event(&event) == 0) {
            return false;
        }
        // Both press and release are passed on. M is no choice below, so the panel stays.
        if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) &&
            event.key.keysym.sym == SDLK_m) {
            sound_mute_key(event.type == SDL_KEYDOWN);
        }
        switch (game_over_choice_for(event, platform_wall_ticks() - shown_at)) {
        case game_over_choice::go_on:
            return true;
        case game_over_choice::leave:
            return false;
        case game_over_choice::none:
            break;
        }
        // Reached only after an event that did not end the wait; the lines are the ones built at
        // the start.
        if (platform_take_redraw()) {
            show(lines);
        }
    }
}

} // namespace cirkulon
