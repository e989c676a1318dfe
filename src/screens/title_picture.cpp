// title_picture.cpp: the title picture made at the size it is shown, or the nearest made.
#include "screens/title_picture.hpp"

#include "platform/platform_env.hpp"

#include <cstdio>
#include <utility>
#include <vector>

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

// The picture made at the scale, or none. A missing one is nothing to tell: a player's own
// menu.bmp comes without them. One that is there but cannot be used is worth a line.
std::optional<rgb_picture> load_larger(const std::string &directory, int scale) {
    const std::string name = larger_name(scale);
    picture_loading loading = platform_load_bmp(directory + name);
    if (!loading.opened) {
        return std::nullopt;
    }
    if (!loading.picture) {
        std::fprintf(stderr, "cirkulon: %s%s is not used: %s\n", directory.c_str(), name.c_str(),
                     loading.error.c_str());
        return std::nullopt;
    }
    const int width = kPictureWidth * scale;
    const int height = kPictureHeight * scale;
    if (loading.picture->width != width || loading.picture->height != height) {
        std::fprintf(stderr, "cirkulon: %s%s is not used: it is %dx%d, not %dx%d\n",
                     directory.c_str(), name.c_str(), loading.picture->width,
                     loading.picture->height, width, height);
        return std::nullopt;
    }
    return std::move(loading.picture);
}

} // namespace

title_picture title_picture_beside(rgb_picture menu_picture, const std::string &directory,
                                   const window_area &fit) {
    for (const int scale : candidates(fit)) {
        if (std::optional<rgb_picture> larger = load_larger(directory, scale)) {
            return {std::move(larger), scale, {}};
        }
    }
    return {std::move(menu_picture), 1, {}};
}

title_picture title_picture_load(const window_area &fit) {
    picture_loading loading = platform_load_bmp(kMenuPicture);
    std::string directory;
    if (!loading.opened) {
        const std::string not_here = loading.error;
        directory = platform_program_directory();
        if (!directory.empty()) {
            loading = platform_load_bmp(directory + kMenuPicture);
        }
        if (!loading.opened) {
            return {std::nullopt, 1, not_here};
        }
    }
    if (!loading.picture) {
        return {std::nullopt, 1, loading.error};
    }
    return title_picture_beside(std::move(*loading.picture), directory, fit);
}

} // namespace cirkulon
