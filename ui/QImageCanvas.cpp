// The plot core's canvas drawn into a QImage: 1-pixel aliased pen, brush, current position.
#include "ui/QImageCanvas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "plot/LinePixels.h"
#include "ui/Fonts.h"

namespace {

QPen OnePixelPen(TColor color) {
    QPen pen(ToQColor(color));
    pen.setWidth(1);
    pen.setCosmetic(true);
    return pen;
}

// The part of the line from a to b inside `area`, clipped as parameters along the line
// (Liang-Barsky); false when none of it is inside. Keeps a line to a far-away point cheap and
// exact for the painter.
bool ClipLine(QPointF& a, QPointF& b, const QRectF& area) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - area.left(), area.right() - a.x(), a.y() - area.top(), area.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    const QPointF start = a;
    a = start + QPointF(dx, dy) * t0;
    b = start + QPointF(dx, dy) * t1;
    return true;
}

// The device image's pen: one picture pixel wide, like the picture's own.
QPen DevicePen(TColor color, Qt::PenCapStyle cap) {
    return QPen(ToQColor(color), 1.0, Qt::SolidLine, cap, Qt::MiterJoin);
}

// A picture pixel's centre.
QPointF Centre(TPoint point) { return QPointF(point.X + 0.5, point.Y + 0.5); }

}  // namespace

QColor ToQColor(TColor color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QImageCanvas::QImageCanvas(int width, int height)
    : m_width(width), m_height(height), m_font(DesignFont("MS Sans Serif", 11)) {
    // Labels are drawn aliased like the lines: pure black on the brush colour.
    m_font.setStyleStrategy(QFont::NoAntialias);
}

void QImageCanvas::MakeImage() {
    m_image = QImage(m_width, m_height, QImage::Format_RGB32);
    m_image.fill(Qt::white);
    m_imageMade = true;
    if (!m_firstDrawing) return;
    // Made by whatever call came first: that call's pen, brush and position stay as they were.
    const TColor pen = m_penColor, brush = m_brushColor;
    const TPoint position = m_position;
    std::exchange(m_firstDrawing, {})();
    m_penColor = pen;
    m_brushColor = brush;
    m_position = position;
}

void QImageCanvas::Changed() {
    if (m_changed) m_changed();
}

void QImageCanvas::MoveTo(int x, int y) { m_position = {x, y}; }

// Written pixel by pixel: QPainter::drawLine paints both end points, and the canvas must leave the
// end point out.
void QImageCanvas::LineTo(int x, int y) {
    EnsureImage();
    const TPoint from = m_position;
    m_position = {x, y};
    if (from == m_position) return;
    Record(LineCall{from, m_position, m_penColor});
    const QRgb rgb = ToQColor(m_penColor).rgb();
    ForEachLinePixel(from, m_position, Width(), Height(),
                     [&](int column, int row) { m_image.setPixel(column, row, rgb); });
    Changed();
}

void QImageCanvas::Polygon(std::span<const TPoint> points) {
    EnsureImage();
    Record(ShapeCall{{points.begin(), points.end()}, m_penColor, m_brushColor, false});
    QPolygon polygon;
    for (const TPoint& point : points) polygon << QPoint(point.X, point.Y);
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(OnePixelPen(m_penColor));
    painter.setBrush(ToQColor(m_brushColor));
    painter.drawPolygon(polygon);
    painter.end();
    Changed();
}

void QImageCanvas::Ellipse(int left, int top, int right, int bottom) {
    EnsureImage();
    Record(ShapeCall{{{left, top}, {right, bottom}}, m_penColor, m_brushColor, true});
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(OnePixelPen(m_penColor));
    painter.setBrush(ToQColor(m_brushColor));
    // An aliased 1-pixel outline of QRect(x, y, w, h) covers w + 1 columns: the box's right
    // and bottom edges stay outside, as with FillRect.
    painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    painter.end();
    Changed();
}

void QImageCanvas::FillRect(int left, int top, int right, int bottom) {
    EnsureImage();
    // Filled whole, the picture shows nothing drawn before: the record starts again.
    if (left <= 0 && top <= 0 && right >= Width() && bottom >= Height()) {
        m_record.clear();
        m_deviceDrawn = 0;
    }
    Record(FillCall{left, top, right, bottom, m_brushColor});
    QPainter painter(&m_image);
    painter.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(m_brushColor));
    painter.end();
    Changed();
}

