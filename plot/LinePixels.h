// The pixels of a canvas line: the one rule by which a picture draws a line and by which a reader
// of the drawing calls finds what the line covers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "plot/Canvas.h"

/// Visits, in order from `from`, the pixels inside a width × height picture of the line from
/// `from` up to, not including, `to` (a Bresenham line: per step of the major coordinate, the
/// nearest minor coordinate, halves rounded away from the start). Only the steps whose major
/// coordinate falls inside the picture are visited, so a line to a far-away point costs no more
/// than one across the picture. visit(column, row) is called for each pixel.
template <typename Visit>
void ForEachLinePixel(TPoint from, TPoint to, int width, int height, Visit&& visit) {
    __extension__ typedef __int128 Wide;
    const std::int64_t x0 = from.X, y0 = from.Y;
    const std::int64_t dx = std::int64_t(to.X) - x0, dy = std::int64_t(to.Y) - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const std::int64_t steps = std::llabs(major);
    if (steps == 0) return;
    const std::int64_t majorStart = xMajor ? x0 : y0, minorStart = xMajor ? y0 : x0;
    const std::int64_t majorLimit = xMajor ? width : height;
    const std::int64_t majorSign = major > 0 ? 1 : -1, minorSign = minor >= 0 ? 1 : -1;

    // Steps i with 0 <= majorStart + i * majorSign < majorLimit.
    std::int64_t first = majorSign > 0 ? -majorStart : majorStart - (majorLimit - 1);
    std::int64_t last = majorSign > 0 ? majorLimit - 1 - majorStart : majorStart;
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, steps - 1);

    for (std::int64_t i = first; i <= last; ++i) {
        const Wide offset = (Wide(2) * i * std::llabs(minor) + steps) / (Wide(2) * steps);
        const std::int64_t px = majorStart + i * majorSign;
        const Wide py = Wide(minorStart) + offset * minorSign;
        const Wide column = xMajor ? Wide(px) : py, row = xMajor ? py : Wide(px);
        if (column >= 0 && column < width && row >= 0 && row < height) visit(int(column), int(row));
    }
}
