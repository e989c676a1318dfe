// bmp_file.cpp: Windows BMP files written byte by byte.
#include "bmp_file.hpp"

#include <fstream>

namespace cirkulon::testing {

namespace {

// Lays a picture out in memory in the order of the file, headers, palette, then padded rows, and
// leaves saving it to a separate call. The sizes and offsets are worked out first, because the
// headers state them before the data they describe. Multi-byte header fields go through put16 and
// put32, which append the low byte first whatever the byte order of the host.
constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kPixelsPerMetre = 2835; // 72 dpi

void put16(std::vector<std::uint8_t> &out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

} // namespace

std::vector<std::uint8_t> bmp_file(int width, int bits_per_pixel,
                                   const std::vector<std::vector<std::uint8_t>> &rows,
                                   const std::vector<bmp_colour> &palette, bool top_down) {
    const auto height = static_cast<std::int32_t>(rows.size());
    // Each row fills a multiple of 4 bytes, as the format requires: 3 pixels at 24 bits are 9
    // bytes, stored as 12.
    const auto row_bytes = static_cast<std::uint32_t>((width * bits_per_pixel / 8 + 3) / 4 * 4);
    const auto entries = static_cast<std::uint32_t>(palette.size());
    // A palette entry takes 4 bytes, so 256 colours put the pixels at 14 + 40 + 1024 = 1078, and
    // no palette puts them at 54.
    const std::uint32_t pixel_offset = kFileHeaderBytes + kInfoHeaderBytes + 4 * entries;
    const std::uint32_t image_bytes = row_bytes * static_cast<std::uint32_t>(height);

    std::vector<std::uint8_t> out{'B', 'M'};
    put32(out, pixel_offset + image_bytes);
    put32(out, 0);
    put32(out, pixel_offset);
    put32(out, kInfoHeaderBytes);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(top_down ? -height : height));
    put16(out, 1);
    put16(out, static_cast<std::uint16_t>(bits_per_pixel));
    put32(out, 0); // no compression
    put32(out, image_bytes);
    put32(out, kPixelsPerMetre);
    put32(out, kPixelsPerMetre);
    put32(out, entries);
    put32(out, 0);
    for (const bmp_colour &c : palette) {
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }
    for (std::int32_t i = 0; i < height; ++i) {
        const std::vector<std::uint8_t> &row =
            rows[static_cast<std::size_t>(top_down ? i : height - 1 - i)];
        // Zeros fill the row up to row_bytes. A row given longer than that would be cut, so the
        // pixel data keeps the size the headers state.
        const std::size_t start = out.size();
        out.insert(out.end(), row.begin(), row.end());
        out.resize(start + row_bytes, 0);
    }
    return out;
}

void write_bytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes) {
    // Binary mode keeps a byte of value 10 from being expanded into two on Windows.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace cirkulon::testing
