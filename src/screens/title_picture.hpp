// title_picture.hpp: the title picture made at the size it is shown, or the nearest made: which
// one, and its loading.
#pragma once

#include "platform/platform_window.hpp"
#include "platform/window.hpp"

#include <optional>
#include <string>

namespace cirkulon {

// The picture the title screen shows, opened by its bare name from the working directory, or
// from beside the executable when the working directory has none.
constexpr const char *kMenuPicture = "menu.bmp";

// The title picture is made at 640x480 (menu.bmp) and drawn anew at whole multiples of that
// size, up to this one: menu-2x.bmp at 1280x960, menu-3x.bmp at 1920x1440.
constexpr int kLargestTitleScale = 3;

struct title_picture {
    std::optional<rgb_picture> picture; // none when menu.bmp could not be loaded
    int scale;                          // the multiple of 640x480 it was made at: 1 for menu.bmp
    std::string error;                  // why menu.bmp could not be loaded, in SDL's words
};

// The picture for a fitted picture of this size, given menu.bmp as loaded from `directory`
// ("" for the working directory, else ending in '/'): the one made at exactly that size, or
// else the nearest larger one made, or, when none is larger, the largest made. A larger
// picture that is missing is passed over; one that cannot be read, or is not exactly its
// multiple of 640x480, too, with a line on the error stream. A fit no larger than 640x480
// takes menu.bmp and opens nothing.
title_picture title_picture_beside(rgb_picture menu_picture, const std::string &directory,
                                   const window_area &fit);

// Loads menu.bmp by its bare name from the working directory, as the game always has, and when
// it is not there from beside the game's own executable, then chooses as above among the
// pictures of the same directory, so that a player's own menu.bmp is never mixed with the
// game's larger ones. When menu.bmp cannot be loaded, there is no picture and the error says
// why (the working directory's, which names the picture, when neither place has it).
title_picture title_picture_load(const window_area &fit);

} // namespace cirkulon
