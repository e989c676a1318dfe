// window.cpp: the window's size and the fitted 4:3 picture, as plain arithmetic.
#include "platform/window.hpp"

#include <algorithm>

namespace cirkulon {

// The picture's place in the window is worked out once by window_fit, and window_to_picture and
// window_growth read that rectangle; nothing is stored, so a resized window needs a new fit.
window_area window_size(const window_choice &choice, int desktop_width, int desktop_height) {
    switch (choice.mode) {
    case window_mode::full_screen:
        return {0, 0, desktop_width, desktop_height};
    case window_mode::nearest_mode:
        return {0, 0, kPictureWidth, kPictureHeight};
    case window_mode::window:
        break;
    }
    return {0, 0, choice.width, choice.height};
}

window_area window_fit(int window_width, int window_height) {
    // Compared in whole numbers: a window exactly 4:3 has no bar, not a pixel of one.
    const long wide = static_cast<long>(window_width) * kPictureHeight;
    const long tall = static_cast<long>(window_height) * kPictureWidth;
    int width = window_width;
    int height = window_height;
    // At 800x480, wide is 384000 and tall 307200, so the width becomes 307200 / 480 = 640, with 80
    // pixels left each side.
    if (wide > tall) {
        width = std::max(1, static_cast<int>(tall / kPictureHeight));
    } else if (wide < tall) {
        // A window one pixel wide would divide 480 by 640 to 0 rows; the floor keeps one.
        height = std::max(1, static_cast<int>(wide / kPictureWidth));
    }
    return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

std::optional<picture_point> window_to_picture(const window_area &fit, int x, int y) {
    const long across = static_cast<long>(x) - fit.x;
    const long down = static_cast<long>(y) - fit.y;
    // The far edges are exclusive, and an empty fit returns here before the divisions below.
    if (across < 0 || across >= fit.width || down < 0 || down >= fit.height) {
        return std::nullopt;
    }
    // Multiplying first keeps the fraction: 1279 across a 1280 fit gives 639.
    return picture_point{static_cast<int>(across * kPictureWidth / fit.width),
                         static_cast<int>(down * kPictureHeight / fit.height)};
}

double window_growth(const window_area &fit) {
    return static_cast<double>(fit.height) / static_cast<double>(kPictureHeight);
}

} // namespace cirkulon