void QImageCanvas::TextOut(int x, int y, std::string_view text) {
    EnsureImage();
    const QString string = QString::fromUtf8(text.data(), qsizetype(text.size()));
    Record(TextCall{x, y, string, m_brushColor});
    QPainter painter(&m_image);
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font);
    const QRect box(x, y, metrics.horizontalAdvance(string), metrics.height());
    painter.fillRect(box, ToQColor(m_brushColor));
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, string);
    painter.end();
    Changed();
}

void QImageCanvas::Record(Call call) { m_record.push_back(std::move(call)); }

std::vector<CanvasCall> QImageCanvas::LinesSince(std::size_t first) const {
    std::vector<CanvasCall> lines;
    for (std::size_t i = first; i < m_record.size(); ++i) {
        if (const auto* line = std::get_if<LineCall>(&m_record[i])) {
            lines.emplace_back(canvas_call::MoveTo{line->from.X, line->from.Y});
            lines.emplace_back(canvas_call::LineTo{line->to.X, line->to.Y});
        }
    }
    return lines;
}

const QImage& QImageCanvas::DeviceImage(qreal ratio) {
    EnsureImage();
    if (ratio == 1.0) return m_image;
    if (m_device.isNull() || m_deviceRatio != ratio) {
        m_device =
            QImage(int(std::ceil(m_width * ratio)), int(std::ceil(m_height * ratio)), QImage::Format_RGB32);
        m_device.setDevicePixelRatio(ratio);
        m_device.fill(Qt::white);
        m_deviceRatio = ratio;
        m_deviceDrawn = 0;
    }
    if (m_deviceDrawn < m_record.size()) {
        QPainter painter(&m_device);
        painter.setClipRect(QRect(0, 0, m_width, m_height));
        for (std::size_t i = m_deviceDrawn; i < m_record.size(); ++i) DrawOnDevice(painter, m_record[i]);
        m_deviceDrawn = m_record.size();
    }
    return m_device;
}

// The painter works in picture pixels; the device image's ratio scales them. A line straight
// across or down covers its pixels from the start up to, not including, the end, as LineTo's do:
// square caps around the centres of its first and its last pixel. A slanted line, most often one
// short step of a curve, runs between the centres of its end pixels with round caps, so that the
// steps join smoothly.
void QImageCanvas::DrawOnDevice(QPainter& painter, const Call& call) const {
    if (const auto* line = std::get_if<LineCall>(&call)) {
        const double dx = double(line->to.X) - line->from.X, dy = double(line->to.Y) - line->from.Y;
        const bool straight = dx == 0.0 || dy == 0.0;
        QPointF a = Centre(line->from);
        QPointF b = Centre(line->to);
        if (straight) b -= QPointF(dx, dy) / std::max(std::abs(dx), std::abs(dy));
        if (!ClipLine(a, b, QRectF(-2, -2, m_width + 4, m_height + 4))) return;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(DevicePen(line->pen, straight ? Qt::SquareCap : Qt::RoundCap));
        painter.drawLine(a, b);
    } else if (const auto* shape = std::get_if<ShapeCall>(&call)) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(DevicePen(shape->pen, Qt::FlatCap));
        painter.setBrush(ToQColor(shape->brush));
        if (shape->ellipse) {
            const TPoint topLeft = shape->points[0], bottomRight = shape->points[1];
            painter.drawEllipse(QRectF(Centre(topLeft),
                                       QSizeF(bottomRight.X - topLeft.X - 1, bottomRight.Y - topLeft.Y - 1)));
        } else {
            QPolygonF polygon;
            for (const TPoint& point : shape->points) polygon << Centre(point);
            painter.drawPolygon(polygon);
        }
    } else if (const auto* fill = std::get_if<FillCall>(&call)) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRect(fill->left, fill->top, fill->right - fill->left, fill->bottom - fill->top),
                         ToQColor(fill->brush));
    } else if (const auto* text = std::get_if<TextCall>(&call)) {
        // The box is the picture's; the letters are drawn at the device's resolution, smoothed.
        QFont font = m_font;
        font.setStyleStrategy(QFont::PreferDefault);
        const QFontMetrics metrics(m_font);
        const QRect box(text->x, text->y, metrics.horizontalAdvance(text->text), metrics.height());
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(box, ToQColor(text->brush));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text->text);
    }
}
