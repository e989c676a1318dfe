// frames.hpp: the frames the browser's window has shown, which its loop and the page count.
#pragma once

#include <cstdint>

namespace cirkulon {

// One more frame handed to the browser: a buffer swap of play, or a title picture shown.
void web_frame_shown();

// Frames shown since the page loaded.
std::uint64_t web_frames_shown();

} // namespace cirkulon
