// title_scores_test.cpp: the best three written into the title picture: inside its free sky
// and nowhere else, at any length of score, and the same on the larger pictures.
#include "screens/title_scores.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cirkulon {
namespace {

constexpr std::uint32_t kSky = 0x00223354;    // the night sky's colour
constexpr std::uint32_t kInk = 0x00ffd65a;    // gold
constexpr std::uint32_t kShadow = 0x0008081c; // the shadow, below and to the right

struct ink_count {
    int inside = 0;
    int outside = 0;
    int lowest_row = -1;
    int gold = 0;
    int shadow = 0;
    int other_colours = 0; // neither sky, nor ink, nor shadow
};

rgb_picture sky(int width, int height) {
    return {width, height,
            std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, kSky)};
}

std::uint32_t pixel_at(const rgb_picture &picture, int x, int y) {
    return picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
}

ink_count count_ink(const rgb_picture &picture) {
    ink_count count;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (pixel_at(picture, x, y) == kSky) {
                continue;
            }
            const bool inside =
                kBestLeft <= x && x <= kBestRight && kBestTop <= y && y <= kBestBottom;
            ++(inside ? count.inside : count.outside);
            count.lowest_row = std::max(count.lowest_row, y);
            const std::uint32_t pixel = pixel_at(picture, x, y);
            ++(pixel == kInk ? count.gold : pixel == kShadow ? count.shadow : count.other_colours);
        }
    }
    return count;
}

score_table table_of(const std::vector<std::int32_t> &scores) {
    score_table table;
    for (const std::int32_t score : scores) {
        table.entries.push_back({score, 0, 0, 0, 1, "x.rec"});
    }
    return table;
}

TEST(TitleScoresTest, TheBestThreeAreTheLinesWritten) {
    EXPECT_TRUE(title_scores_lines({}).empty());
    EXPECT_EQ(title_scores_lines(table_of({1240})), (std::vector<std::string>{"1. 1240"}));
    EXPECT_EQ(title_scores_lines(table_of({1240, 880, 20, 0})),
              (std::vector<std::string>{"1. 1240", "2. 880", "3. 20"}));
}

TEST(TitleScoresTest, InkStaysInTheFreeSkyAtEveryLength) {
    struct row {
        const char *why;
        std::vector<std::int32_t> scores;
        bool any_ink;
        int lowest_row; // the last row drawn, shadow included; -1: none
    };
    const row rows[] = {
        {"no game yet", {}, false, -1},
        {"one line", {40}, true, kBestTop + 14},
        {"three lines, the third down to the sky's last row",
         {3000, 2000, 1000},
         true,
         kBestBottom},
        {"the widest score at full size", {9999999, 9999999, 9999999}, true, kBestBottom},
        {"scores too wide are written smaller",
         {2147483647, 99999999, 123456789},
         true,
         kBestBottom - 4}, // 7 rows, from 3 rows down,
    };
    for (const row &r : rows) {
        rgb_picture picture = sky(640, 480);
        title_scores_draw(picture, 1, table_of(r.scores));
        const ink_count count = count_ink(picture);
        EXPECT_EQ(count.outside, 0) << r.why;
        EXPECT_EQ(count.inside > 0, r.any_ink) << r.why;
        EXPECT_EQ(count.lowest_row, r.lowest_row) << r.why;
        EXPECT_EQ(count.gold > 0, r.any_ink) << r.why;
        EXPECT_EQ(count.shadow > 0, r.any_ink) << r.why;
        EXPECT_EQ(count.other_colours, 0) << r.why;
    }
}

TEST(TitleScoresTest, APictureWithoutTheSkyIsLeftAsItIs) {
    rgb_picture picture = sky(320, 240);
    title_scores_draw(picture, 1, table_of({1240}));
    EXPECT_EQ(count_ink(picture).outside, 0);
    // A picture said to be made at 2x must have room for the sky at 2x.
    picture = sky(1253, 960);
    title_scores_draw(picture, 2, table_of({1240}));
    EXPECT_EQ(count_ink(picture).outside, 0);
}

// On a picture made N times larger, every pixel is the 640x480 one's at (x/N, y/N): the glyphs'
// pixels N times larger at N times the places, the shadow too, and the smaller writing of the
// scores too wide.
TEST(TitleScoresTest, OnALargerPictureTheScoresAreTheSameScaledUp) {
    for (const std::vector<std::int32_t> &scores :
         {std::vector<std::int32_t>{3000, 2000, 1000},
          std::vector<std::int32_t>{2147483647, 99999999, 123456789}}) {
        rgb_picture small = sky(640, 480);
        title_scores_draw(small, 1, table_of(scores));
        for (const int scale : {2, 3}) {
            rgb_picture large = sky(640 * scale, 480 * scale);
            title_scores_draw(large, scale, table_of(scores));
            int differing = 0;
            for (int y = 0; y < large.height; ++y) {
                for (int x = 0; x < large.width; ++x) {
                    const std::uint32_t wanted = pixel_at(small, x / scale, y / scale);
                    differing += pixel_at(large, x, y) != wanted ? 1 : 0;
                }
            }
            EXPECT_EQ(differing, 0) << "at scale " << scale << ", first score " << scores[0];
        }
        EXPECT_GT(count_ink(small).inside, 0);
    }
}

} // namespace
} // namespace cirkulon
