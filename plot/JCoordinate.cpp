// The plot's coordinate frame: conversions in extended precision, erasing, and the ten steps of the axes.
#include "plot/JCoordinate.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr int kMinimumScale = 20;
// How far from the right, left, top and bottom edges ticks stop, and the arrow head's length.
constexpr std::int64_t kEdgeMargin = 9;

// Truncates toward zero. A pixel that an int cannot hold saturates to the nearest int limit
// (NaN to the lowest), which lies outside any picture, instead of wrapping back into it.
int TruncateToPixel(long double value) {
    constexpr long double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr long double kHighest = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(value) || value <= kLowest) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= kHighest) {
        return std::numeric_limits<std::int32_t>::max();
    }
    // Converting the long double itself switches the x87 rounding mode, which is slow; going
    // through double is fast but may round onto the next integer away from zero, which one
    // comparison in long double undoes.
    int pixel = static_cast<int>(static_cast<double>(value));
    if (value >= 0 ? pixel > value : pixel < value) {
        pixel += value >= 0 ? -1 : 1;
    }
    return pixel;
}

// The pixel of origin + scale * world (origin - scale * world going down), formed in long double
// and truncated toward zero. The same sum in double lies within far less than 2^-40 of its terms'
// size from the long double one, so unless it is that close to a whole pixel (or huge, or not a
// number) both truncate alike, and the slower extended-precision path is skipped.
int ToPixel(std::int32_t origin, std::int32_t scale, double world, bool down) {
    const double product = scale * world;
    const double sum = down ? origin - product : origin + product;
    if (std::fabs(sum) < 0x1p30) {
        const int pixel = static_cast<int>(sum);
        const double fraction = std::fabs(sum - pixel);
        const double margin = 0x1p-40 * (std::fabs(product) + std::fabs(static_cast<double>(origin)) + 1.0);
        if (fraction > margin && fraction < 1.0 - margin) {
            return pixel;
        }
    }
    const long double extendedProduct = static_cast<long double>(scale) * world;
    return TruncateToPixel(down ? origin - extendedProduct : extendedProduct + origin);
}

// Tick and label positions are computed in 64 bits so an origin dragged far off the picture
// cannot overflow; positions handed to the canvas are clamped to int.
int ToCanvas(std::int64_t value) {
    constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
    return static_cast<int>(value < kLowest ? kLowest : value > kHighest ? kHighest : value);
}

}  // namespace

JCoordinate& JCoordinate::Instance() {
    static JCoordinate frame;
    return frame;
}

void JCoordinate::Bind(Canvas& image) {
    m_image = &image;
    m_scale = 100;
    m_origin = TPoint{image.Width() / 2, image.Height() / 2};
}

bool JCoordinate::SetScale(int scale) {
    if (scale < kMinimumScale) {
        return false;
    }
    m_scale = scale;
    return true;
}

int JCoordinate::XToPixel(double x) const { return ToPixel(m_origin.X, m_scale, x, false); }

int JCoordinate::YToPixel(double y) const { return ToPixel(m_origin.Y, m_scale, y, true); }

long double JCoordinate::PixelToX(int column) const {
    return static_cast<long double>(std::int64_t{column} - m_origin.X) / m_scale;
}

long double JCoordinate::PixelToY(int row) const {
    return static_cast<long double>(std::int64_t{m_origin.Y} - row) / m_scale;
}

void JCoordinate::Clear() {
    Canvas& canvas = Image();
    canvas.SetBrushColor(kWhite);
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
}

void JCoordinate::DrawAxes(bool drawLines) {
    Canvas& canvas = Image();
    const std::int64_t width = canvas.Width();
    const std::int64_t height = canvas.Height();
    const std::int64_t ox = m_origin.X;
    const std::int64_t oy = m_origin.Y;
    const std::int64_t scale = m_scale;

    auto label = [&](std::int64_t x, std::int64_t y, std::int64_t n) {
        canvas.TextOut(ToCanvas(x), ToCanvas(y), std::to_string(n));
    };
    auto segment = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
        canvas.MoveTo(ToCanvas(x0), ToCanvas(y0));
        canvas.LineTo(ToCanvas(x1), ToCanvas(y1));
    };

    canvas.SetPenColor(kBlack);
    if (drawLines) {
        segment(0, oy, width, oy);
    }

    canvas.SetBrushColor(kBlack);
    const std::array<TPoint, 3> arrowHead{
        TPoint{ToCanvas(width - kEdgeMargin), ToCanvas(oy - 2)},
        TPoint{ToCanvas(width - kEdgeMargin), ToCanvas(oy + 2)},
        TPoint{ToCanvas(width), ToCanvas(oy)},
    };
    canvas.Polygon(arrowHead);
    canvas.SetBrushColor(kWhite);

    canvas.TextOut(ToCanvas(ox + 5), ToCanvas(oy + 5), "0");

    for (std::int64_t px = ox + scale, n = 1; px < width - kEdgeMargin; px += scale, ++n) {
        segment(px, oy - 2, px, oy + 3);
        label(px - 3, oy + 5, n);
    }
    for (std::int64_t px = ox - scale, n = -1; px > kEdgeMargin; px -= scale, --n) {
        segment(px, oy - 2, px, oy + 3);
        label(px - 5, oy + 5, n);
    }

    if (drawLines) {
        segment(ox, 0, ox, height);
    }

    canvas.SetBrushColor(kBlack);
    canvas.Ellipse(ToCanvas(ox - 3), 0, ToCanvas(ox + 4), 5);
    canvas.SetBrushColor(kWhite);

    for (std::int64_t py = oy - scale, n = 1; py > kEdgeMargin; py -= scale, ++n) {
        segment(ox - 2, py, ox + 3, py);
        label(ox + 7, py - 7, n);
    }
    for (std::int64_t py = oy + scale, n = -1; py < height - kEdgeMargin; py += scale, --n) {
        segment(ox - 2, py, ox + 3, py);
        label(ox + 7, py - 7, n);
    }
}
