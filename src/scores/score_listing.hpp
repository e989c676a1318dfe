// score_listing.hpp: the high scores as cirkulon --scores prints them.
#pragma once

#include "scores/scores.hpp"

#include <string>

namespace cirkulon {

// The table, one line an entry with its place and its recording, and where it is kept.
std::string score_listing(const score_table &table, const std::string &directory);

} // namespace cirkulon
