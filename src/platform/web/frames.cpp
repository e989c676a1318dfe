// frames.cpp: the count of the frames the browser's window has shown, and the page's reading.
#include "platform/web/frames.hpp"

namespace cirkulon {

namespace {

std::uint64_t g_frames = 0;

} // namespace

void web_frame_shown() {
    ++g_frames;
}

std::uint64_t web_frames_shown() {
    return g_frames;
}

} // namespace cirkulon

// For the page and its tests (cirkulon.frames()): a double, which JavaScript reads whole.
extern "C" double cirkulon_web_frames() {
    return static_cast<double>(cirkulon::web_frames_shown());
}
