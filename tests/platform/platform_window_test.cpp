// platform_window_test.cpp: the desktop's window below the platform line: pictures read from BMP
// files into the game's own record, and shown in the title's 16-bit window, on SDL's headless
// video driver.
#include "bmp_file.hpp"
#include "fake_platform.hpp"
#include "platform/platform_window.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace cirkulon::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return r << 16 | g << 8 | b;
}

// Each test gets a directory of its own for its files, removed at the end.
class PictureFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() / ("cirkulon-bmp-" + std::to_string(getpid()));
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    std::string write(const char *name, const std::vector<std::uint8_t> &bytes) const {
        write_bytes(directory_ / name, bytes);
        return (directory_ / name).string();
    }

    fs::path directory_;
};

// Whatever the file holds, the record has its colours in RGB, the top row first.
TEST_F(PictureFiles, EveryDepthLoadsAsRgbTheRightWayUp) {
    const std::vector<std::uint8_t> blue_green_red{0x30, 0x20, 0x10, 0xff, 0xfe, 0xfd};
    const std::vector<std::uint8_t> black_white{0, 0, 0, 0xff, 0xff, 0xff};
    const std::vector<std::uint32_t> expected{rgb(0x10, 0x20, 0x30), rgb(0xfd, 0xfe, 0xff),
                                              rgb(0, 0, 0), rgb(0xff, 0xff, 0xff)};
    struct row {
        const char *what;
        std::vector<std::uint8_t> bytes;
    };
    const row rows[] = {
        {"24 bits, bottom row first", bmp_file(2, 24, {blue_green_red, black_white})},
        {"24 bits, top row first", bmp_file(2, 24, {blue_green_red, black_white}, {}, true)},
        {"8 bits through a palette",
         bmp_file(2, 8, {{1, 3}, {0, 2}},
                  {{0, 0, 0}, {0x10, 0x20, 0x30}, {0xff, 0xff, 0xff}, {0xfd, 0xfe, 0xff}})},
    };
    for (const row &r : rows) {
        const picture_loading loaded = platform_load_bmp(write("menu.bmp", r.bytes));
        ASSERT_TRUE(loaded.picture) << r.what << ": " << loaded.error;
        EXPECT_TRUE(loaded.opened) << r.what;
        EXPECT_EQ(loaded.picture->width, 2) << r.what;
        EXPECT_EQ(loaded.picture->height, 2) << r.what;
        EXPECT_EQ(loaded.picture->pixels, expected) << r.what;
    }
}

// 16 bits keep 5 a channel: each comes back widened to 8 with its 5 bits on top, as SDL's blit
// widens it onto a screen.
TEST_F(PictureFiles, SixteenBitsKeepTheirFiveBitsOnTop) {
    const std::uint16_t word = 31 << 10 | 16 << 5 | 1; // red 31, green 16, blue 1
    const std::vector<std::uint8_t> pixel{static_cast<std::uint8_t>(word & 0xff),
                                          static_cast<std::uint8_t>(word >> 8)};
    const picture_loading loaded = platform_load_bmp(write("menu.bmp", bmp_file(1, 16, {pixel})));
    ASSERT_TRUE(loaded.picture) << loaded.error;
    const std::uint32_t got = loaded.picture->pixels.at(0);
    EXPECT_EQ(got >> 19 & 31, 31u);
    EXPECT_EQ(got >> 11 & 31, 16u);
    EXPECT_EQ(got >> 3 & 31, 1u);
}

// A file that is not there is told from one that is there but holds no picture; either way SDL
// says why in its own words.
TEST_F(PictureFiles, AMissingFileAndADamagedOneSayWhy) {
    const std::string missing = (directory_ / "menu-2x.bmp").string();
    const picture_loading none = platform_load_bmp(missing);
    EXPECT_FALSE(none.picture);
    EXPECT_FALSE(none.opened);
    EXPECT_NE(none.error.find(missing), std::string::npos) << none.error;

    const std::string damaged = write("menu.bmp", {'n', 'o', 't', ' ', 'a', ' ', 'B', 'M', 'P'});
    const picture_loading unreadable = platform_load_bmp(damaged);
    EXPECT_FALSE(unreadable.picture);
    EXPECT_TRUE(unreadable.opened);
    EXPECT_NE(unreadable.error, "");
}

// The title's window on SDL's headless driver, opened as the game opens it.
class TitleWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        fake_platform_install();
        platform_window_choose({});
        opened_ = platform_window_open(window_use::title, false);
    }
    void TearDown() override {
        SDL_Quit();
        fake_platform_remove();
    }

    static std::uint16_t pixel_at(int x, int y) {
        SDL_Surface *screen = SDL_GetVideoSurface();
        const auto *row = static_cast<const std::uint8_t *>(screen->pixels) + y * screen->pitch;
        return reinterpret_cast<const std::uint16_t *>(row)[x];
    }

    static std::uint16_t as_shown(std::uint32_t colour) {
        SDL_Surface *screen = SDL_GetVideoSurface();
        return static_cast<std::uint16_t>(
            SDL_MapRGB(screen->format, colour >> 16 & 0xff, colour >> 8 & 0xff, colour & 0xff));
    }

    window_area opened_{};
};

TEST_F(TitleWindow, OpensAtTheChosenSizeIn16Bits) {
    EXPECT_EQ(opened_.x, 0);
    EXPECT_EQ(opened_.y, 0);
    EXPECT_EQ(opened_.width, 640);
    EXPECT_EQ(opened_.height, 480);
    ASSERT_NE(SDL_GetVideoSurface(), nullptr);
    EXPECT_EQ(SDL_GetVideoSurface()->format->BitsPerPixel, 16);
}

// A picture lands at its place in the window's own pixels, cut off at the window's edge, and
// the rest of the window stays as it was; the window is blackened whole.
TEST_F(TitleWindow, APictureShowsAtItsPlaceCutToTheWindow) {
    const std::uint16_t before = as_shown(rgb(1 << 3, 2 << 2, 3 << 3));
    SDL_FillRect(SDL_GetVideoSurface(), nullptr, before);
    const rgb_picture picture{3,
                              2,
                              {rgb(0xff, 0x80, 0x40), rgb(0x07, 0x03, 0x07), rgb(1, 2, 3),
                               rgb(0, 0xff, 0), rgb(0x12, 0x34, 0x56), rgb(9, 9, 9)}};
    platform_window_show(picture, 638, 478);
    EXPECT_EQ(pixel_at(638, 478), as_shown(rgb(0xff, 0x80, 0x40)));
    EXPECT_EQ(pixel_at(639, 478), as_shown(rgb(0x07, 0x03, 0x07)));
    EXPECT_EQ(pixel_at(638, 479), as_shown(rgb(0, 0xff, 0)));
    EXPECT_EQ(pixel_at(639, 479), as_shown(rgb(0x12, 0x34, 0x56)));
    EXPECT_EQ(pixel_at(637, 478), before);
    EXPECT_EQ(pixel_at(639, 477), before);
    EXPECT_EQ(pixel_at(0, 0), before);

    platform_window_clear();
    EXPECT_EQ(pixel_at(639, 479), 0);
    EXPECT_EQ(pixel_at(0, 0), 0);
}

} // namespace
} // namespace cirkulon::testing
