// The plot picture drawn again at a screen's resolution from its record of drawing calls.
#pragma once

#include <QFont>
#include <QImage>

#include <cstddef>
#include <cstdint>

#include "plot/Canvas.h"
#include "plot/CanvasRecord.h"

class QPainter;

/// Draws a picture's record of calls again on an image of ratio device pixels per picture pixel:
/// lines and outlines antialiased, the labels in the picture's font at that size, every line
/// ending before its last pixel as on the picture. Draws only the calls added since the last
/// Image, and starts over when the record or the ratio does.
class ScreenReplay : private Canvas {
public:
    /// pictureFont is the font the picture's labels are drawn in, which gives their boxes.
    explicit ScreenReplay(const QFont& pictureFont);

    /// The picture at ratio (the image's devicePixelRatio); a record that is not Complete is drawn
    /// over picture scaled up, so what it lacks shows at the picture's own resolution.
    const QImage& Image(const CanvasRecord& record, const QImage& picture, qreal ratio);

private:
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void SetPenColor(TColor color) override { m_penColor = color; }
    TColor PenColor() const override { return m_penColor; }
    void SetBrushColor(TColor color) override { m_brushColor = color; }
    TColor BrushColor() const override { return m_brushColor; }
    void MoveTo(int x, int y) override { m_position = {x, y}; }
    void LineTo(int x, int y) override;
    void Polygon(std::span<const TPoint> points) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, std::string_view text) override;

    void StartOver(const CanvasRecord& record, const QImage& picture, qreal ratio);

    QFont m_pictureFont;
    QFont m_font;  // the same, smoothed
    QImage m_image;
    int m_width = 0;
    int m_height = 0;
    qreal m_ratio = 1.0;
    std::uint64_t m_restarts = 0;   // the record's, when this image started
    std::size_t m_drawn = 0;        // how many of the record's calls the image shows
    QPainter* m_painter = nullptr;  // while drawing
    TColor m_penColor = kBlack;
    TColor m_brushColor = kWhite;
    TPoint m_position;
};
