// menu_internal.hpp: the title picture's smooth scaling, open to the tests.
#pragma once

#include "platform/platform_window.hpp"

namespace cirkulon {

// The picture scaled smoothly to the given size: each pixel's centre is placed in the picture
// and weighed from the four pixels around it (halving it averages each two by two).
rgb_picture menu_scale_picture(const rgb_picture &picture, int width, int height);

} // namespace cirkulon
