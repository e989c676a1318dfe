// platform_window.hpp: the window below the platform line: its two modes, a picture shown in
// the title's, play's buffer swap, key repeat, the display's connection, and pictures from files.
#pragma once

#include "platform/window.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cirkulon {

// A picture as the game keeps it, whatever its file held: rows from the top, each pixel
// 0x00RRGGBB (the top byte is never read).
struct rgb_picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // width * height of them
};

// What reading a BMP file gave: the picture in our own layout (a palette's colours looked up, a
// depth below 24 bits widened as SDL widens it when it copies), or why there is none, in SDL's
// own words ("Couldn't open menu.bmp", "File is not a Windows BMP file").
struct picture_loading {
    std::optional<rgb_picture> picture;
    bool opened = false; // the file was there to be read, whether it held a picture or not
    std::string error;   // when there is no picture
};

picture_loading platform_load_bmp(const std::string &path);

// What the window shows: the title's plain 16-bit picture, or play's 32-bit OpenGL frame.
enum class window_use { title, play };

// The window the title screen and play open, as the player chose it; called before the first
// window opens. Without it, the window is 640x480 (full screen, when a caller asks for it, is
// the desktop's resolution).
void platform_window_choose(const window_choice &choice);

// Opens (or switches) the window, at the chosen size, to the mode of its use, full screen when
// asked, with the game's icon, caption and window class; play's with the OpenGL context the
// frame draws in (5 bits a colour, a 16-bit depth buffer, double buffered). Its size in pixels
// is returned (x and y 0). A platform that cannot give a window ends the program with status 1
// and a message; one that cannot give OpenGL also says so on standard error, even when Xlib ends
// the program from inside SDL. From then on the seam settles the new window's activations (see
// platform_window_made) and a lost display ends the game (see platform_on_display_lost).
window_area platform_window_open(window_use use, bool full_screen);

// Blackens the whole of the title's window, for the bars around a picture that covers less.
void platform_window_clear();

// Shows the picture in the title's window with its top-left corner at (x, y), converted to the
// window's own pixels (16-bit there: 5 or 6 bits a colour, the low bits dropped); what falls
// outside the window is cut off. A picture that cannot be drawn is said on standard output.
void platform_window_show(const rgb_picture &picture, int x, int y);

// Shows play's frame: the back buffer the frame was drawn into becomes the window's.
void platform_window_swap();

// True once after the window was given a size to be opened at again (a browser's page resized,
// or moved to a screen of another density): the screen that stands opens its window anew, at
// that size, and draws its picture for it. A desktop window keeps the size it opened at:
// never there.
bool platform_window_resized();

// A held key sends another press after delay_ms, then one every interval_ms.
void platform_key_repeat(int delay_ms, int interval_ms);

// What the game does when the display goes away under it (the X server ended, or the connection
// to it broke): last_words runs (the recording is cut short where it is: see
// recorder_cut_short), one line goes to standard error and the process ends at once with
// status 1. Xlib's own way out calls exit(), whose handlers talk to the dead display again and
// could wait on it for ever. Null: only the line and the end.
void platform_on_display_lost(void (*last_words)());

} // namespace cirkulon
