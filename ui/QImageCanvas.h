// The plot core's canvas drawn into a QImage: 1-pixel aliased pen, brush, current position.
#pragma once

#include <QFont>
#include <QImage>

#include <functional>

#include "plot/Canvas.h"
#include "plot/CanvasRecord.h"
#include "ui/ScreenReplay.h"

/// Converts 0x00BBGGRR to a QColor.
QColor ToQColor(TColor color);

/// A Canvas over a QImage of fixed size in Format_RGB32; every drawing call reports a change.
/// The image is made on first use: white, then the first drawing if one is set. Until then the
/// picture costs neither memory nor time, which matters at start-up for a picture not yet shown.
class QImageCanvas : public Canvas {
public:
    /// A white picture of width × height pixels.
    QImageCanvas(int width, int height);

    /// A drawing made when the image is first made (through this canvas). Call before first use.
    void SetFirstDrawing(std::function<void()> draw) { m_firstDrawing = std::move(draw); }
    /// Makes the image now if it is not made yet. A plot job draws from its own thread: the
    /// window's thread makes the image before it starts one. Every drawing call asks, the plot's
    /// per-sample LineTo included, so the question is one inline test.
    void EnsureImage() {
        if (!m_imageMade) [[unlikely]]
            MakeImage();
    }
    /// Whether the image has been made.
    bool ImageMade() const { return m_imageMade; }

    /// The size never changes; a plot job reads it from its own thread.
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }

    void SetPenColor(TColor color) override { m_record.SetPenColor(color); }
    TColor PenColor() const override { return m_record.PenColor(); }
    void SetBrushColor(TColor color) override { m_record.SetBrushColor(color); }
    TColor BrushColor() const override { return m_record.BrushColor(); }

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polygon(std::span<const TPoint> points) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, std::string_view text) override;

    /// The picture as drawn so far.
    const QImage& Image() {
        EnsureImage();
        return m_image;
    }
    /// The same picture for a screen of `ratio` device pixels per picture pixel: Image() itself at
    /// 1, otherwise the record drawn again at that resolution (ScreenReplay). Image() stays the picture.
    const QImage& DeviceImage(qreal ratio);
    /// The calls drawn since the picture was last filled whole, kept while a reader wants them
    /// (CanvasRecord::SetWanted); it also holds the pen, the brush and the current position.
    CanvasRecord& Record() { return m_record; }
    const CanvasRecord& Record() const { return m_record; }
    /// The current position that MoveTo and LineTo leave.
    TPoint PenPosition() const { return m_record.Position(); }
    /// Called after every drawing call, e.g. to schedule a repaint.
    void SetChangedCallback(std::function<void()> changed) { m_changed = std::move(changed); }

private:
    void Changed();
    void MakeImage();

    const int m_width;
    const int m_height;
    QImage m_image;
    bool m_imageMade = false;
    std::function<void()> m_firstDrawing;
    QFont m_font;
    std::function<void()> m_changed;
    CanvasRecord m_record;
    ScreenReplay m_screen;
};
