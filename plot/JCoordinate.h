// The plot's one coordinate frame: world coordinates to pixels and back, erasing, and the axes.
#pragma once

#include <cstdint>

#include "plot/Canvas.h"

/// The shared frame: origin pixel, pixels per unit (at least 20) and the bound picture's canvas.
class JCoordinate {
public:
    /// The one frame, created on first call.
    static JCoordinate& Instance();

    /// Binds the picture: scale 100, origin at (width / 2, height / 2). Draws nothing.
    void Bind(Canvas& image);
    /// The bound picture's canvas; only valid after Bind.
    Canvas& Image() const { return *m_image; }

    TPoint GetOrigin() const { return m_origin; }
    void SetOrigin(TPoint origin) { m_origin = origin; }
    int GetScale() const { return m_scale; }
    /// Refuses (false, scale unchanged) a value below 20.
    bool SetScale(int scale);

    /// Pixel column of world x, truncated toward zero; a value without a representable pixel
    /// gives a column far outside the picture.
    int XToPixel(double x) const;
    /// Pixel row of world y, truncated toward zero; same rule for unrepresentable values.
    int YToPixel(double y) const;
    long double PixelToX(int column) const;
    long double PixelToY(int row) const;
    /// PixelToX rounded to a double, the form evaluations take, without extended arithmetic
    /// where that gives the same double.
    double ColumnToX(int column) const { return ToDouble(std::int64_t{column} - m_origin.X, column, true); }
    /// PixelToY rounded to a double, likewise.
    double RowToY(int row) const { return ToDouble(std::int64_t{m_origin.Y} - row, row, false); }

    /// Fills the whole picture with white.
    void Clear();
    /// Draws the axes, arrow head, top dot, ticks and labels for the current origin and scale;
    /// the two axis lines only when drawLines is true.
    void DrawAxes(bool drawLines);

private:
    JCoordinate() = default;

    // A quotient of two integers lies at least 2^(e-54) / scale from any midpoint between doubles
    // (2^(e-1) <= |quotient| < 2^e), while rounding it to long double moves it by 2^(e-65) at most:
    // below a scale of 2048 both roundings land on the same double.
    double ToDouble(std::int64_t numerator, int pixel, bool column) const {
        if (m_scale < 2048) return static_cast<double>(numerator) / m_scale;
        return static_cast<double>(column ? PixelToX(pixel) : PixelToY(pixel));
    }

    TPoint m_origin;
    std::int32_t m_scale = 100;
    Canvas* m_image = nullptr;
};
