// bmp_file.hpp: Windows BMP files written byte by byte, for the tests that load pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace cirkulon::testing {

struct bmp_colour {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

// An uncompressed BMP of the given rows, top row first, each holding its pixels' bytes as the
// file keeps them (3 bytes blue, green, red at 24 bits; one index at 8; a little-endian word at
// 16), with the palette for 8 bits or fewer. The file stores the rows bottom up as the format
// wants, or top down (with a negative height).
std::vector<std::uint8_t> bmp_file(int width, int bits_per_pixel,
                                   const std::vector<std::vector<std::uint8_t>> &rows,
                                   const std::vector<bmp_colour> &palette = {},
                                   bool top_down = false);

void write_bytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes);

} // namespace cirkulon::testing
