// title_scores.hpp: the best three scores written into the title picture's free sky, in
// glyphs of the game's own.
#pragma once

#include "platform/platform_window.hpp"
#include "scores/scores.hpp"

#include <string>
#include <vector>

namespace cirkulon {

// Pixels of the 640x480 title picture kept free for the scores, both bounds included; in a
// picture made N times larger, x from kBestLeft*N to kBestRight*N+N-1, and the same down.
constexpr int kBestLeft = 512;
constexpr int kBestRight = 626;
constexpr int kBestTop = 150;
constexpr int kBestBottom = 196;

// The lines written there: "1. 1240", one for each of the best three, none for an empty table.
std::vector<std::string> title_scores_lines(const score_table &table);

// Writes those lines into the picture, before it is shown or scaled, so that they scale with
// it. A picture made at picture_scale times 640x480 gets them that many times larger, at that
// many times the places: they look the same on every picture. Draws only inside the free sky;
// a picture too small for it is left as it is.
void title_scores_draw(rgb_picture &picture, int picture_scale, const score_table &table);

} // namespace cirkulon
