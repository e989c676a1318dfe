// score_listing_test.cpp: the text of cirkulon --scores.
#include "scores/score_listing.hpp"

#include <gtest/gtest.h>

namespace cirkulon {
namespace {

TEST(ScoreListing, SaysEachEntryWithItsRecording) {
    score_table table;
    // The numbers pick the edges of the wording: 192000 ms is 192 s, said as 3 min 12 s, while
    // 59999 ms is cut to 59 s, not rounded up to a minute, and one brick or ball is said in the
    // singular.
    table.entries = {{1240, 88, 192000, 1798441728, 1, "a.rec"}, {20, 1, 59999, 0, 2, "b.rec"}};
    EXPECT_EQ(score_listing(table, "/d"),
              "Your 2 best games, kept in /d:\n"
              " 1. Score 1240, 88 bricks left, 3 min 12 s, 2026-12-28 07:08:48 UTC, 1 ball at "
              "the end: a.rec\n"
              " 2. Score 20, 1 brick left, 59 s, 1970-01-01 00:00:00 UTC, 2 balls at the end: "
              "b.rec\n");
    EXPECT_EQ(score_listing({}, "/d"),
              "No game is kept yet in /d: play one, and it will be here.\n");
}

} // namespace
} // namespace cirkulon
