// title_picture_test.cpp: which title picture each fitted size gets, among the pictures made,
// missing, damaged or of a wrong size, and that menu.bmp stays the one the game needs.
#include "screens/menu.hpp"
#include "screens/title_picture.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace cirkulon {
namespace {

namespace fs = std::filesystem;

// What a directory holds of one larger picture.
enum class file { missing, made, wrong_size, damaged };

SDL_Surface *picture_of(int width, int height) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0xff0000, 0xff00, 0xff, 0);
}

void write(const fs::path &path, file what, int scale) {
    if (what == file::damaged) {
        std::ofstream(path, std::ios::trunc) << "not a picture\n";
        return;
    }
    if (what == file::missing) {
        return;
    }
    // A wrong size: one pixel short in height, as a picture cropped by hand would be.
    const int height = kPictureHeight * scale - (what == file::wrong_size ? 1 : 0);
    SDL_Surface *picture = picture_of(kPictureWidth * scale, height);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(SDL_SaveBMP(picture, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(picture);
}

// Each test gets a directory of its own, removed at the end, and the working directory there.
class TitlePictureChoice : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_directory_ = fs::current_path();
        directory_ =
            fs::temp_directory_path() / ("cirkulon-title-picture-" + std::to_string(getpid()));
        fs::create_directories(directory_);
        fs::current_path(directory_);
    }

    void TearDown() override {
        fs::current_path(previous_directory_);
        fs::remove_all(directory_);
    }

    void lay(file two, file three) {
        fs::remove(directory_ / "menu-2x.bmp");
        fs::remove(directory_ / "menu-3x.bmp");
        write(directory_ / "menu-2x.bmp", two, 2);
        write(directory_ / "menu-3x.bmp", three, 3);
    }

    fs::path previous_directory_;
    fs::path directory_;
};

TEST_F(TitlePictureChoice, EachFittedSizeGetsTheNearestPictureMade) {
    constexpr file made = file::made;
    constexpr file missing = file::missing;
    struct row {
        const char *why;
        int width; // of the fitted picture
        int height;
        file two; // menu-2x.bmp
        file three;
        int scale; // of the picture chosen
        int lines; // on the error stream
    };
    const row rows[] = {
        {"640x480: menu.bmp, and nothing else opened", 640, 480, file::damaged, file::damaged, 1,
         0},
        {"smaller than 640x480: menu.bmp scaled down", 320, 240, made, made, 1, 0},
        {"--scale 2: the 2x picture at its size", 1280, 960, made, made, 2, 0},
        {"--scale 3: the 3x picture at its size", 1920, 1440, made, made, 3, 0},
        {"a pixel larger than 640x480: the 2x shrunk", 641, 481, made, made, 2, 0},
        {"800x600: the 2x shrunk", 800, 600, made, made, 2, 0},
        {"1080p full screen: the 3x shrunk", 1440, 1080, made, made, 3, 0},
        {"--scale 4: the largest made, grown", 2560, 1920, made, made, 3, 0},
        {"2x missing: the nearest larger is the 3x", 1280, 960, missing, made, 3, 0},
        {"3x missing: the 2x is the largest, grown", 1440, 1080, made, missing, 2, 0},
        {"3x missing at 4x: the 2x grown", 2560, 1920, made, missing, 2, 0},
        {"none made: menu.bmp grown", 1440, 1080, missing, missing, 1, 0},
        {"3x a pixel short: passed over, said", 1440, 1080, made, file::wrong_size, 2, 1},
        {"2x damaged: passed over for the 3x", 1280, 960, file::damaged, made, 3, 1},
        {"both unusable: menu.bmp, both said", 1280, 960, file::wrong_size, file::damaged, 1, 2},
    };
    // menu.bmp as loaded, told apart from the larger pictures (all black) by its colour.
    constexpr std::uint32_t kMenuColour = 0x123456;
    for (const row &r : rows) {
        lay(r.two, r.three);
        rgb_picture menu_picture{
            kPictureWidth, kPictureHeight,
            std::vector<std::uint32_t>(kPictureWidth * kPictureHeight, kMenuColour)};
        ::testing::internal::CaptureStderr();
        const title_picture chosen = title_picture_beside(
            std::move(menu_picture), directory_.string() + "/", {0, 0, r.width, r.height});
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(chosen.picture) << r.why;
        EXPECT_EQ(chosen.scale, r.scale) << r.why;
        EXPECT_EQ(chosen.picture->width, kPictureWidth * r.scale) << r.why;
        EXPECT_EQ(chosen.picture->height, kPictureHeight * r.scale) << r.why;
        EXPECT_EQ(chosen.scale == 1, chosen.picture->pixels.front() == kMenuColour) << r.why;
        EXPECT_EQ(static_cast<int>(std::count(said.begin(), said.end(), '\n')), r.lines)
            << r.why << ": " << said;
        if (r.lines > 0) {
            EXPECT_NE(said.find(" is not used: "), std::string::npos) << said;
        }
    }
}

// The larger pictures are taken beside menu.bmp; without menu.bmp the game has no title,
// whatever else lies there, and the error names menu.bmp as it always has.
TEST_F(TitlePictureChoice, MenuBmpIsLoadedFirstAndTheLargerOnesBesideIt) {
    lay(file::made, file::missing);
    write(directory_ / kMenuPicture, file::made, 1);
    title_picture loaded = title_picture_load({0, 0, 1280, 960});
    ASSERT_TRUE(loaded.picture) << loaded.error;
    EXPECT_EQ(loaded.scale, 2);

    loaded = title_picture_load({0, 0, 640, 480});
    ASSERT_TRUE(loaded.picture) << loaded.error;
    EXPECT_EQ(loaded.scale, 1);
    EXPECT_EQ(loaded.picture->width, kPictureWidth);

    fs::remove(directory_ / kMenuPicture);
    loaded = title_picture_load({0, 0, 1280, 960});
    EXPECT_FALSE(loaded.picture);
    EXPECT_NE(loaded.error.find(kMenuPicture), std::string::npos) << loaded.error;
    EXPECT_EQ(loaded.error.find('/'), std::string::npos)
        << "the working directory's words, which name the bare file: " << loaded.error;

    std::ofstream(directory_ / kMenuPicture, std::ios::trunc) << "not a picture\n";
    loaded = title_picture_load({0, 0, 1280, 960});
    EXPECT_FALSE(loaded.picture) << "a damaged menu.bmp is not replaced by the 2x picture";
    EXPECT_NE(loaded.error, "");
}

} // namespace
} // namespace cirkulon
