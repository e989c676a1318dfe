// pause_display.hpp: the paused frame's words: PAUSED and how to go on, over the frozen frame.
#pragma once

#include "platform/window.hpp"

namespace cirkulon {

// Over the frozen frame, dimmed, a dark panel with PAUSED and how to go on in large white
// stroke letters, laid out on a 640x480 picture stretched over the viewport: plain wide lines
// in a picture of 640x480, the overlay's smooth strokes, as heavy, in any other: the picture is
// the window's fitted one.
void pause_display(const window_area &picture);

// The same with the overlay's smooth strokes at every size: the frame drawn by shaders has no
// wide lines to draw them with.
void pause_display_smooth();

} // namespace cirkulon
