// The plot core's canvas drawn into a QImage: 1-pixel aliased pen, brush, current position.
#pragma once

#include <QFont>
#include <QImage>

#include <QString>

#include <functional>
#include <variant>
#include <vector>

#include "plot/Canvas.h"
#include "plot/PlotJob.h"

class QPainter;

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

    void SetPenColor(TColor color) override { m_penColor = color; }
    TColor PenColor() const override { return m_penColor; }
    void SetBrushColor(TColor color) override { m_brushColor = color; }
    TColor BrushColor() const override { return m_brushColor; }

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
    /// 1, otherwise an image of that resolution (its devicePixelRatio `ratio`) in which every
    /// drawing since the picture was last filled whole is drawn again at that resolution, with
    /// antialiased lines and outlines and the labels' font at that size. Image() stays the picture.
    const QImage& DeviceImage(qreal ratio);
    /// How many drawings the picture shows since it was last filled whole.
    std::size_t DrawingCount() const { return m_record.size(); }
    /// The lines among those drawings from the `first` on, as the drawing calls that made them.
    std::vector<CanvasCall> LinesSince(std::size_t first) const;
    /// The current position that MoveTo and LineTo leave.
    TPoint PenPosition() const { return m_position; }
    /// Called after every drawing call, e.g. to schedule a repaint.
    void SetChangedCallback(std::function<void()> changed) { m_changed = std::move(changed); }

private:
    struct LineCall {
        TPoint from, to;
        TColor pen;
    };
    struct ShapeCall {  // a polygon, or an ellipse in the box of its first two points
        std::vector<TPoint> points;
        TColor pen, brush;
        bool ellipse;
    };
    struct FillCall {
        int left, top, right, bottom;
        TColor brush;
    };
    struct TextCall {
        int x, y;
        QString text;
        TColor brush;
    };
    using Call = std::variant<LineCall, ShapeCall, FillCall, TextCall>;

    void Changed();
    void MakeImage();
    void Record(Call call);
    void DrawOnDevice(QPainter& painter, const Call& call) const;

    const int m_width;
    const int m_height;
    QImage m_image;
    bool m_imageMade = false;
    std::function<void()> m_firstDrawing;
    QFont m_font;
    TColor m_penColor = kBlack;
    TColor m_brushColor = kWhite;
    TPoint m_position;
    std::function<void()> m_changed;
    // What DeviceImage draws again: the drawings since the picture was last filled whole.
    std::vector<Call> m_record;
    QImage m_device;
    qreal m_deviceRatio = 1.0;
    std::size_t m_deviceDrawn = 0;  // how much of m_record m_device shows
};
