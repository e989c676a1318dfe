// page_events.cpp: the page's events, queued as the desktop's SDL would give them, and the
// functions the page's script calls to queue them.
#include "platform/web/page_events.hpp"

#include "platform/keys.hpp"
#include "platform/web/web_loop.hpp"

#include <deque>

namespace cirkulon {

namespace {

struct page_queue {
    std::deque<SDL_Event> events;
    std::string given_recording; // the path of the last recording given
};

page_queue g_page;

void queue_activation(bool gained) {
    SDL_Event event{};
    event.type = kEventActive;
    event.active.gain = gained ? 1 : 0;
    event.active.state = kActiveInputFocus;
    page_events_queue(event);
}

void queue_key(int type, int key) {
    SDL_Event event{};
    event.type = static_cast<Uint32>(type);
    event.key.state = type == kEventKeyDown ? kPressed : kReleased;
    event.key.keysym.sym = key;
    page_events_queue(event);
}

} // namespace

void page_events_queue(const SDL_Event &event) {
    g_page.events.push_back(event);
}

bool page_events_take(SDL_Event &event) {
    if (g_page.events.empty()) {
        return false;
    }
    event = g_page.events.front();
    g_page.events.pop_front();
    return true;
}

bool page_events_waiting() {
    return !g_page.events.empty();
}

std::string page_events_given_recording() {
    return g_page.given_recording;
}

} // namespace cirkulon

// The functions of the page's script (see README.md beside this file).

// The page hidden or blurred (0), or back in front with the focus (1): the desktop's window
// losing or gaining the input focus, which pauses play as it does there.
extern "C" void cirkulon_web_focus(int gained) {
    cirkulon::queue_activation(gained != 0);
    if (gained == 0) {
        cirkulon::web_loop_step_now();
    }
}

// A touch held (1) or let go (0) on the left half of the picture (side 0) or the right (1): the
// arrow key of that side held or let go, which turns the paddle as the keyboard does.
extern "C" void cirkulon_web_touch(int side, int held) {
    cirkulon::queue_key(held != 0 ? cirkulon::kEventKeyDown : cirkulon::kEventKeyUp,
                        side == 0 ? cirkulon::kKeyLeft : cirkulon::kKeyRight);
}

// The on-screen P button: P pressed and let go.
extern "C" void cirkulon_web_pause_button() {
    cirkulon::queue_key(cirkulon::kEventKeyDown, cirkulon::kKeyP);
    cirkulon::queue_key(cirkulon::kEventKeyUp, cirkulon::kKeyP);
}

// A recording the page was given, which it wrote into the file system at path first.
extern "C" void cirkulon_web_play_file(const char *path) {
    cirkulon::g_page.given_recording = path;
    SDL_Event event{};
    event.type = cirkulon::kEventUser;
    event.user.code = cirkulon::kUserPlayFile;
    cirkulon::page_events_queue(event);
}
