// window_test.cpp: the fitted 4:3 picture in windows of every shape, and clicks taken back to it.
#include "platform/window.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace cirkulon {
namespace {

TEST(WindowFit, TheFitFillsTheWidthOrTheHeightCentred) {
    struct row {
        int width;
        int height;
        window_area fit;
    };
    const row rows[] = {
        {640, 480, {0, 0, 640, 480}},       // the default window is all picture
        {1280, 960, {0, 0, 1280, 960}},     // --scale 2
        {320, 240, {0, 0, 320, 240}},       // the smallest window
        {1920, 1080, {240, 0, 1440, 1080}}, // a full HD screen: bars left and right
        {3840, 2160, {480, 0, 2880, 2160}}, // 4K
        {1366, 768, {171, 0, 1024, 768}},   // an odd bar is one pixel wider on the right
        {1280, 1024, {0, 32, 1280, 960}},   // 5:4: bars above and below
        {640, 1000, {0, 260, 640, 480}},    {1000, 480, {180, 0, 640, 480}},
        {641, 480, {0, 0, 640, 480}}, // a pixel too wide: the bar is on the right
        {321, 241, {0, 0, 321, 240}}, // 321 * 3 / 4 = 240.75: the height that fits
    };
    for (const row &r : rows) {
        const window_area got = window_fit(r.width, r.height);
        EXPECT_EQ(got.x, r.fit.x) << r.width << "x" << r.height;
        EXPECT_EQ(got.y, r.fit.y) << r.width << "x" << r.height;
        EXPECT_EQ(got.width, r.fit.width) << r.width << "x" << r.height;
        EXPECT_EQ(got.height, r.fit.height) << r.width << "x" << r.height;
    }
}

// Over every window from the smallest to a 4K one, in steps that meet all remainders: the
// picture lies inside, touches two opposite sides, is 4:3 to within a pixel and centred.
TEST(WindowFit, EveryWindowGetsTheLargestCentredPicture) {
    for (int width = 320; width <= 3840; width += 37) {
        for (int height = 240; height <= 2160; height += 29) {
            const window_area fit = window_fit(width, height);
            ASSERT_GE(fit.x, 0);
            ASSERT_GE(fit.y, 0);
            ASSERT_LE(fit.x + fit.width, width);
            ASSERT_LE(fit.y + fit.height, height);
            ASSERT_TRUE(fit.width == width || fit.height == height) << width << "x" << height;
            // 4:3 to within a pixel either way, and no larger one would fit.
            ASSERT_LE(std::abs(fit.width * 3 - fit.height * 4), 4) << width << "x" << height;
            ASSERT_TRUE((fit.width + 1) * 3 > height * 4 || fit.width == width)
                << width << "x" << height;
            ASSERT_LE(std::abs((width - fit.width) - 2 * fit.x), 1) << width << "x" << height;
            ASSERT_LE(std::abs((height - fit.height) - 2 * fit.y), 1) << width << "x" << height;
        }
    }
}

TEST(WindowFit, AWindowPixelIsTakenBackToThePicture) {
    struct row {
        window_area fit;
        int x;
        int y;
        bool inside;
        picture_point at;
    };
    const window_area scaled{0, 0, 1280, 960};
    const window_area wide{240, 0, 1440, 1080};
    const window_area tall{0, 32, 1280, 960};
    const row rows[] = {
        {{0, 0, 640, 480}, 0, 0, true, {0, 0}},
        {{0, 0, 640, 480}, 639, 479, true, {639, 479}},
        {{0, 0, 640, 480}, 220, 390, true, {220, 390}},
        {{0, 0, 640, 480}, 640, 0, false, {}},
        // Each picture pixel covers two window pixels each way at --scale 2.
        {scaled, 440, 780, true, {220, 390}},
        {scaled, 441, 781, true, {220, 390}},
        {scaled, 439, 780, true, {219, 390}},
        {scaled, 1279, 959, true, {639, 479}},
        // Beside and above the picture: the bars, which are no part of it.
        {wide, 239, 540, false, {}},
        {wide, 240, 0, true, {0, 0}},
        {wide, 1679, 1079, true, {639, 479}},
        {wide, 1680, 540, false, {}},
        {wide, 240 + 495, 877, true, {220, 389}},
        {tall, 640, 31, false, {}},
        {tall, 640, 32, true, {320, 0}},
        {tall, 640, 992, false, {}},
        {wide, -1, 0, false, {}},
    };
    for (const row &r : rows) {
        const std::optional<picture_point> got = window_to_picture(r.fit, r.x, r.y);
        ASSERT_EQ(got.has_value(), r.inside) << r.x << "," << r.y;
        if (got) {
            EXPECT_EQ(got->x, r.at.x) << r.x << "," << r.y;
            EXPECT_EQ(got->y, r.at.y) << r.x << "," << r.y;
        }
    }
}

TEST(WindowFit, TheDesktopSizesOnlyTheFullScreen) {
    const window_choice scaled{1280, 960, window_mode::window};
    const window_area window = window_size(scaled, 3840, 2160);
    EXPECT_EQ(window.width, 1280);
    EXPECT_EQ(window.height, 960);
    const window_area full = window_size({640, 480, window_mode::full_screen}, 3840, 2160);
    EXPECT_EQ(full.width, 3840);
    EXPECT_EQ(full.height, 2160);
    const window_area nearest = window_size({640, 480, window_mode::nearest_mode}, 3840, 2160);
    EXPECT_EQ(nearest.width, 640);
    EXPECT_EQ(nearest.height, 480);
    EXPECT_EQ(window_growth(window_fit(640, 480)), 1.0);
    EXPECT_EQ(window_growth(window_fit(3840, 2160)), 4.5);
    EXPECT_EQ(window_growth(window_fit(320, 240)), 0.5);
}

} // namespace
} // namespace cirkulon
