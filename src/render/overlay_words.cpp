// overlay_words.cpp: lines of words laid out in window pixels, and their strokes' coverage.
#include "render/overlay_words.hpp"

#include "platform/window.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace cirkulon {

namespace {

// The coverage falls from full to none over one pixel across the stroke's edge: a pixel whose
// centre lies on the edge is half covered.
constexpr double kEdgeReach = 0.5;

// Squared distance from a point to the segment, not to its endless line: t is the nearest point's
// place along it, held to 0..1, so beyond an end the distance is to the end point itself. That is
// what rounds the strokes' ends. A segment of no length keeps t at 0 and becomes a round dot.
double squared_distance(double px, double py, const stroke_segment &s) {
    const double dx = static_cast<double>(s.x1) - static_cast<double>(s.x0);
    const double dy = static_cast<double>(s.y1) - static_cast<double>(s.y0);
    const double ax = px - static_cast<double>(s.x0);
    const double ay = py - static_cast<double>(s.y0);
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? (ax * dx + ay * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = ax - t * dx;
    const double ey = ay - t * dy;
    return ex * ex + ey * ey;
}

// Clamped before the cast, so a value out of range saturates instead of wrapping; 0.5 gives 127.5,
// rounded to 128.
std::uint8_t channel(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

} // namespace

// Characters without strokes still count by their advance, and an empty text is 0 wide. The scale
// has to match unit_across in overlay_words_add, or centred and right-aligned lines would land off
// their place.
double overlay_words_width(const char *text, const overlay_pen &pen, overlay_glyphs glyphs) {
    double units = 0.0;
    for (const char *c = text; *c != '\0'; ++c) {
        units += static_cast<double>(glyphs(pen.font, static_cast<unsigned char>(*c)).advance);
    }
    return units * pen.cap_height / kOverlayCapUnits * pen.narrowing;
}

// The viewport must be set before this call, since the strokes are stored already in window
// pixels. The colour is not stored with them: one colour serves all that waits, so overlay_text
// has the waiting lines drawn before it changes it.
void overlay_words_add(overlay_words &words, const char *text, double x, double baseline,
                       const overlay_pen &pen, overlay_align align, overlay_glyphs glyphs) {
    const double width = overlay_words_width(text, pen, glyphs);
    double left = x;
    if (align == overlay_align::centre) {
        left = x - width / 2.0;
    } else if (align == overlay_align::right) {
        left = x - width;
    }
    // Picture pixels to window pixels, across and up; the fitted picture is 4:3 to a pixel.
    const std::array<int, 4> &viewport = words.viewport;
    const double across = viewport[2] / static_cast<double>(kPictureWidth);
    const double up = viewport[3] / static_cast<double>(kPictureHeight);
    const double unit = pen.cap_height / kOverlayCapUnits;
    const double unit_across = unit * pen.narrowing * across;
    const double unit_up = unit * up;
    const double origin_x = viewport[0] + left * across;
    const double origin_y = viewport[1] + baseline * up;
    // Taken from the height alone, so narrowing squeezes the letters without thinning their
    // strokes. A 4 pixel pen in a viewport 960 rows high has up = 2 and a half-width of 4.
    const auto half_width = static_cast<float>(pen.stroke * up / 2.0);
    double advanced = 0.0; // font units
    for (const char *c = text; *c != '\0'; ++c) {
        const stroke_glyph &g = glyphs(pen.font, static_cast<unsigned char>(*c));
        const auto place_x = [&](float u) {
            return static_cast<float>(origin_x + (advanced + static_cast<double>(u)) * unit_across);
        };
        const auto place_y = [&](float v) {
            return static_cast<float>(origin_y + static_cast<double>(v) * unit_up);
        };
        for (const stroke_segment &s : g.segments) {
            words.waiting.push_back(
                {{place_x(s.x0), place_y(s.y0), place_x(s.x1), place_y(s.y1)}, half_width});
        }
        // Kept in font units and scaled only when a point is placed, so rounding to float does not
        // build up along the line.
        advanced += static_cast<double>(g.advance);
    }
}

overlay_image overlay_words_image(overlay_words &words) {
    // The null pixels are what draw_waiting checks to skip drawing.
    if (words.waiting.empty()) {
        return {0, 0, 0, 0, nullptr};
    }
    // The bounds start inside out, so the first stroke sets all four. lowest() is needed for the
    // high ones: min() is the smallest positive double, wrong for strokes left of or below the
    // window.
    double low_x = std::numeric_limits<double>::max();
    double low_y = low_x;
    double high_x = std::numeric_limits<double>::lowest();
    double high_y = high_x;
    for (const overlay_stroke &stroke : words.waiting) {
        const stroke_segment &s = stroke.at;
        const double reach = static_cast<double>(stroke.half_width) + kEdgeReach;
        low_x = std::min(low_x, std::min(s.x0, s.x1) - reach);
        low_y = std::min(low_y, std::min(s.y0, s.y1) - reach);
        high_x = std::max(high_x, std::max(s.x0, s.x1) + reach);
        high_y = std::max(high_y, std::max(s.y0, s.y1) + reach);
    }
    // floor, not a plain cast, which would round -0.3 up to 0 and cut off a column left of the
    // window's edge.
    const auto left = static_cast<int>(std::floor(low_x));
    const auto bottom = static_cast<int>(std::floor(low_y));
    // Both end pixels are counted: bounds of 10.2 and 20.7 give left 10 and width 21 - 10 + 1 =
    // 12, columns 10 to 21.
    const int width = static_cast<int>(std::ceil(high_x)) - left + 1;
    const int height = static_cast<int>(std::ceil(high_y)) - bottom + 1;
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Back to zero for every image, as the strokes below only ever raise the coverage.
    words.coverage.assign(pixels, 0.0f);
    for (const overlay_stroke &stroke : words.waiting) {
        const stroke_segment &s = stroke.at;
        const double edge = static_cast<double>(stroke.half_width) + kEdgeReach;
        const auto column = [&](double x) { return static_cast<int>(std::floor(x)) - left; };
        const auto row_of = [&](double y) { return static_cast<int>(std::floor(y)) - bottom; };
        // Only the box around this stroke is visited; the limits also keep the row and column
        // indices inside the buffer.
        const int from_x = std::max(0, column(std::min(s.x0, s.x1) - edge));
        const int to_x = std::min(width - 1, column(std::max(s.x0, s.x1) + edge));
        const int from_y = std::max(0, row_of(std::min(s.y0, s.y1) - edge));
        const int to_y = std::min(height - 1, row_of(std::max(s.y0, s.y1) + edge));
        for (int y = from_y; y <= to_y; ++y) {
            const double centre_y = bottom + y + 0.5;
            float *row =
                &words.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
            for (int x = from_x; x <= to_x; ++x) {
                const double d2 = squared_distance(left + x + 0.5, centre_y, s);
                // Compared as squares, so the root is taken only for pixels the stroke reaches.
                if (d2 < edge * edge) {
                    // With a half-width of 2, edge is 2.5: a centre 1.5 or nearer is fully
                    // covered, one at 2 is half covered, one at 2.5 not at all. A stroke thinner
                    // than a pixel never reaches 1, so it turns fainter rather than broken.
                    const auto covered = static_cast<float>(std::min(1.0, edge - std::sqrt(d2)));
                    // The greater coverage, not the sum: where strokes meet or cross, a soft edge
                    // is not made heavier by being drawn twice.
                    row[x] = std::max(row[x], covered);
                }
            }
        }
    }
    // Old bytes need no clearing, as the loop below writes all four of each pixel. Growing may
    // move the buffer, which ends the life of an earlier image's pointer.
    words.pixels.resize(pixels * 4);
    const overlay_colour &colour = words.colour;
    const std::uint8_t r = channel(colour.r);
    const std::uint8_t g = channel(colour.g);
    const std::uint8_t b = channel(colour.b);
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint8_t *p = &words.pixels[i * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        // The colour is not multiplied by the alpha, which suits blending by source alpha; a pixel
        // without coverage keeps the colour but has alpha 0.
        p[3] = channel(static_cast<double>(words.coverage[i]) * static_cast<double>(colour.a));
    }
    // Only the strokes are dropped; the returned pointer is into pixels, which stays.
    words.waiting.clear();
    return {left, bottom, width, height, words.pixels.data()};
}

} // namespace cirkulon
