// title_picture.cpp: the title picture made at the size it is shown, or the nearest made.
#include "title_picture.hpp"

#include "menu.hpp"

#include <climits>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace cirkulon {

namespace {

// The file of the picture made at a larger scale: menu-2x.bmp, menu-3x.bmp.
std::string larger_name(int scale) {
    return "menu-" + std::to_string(scale) + "x.bmp";
}

bool covers(int scale, const window_area &fit) {
    return kPictureWidth * scale >= fit.width && kPictureHeight * scale >= fit.height;
}

// The larger pictures worth trying for the fit, best first: those that cover it from the
// nearest up (the first is shown as it is when it has the fit's very size, the others are
// scaled down), then the others from the largest down (scaled up). menu.bmp comes after them
// all; when it covers the fit, there is none to try.
std::vector<int> candidates(const window_area &fit) {
    std::vector<int> order;
    if (covers(1, fit)) {
        return order;
    }
    for (int scale = 2; scale <= kLargestTitleScale; ++scale) {
        if (covers(scale, fit)) {
            order.push_back(scale);
        }
    }
    for (int scale = kLargestTitleScale; scale >= 2; --scale) {
        if (!covers(scale, fit)) {
            order.push_back(scale);
        }
    }
    return order;
}

// The picture made at the scale, or null. A missing one is nothing to tell: a player's own
// menu.bmp comes without them. One that is there but cannot be used is worth a line.
SDL_Surface *load_larger(const std::string &directory, int scale) {
    const std::string name = larger_name(scale);
    SDL_RWops *file = SDL_RWFromFile((directory + name).c_str(), "rb");
    if (file == nullptr) {
        return nullptr;
    }
    SDL_Surface *picture = SDL_LoadBMP_RW(file, 1);
    if (picture == nullptr) {
        std::fprintf(stderr, "cirkulon: %s%s is not used: %s\n", directory.c_str(), name.c_str(),
                     SDL_GetError());
        return nullptr;
    }
    const int width = kPictureWidth * scale;
    const int height = kPictureHeight * scale;
    if (picture->w != width || picture->h != height) {
        std::fprintf(stderr, "cirkulon: %s%s is not used: it is %dx%d, not %dx%d\n",
                     directory.c_str(), name.c_str(), picture->w, picture->h, width, height);
        SDL_FreeSurface(picture);
        return nullptr;
    }
    return picture;
}

} // namespace

title_picture title_picture_beside(SDL_Surface *menu_picture, const std::string &directory,
                                   const window_area &fit) {
    for (const int scale : candidates(fit)) {
        if (SDL_Surface *larger = load_larger(directory, scale)) {
            SDL_FreeSurface(menu_picture);
            return {larger, scale};
        }
    }
    return {menu_picture, 1};
}

title_picture title_picture_load(const window_area &fit) {
    SDL_RWops *file = SDL_RWFromFile(kMenuPicture, "rb");
    std::string directory;
    if (file == nullptr) {
        const std::string not_here = SDL_GetError();
        char executable[PATH_MAX];
        const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
        if (length > 0) {
            directory.assign(executable, static_cast<std::size_t>(length));
            directory.erase(directory.rfind('/') + 1);
            file = SDL_RWFromFile((directory + kMenuPicture).c_str(), "rb");
        }
        if (file == nullptr) {
            SDL_SetError("%s", not_here.c_str());
            return {nullptr, 1};
        }
    }
    SDL_Surface *menu_picture = SDL_LoadBMP_RW(file, 1);
    if (menu_picture == nullptr) {
        return {nullptr, 1};
    }
    return title_picture_beside(menu_picture, directory, fit);
}

} // namespace cirkulon
