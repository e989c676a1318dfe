// web_loop.hpp: the browser's loop of the program's steps, run at once between two frames.
#pragma once

namespace cirkulon {

// Runs one of the program's steps now, outside the browser's frames: a page that is being
// hidden gets no frame until it is shown again, so the focus it loses is taken at once, as the
// desktop's window takes it, rather than after the whole time the page stood hidden. Nothing
// while a step is under way or before the loop runs.
void web_loop_step_now();

} // namespace cirkulon
