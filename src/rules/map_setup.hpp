// map_setup.hpp: the field built when play starts, and released when the next game begins.
#pragma once

namespace cirkulon {

// Builds the field: 150 random bricks, the mother brick, the counter and one ball in front of
// the paddle. Reads paddle 0, so it follows the paddle's creation. Without memory for the field
// record, map stays empty and play cannot start.
void map_create();

// Releases the field with every brick and ball in its lists, once its game is over and the next
// one begins; map is then empty.
void map_release();

} // namespace cirkulon
