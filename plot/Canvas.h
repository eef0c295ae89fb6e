// The drawing surface the plot core draws on, and the colour and point types it uses.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

/// A colour as 0x00BBGGRR: blue is 0xFF0000.
using TColor = std::uint32_t;

inline constexpr TColor kBlack = 0x000000;
inline constexpr TColor kWhite = 0xFFFFFF;
inline constexpr TColor kBlue = 0xFF0000;

/// A pixel position: columns from the left edge, rows from the top edge downward.
struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;

    friend bool operator==(const TPoint&, const TPoint&) = default;
};

/// A picture's canvas: a 1-pixel pen, a brush, a current position and a fixed size.
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    virtual void SetPenColor(TColor color) = 0;
    virtual TColor PenColor() const = 0;
    virtual void SetBrushColor(TColor color) = 0;
    virtual TColor BrushColor() const = 0;

    /// Moves the current position without drawing.
    virtual void MoveTo(int x, int y) = 0;
    /// Draws from the current position up to, not including, (x, y); (x, y) becomes current.
    virtual void LineTo(int x, int y) = 0;
    /// A closed polygon outlined with the pen and filled with the brush.
    virtual void Polygon(std::span<const TPoint> points) = 0;
    /// The ellipse inside the box (left, top)-(right, bottom), outlined with the pen, filled with the brush.
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    /// Fills (left, top)-(right, bottom), right and bottom excluded, with the brush; no outline.
    virtual void FillRect(int left, int top, int right, int bottom) = 0;
    /// UTF-8 text with its top-left corner at (x, y), on an opaque background of the brush colour.
    virtual void TextOut(int x, int y, std::string_view text) = 0;
};
