// pause_display.hpp: the paused frame's words: PAUSED and how to go on, over the frozen frame.
#pragma once

namespace cirkulon {

// Over the frozen frame, dimmed, a dark panel with PAUSED and how to go on in large white
// stroke letters, laid out on a 640x480 picture stretched over the viewport: plain wide lines
// in a picture of 640x480, the overlay's smooth strokes, as heavy, in any other.
void pause_display();

} // namespace cirkulon
