#!/usr/bin/python3
"""make_bad_pictures.py: writes damaged and unusual BMP files for the title screen's picture.

  make_bad_pictures.py OUTDIR [CASE ...]     writes OUTDIR/CASE.bmp (every case by default)
  make_bad_pictures.py --list                the case names, one a line

As a module: CASES (name -> Case) and picture(name), which gives the file's bytes and, for a
picture the title screen must show, the 8-bit RGB pixels it must show at the window's top-left
corner (the part of the picture that fits in the 640x480 window).

Every picture is drawn from one pattern: colour ramps across and down, a white frame, and a
dark mark near the top-left corner, so a picture shown upside down, mirrored, shifted or with
its colours swapped differs from what is expected.
"""

import os
import struct
import sys
from dataclasses import dataclass

WINDOW_W, WINDOW_H = 640, 480


@dataclass(frozen=True)
class Case:
    description: str
    expect: str  # "shown": the title screen shows it; "refused": the message and exit status 1


CASES = {
    "empty": Case("an empty file", "refused"),
    "truncated-header": Case("the first 20 bytes of a 24-bit picture's header", "refused"),
    "truncated-pixels": Case("a 24-bit 100x100 picture cut off halfway through its pixels",
                             "refused"),
    "wrong-magic": Case("a 24-bit picture whose file starts with 'MB' instead of 'BM'",
                        "refused"),
    "declared-huge": Case("a header declaring 100000x100000 at 24 bits, with 300 bytes of "
                          "pixels after it", "refused"),
    "declared-zero": Case("a header declaring 0x0 at 24 bits", "refused"),
    "palette-overrun": Case("8-bit 64x64 with a 2-colour palette and pixels that index past it",
                            "refused"),
    "top-down": Case("24-bit 640x480 stored top row first (negative height)", "shown"),
    "1-bit": Case("1-bit palettized 333x200, 2 colours", "shown"),
    "4-bit": Case("4-bit palettized 321x123, 16 colours", "shown"),
    "8-bit": Case("8-bit palettized 320x240, 256 colours", "shown"),
    "16-bit": Case("16-bit 5-5-5 320x240", "shown"),
    "24-bit-small": Case("24-bit 100x100, smaller than the window", "shown"),
    "24-bit-large": Case("24-bit 2000x2000, larger than the window", "shown"),
    "32-bit": Case("32-bit (unused fourth byte 0) 401x301", "shown"),
}


def pattern(width, height):
    """The picture as rows of (r, g, b), top row first."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if x in (0, width - 1) or y in (0, height - 1):
                row.append((255, 255, 255))
            elif 3 <= x < 13 and 3 <= y < 8:
                row.append((0, 0, 96))
            else:
                row.append(((x * 255) // max(width - 1, 1), (y * 255) // max(height - 1, 1),
                            ((x + y) * 4) % 256))
        rows.append(row)
    return rows


def headers(width, height, bits, pixel_bytes, palette_entries=0, colours_used=0):
    offset = 14 + 40 + 4 * palette_entries
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, pixel_bytes, 2835, 2835,
                       colours_used, 0)
    file_header = struct.pack("<2sIHHI", b"BM", offset + pixel_bytes, 0, 0, offset)
    return file_header + info


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def true_colour(width, height, bits, top_down=False):
    """A 16-, 24- or 32-bit picture and the colours it holds, top row first."""
    rows = pattern(width, height)
    shown = []
    data = []
    for row in rows:
        out = bytearray()
        seen = []
        for r, g, b in row:
            if bits == 16:
                r5, g5, b5 = r >> 3, g >> 3, b >> 3
                out += struct.pack("<H", (r5 << 10) | (g5 << 5) | b5)
                # The loader widens each 5-bit channel to 8 bits by repeating its top bits.
                seen.append(tuple((c << 3) | (c >> 2) for c in (r5, g5, b5)))
            elif bits == 24:
                out += bytes((b, g, r))
                seen.append((r, g, b))
            else:
                out += bytes((b, g, r, 0))
                seen.append((r, g, b))
        data.append(padded(bytes(out)))
        shown.append(seen)
    stored = data if top_down else data[::-1]
    pixels = b"".join(stored)
    return headers(width, -height if top_down else height, bits, len(pixels)) + pixels, shown


def palettized(width, height, bits):
    """A 1-, 4- or 8-bit picture: the pattern's colours reduced to a palette of 2^bits."""
    entries = 1 << bits
    palette = [((i * 255) // (entries - 1), 255 - (i * 255) // (entries - 1), (i * 97) % 256)
               for i in range(entries)]
    rows = pattern(width, height)
    shown, data = [], []
    for row in rows:
        indexes = [(r + g) * (entries - 1) // 510 for r, g, _ in row]
        shown.append([palette[i] for i in indexes])
        out = bytearray()
        per_byte = 8 // bits
        for start in range(0, width, per_byte):
            value = 0
            for k, index in enumerate(indexes[start:start + per_byte]):
                value |= index << (8 - bits * (k + 1))
            out.append(value)
        data.append(padded(bytes(out)))
    pixels = b"".join(data[::-1])
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return headers(width, height, bits, len(pixels), entries, entries) + table + pixels, shown


def visible(shown):
    """What of a picture lands in the window: its top-left corner, at most 640x480."""
    return b"".join(bytes(c for pixel in row[:WINDOW_W] for c in pixel)
                    for row in shown[:WINDOW_H])


def picture(name):
    """(file bytes, (width, height, rgb) of what must show, or None for a refused picture)."""
    small, _ = true_colour(100, 100, 24)
    if name == "empty":
        return b"", None
    if name == "truncated-header":
        return small[:20], None
    if name == "truncated-pixels":
        return small[:54 + 15000], None
    if name == "wrong-magic":
        return b"MB" + small[2:], None
    if name == "declared-huge":
        return headers(100000, 100000, 24, 0) + bytes(300), None
    if name == "declared-zero":
        return headers(0, 0, 24, 0), None
    if name == "palette-overrun":
        width = height = 64
        pixels = bytes(range(256)) * (width * height // 256)
        table = bytes((0, 0, 255, 0, 255, 0, 0, 0))
        return headers(width, height, 8, len(pixels), 2, 2) + table + pixels, None
    sizes = {"top-down": (640, 480, 24), "16-bit": (320, 240, 16), "24-bit-small": (100, 100, 24),
             "24-bit-large": (2000, 2000, 24), "32-bit": (401, 301, 32)}
    if name in sizes:
        width, height, bits = sizes[name]
        data, shown = true_colour(width, height, bits, top_down=name == "top-down")
    else:
        width, height = {"1-bit": (333, 200), "4-bit": (321, 123), "8-bit": (320, 240)}[name]
        data, shown = palettized(width, height, int(name.split("-")[0]))
    return data, (min(width, WINDOW_W), min(height, WINDOW_H), visible(shown))


def main(argv):
    if argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    names = argv[2:] or list(CASES)
    os.makedirs(argv[1], exist_ok=True)
    for name in names:
        if name not in CASES:
            print(f"no case {name}", file=sys.stderr)
            return 2
        with open(os.path.join(argv[1], f"{name}.bmp"), "wb") as f:
            f.write(picture(name)[0])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
