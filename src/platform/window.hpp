// window.hpp: the window's size the player chose, and the 4:3 picture fitted into it.
#pragma once

#include <optional>

namespace cirkulon {

// The game's own picture: the field, the counters and the title are laid out in it.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

// The smallest window a player may ask for, and the largest scale.
constexpr int kSmallestWindowWidth = 320;
constexpr int kSmallestWindowHeight = 240;
constexpr int kLargestScale = 8;

enum class window_mode {
    window,       // a window of the chosen size
    full_screen,  // the desktop's own resolution: the video mode never changes
    nearest_mode, // full screen at 640x480, switching to the nearest video mode there is
};

// What the command line asked for. The default is today's 640x480 window.
struct window_choice {
    int width = kPictureWidth; // window pixels, for window_mode::window
    int height = kPictureHeight;
    window_mode mode = window_mode::window;
};

// A rectangle of window pixels, from the top-left corner as SDL has them.
struct window_area {
    int x;
    int y;
    int width;
    int height;
};

// The window's size for the choice; full screen takes the desktop's.
window_area window_size(const window_choice &choice, int desktop_width, int desktop_height);

// The largest 4:3 area that fits in a window of this size, centred: the picture fills the
// window's width or its height, and black bars fill the rest. A 640x480 window is all picture.
window_area window_fit(int window_width, int window_height);

// A point of the game's 640x480 picture.
struct picture_point {
    int x;
    int y;
};

// The point of the picture under a window pixel, or none when the pixel lies in a black bar.
std::optional<picture_point> window_to_picture(const window_area &fit, int x, int y);

// How many times larger than 640x480 the fitted picture is drawn (its height over 480).
double window_growth(const window_area &fit);

} // namespace cirkulon
