// The plot core's canvas drawn into a QImage: 1-pixel aliased pen, brush, current position.
#include "ui/QImageCanvas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "ui/Fonts.h"

namespace {

__extension__ typedef __int128 Wide;

QPen OnePixelPen(TColor color) {
    QPen pen(ToQColor(color));
    pen.setWidth(1);
    pen.setCosmetic(true);
    return pen;
}

}  // namespace

QColor ToQColor(TColor color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

namespace {

QFont PictureFont() {
    QFont font = DesignFont("MS Sans Serif", 11);
    // Labels are drawn aliased like the lines: pure black on the brush colour.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

}  // namespace

QImageCanvas::QImageCanvas(int width, int height)
    : m_width(width), m_height(height), m_font(PictureFont()), m_record(width, height), m_screen(m_font) {}

void QImageCanvas::MakeImage() {
    m_image = QImage(m_width, m_height, QImage::Format_RGB32);
    m_image.fill(Qt::white);
    m_imageMade = true;
    if (!m_firstDrawing) return;
    // Made by whatever call came first: that call's pen, brush and position stay as they were.
    const TColor pen = m_record.PenColor(), brush = m_record.BrushColor();
    const TPoint position = m_record.Position();
    std::exchange(m_firstDrawing, {})();
    m_record.SetPenColor(pen);
    m_record.SetBrushColor(brush);
    m_record.MoveTo(position.X, position.Y);
}

void QImageCanvas::Changed() {
    if (m_changed) m_changed();
}

void QImageCanvas::MoveTo(int x, int y) { m_record.MoveTo(x, y); }

// A Bresenham line written pixel by pixel: QPainter::drawLine paints both end points, and the
// canvas must leave the end point out. Only the steps whose major coordinate falls inside the
// picture are visited, so a line to a far-away point costs no more than one across the picture.
void QImageCanvas::LineTo(int x, int y) {
    EnsureImage();
    const std::int64_t x0 = m_record.Position().X, y0 = m_record.Position().Y;
    const std::int64_t dx = std::int64_t(x) - x0, dy = std::int64_t(y) - y0;
    m_record.LineTo(x, y);
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const std::int64_t steps = std::llabs(major);
    if (steps == 0) return;
    const std::int64_t majorStart = xMajor ? x0 : y0, minorStart = xMajor ? y0 : x0;
    const std::int64_t majorLimit = xMajor ? Width() : Height();
    const std::int64_t majorSign = major > 0 ? 1 : -1, minorSign = minor >= 0 ? 1 : -1;

    // Steps i with 0 <= majorStart + i * majorSign < majorLimit.
    std::int64_t first = majorSign > 0 ? -majorStart : majorStart - (majorLimit - 1);
    std::int64_t last = majorSign > 0 ? majorLimit - 1 - majorStart : majorStart;
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, steps - 1);

    const QRgb rgb = ToQColor(PenColor()).rgb();
    for (std::int64_t i = first; i <= last; ++i) {
        // Nearest minor coordinate, halves rounded away from the start.
        const Wide offset = (Wide(2) * i * std::llabs(minor) + steps) / (Wide(2) * steps);
        const std::int64_t px = majorStart + i * majorSign;
        const Wide py = Wide(minorStart) + offset * minorSign;
        const Wide column = xMajor ? Wide(px) : py, row = xMajor ? py : Wide(px);
        if (column >= 0 && column < Width() && row >= 0 && row < Height()) {
            m_image.setPixel(int(column), int(row), rgb);
        }
    }
    Changed();
}

void QImageCanvas::Polygon(std::span<const TPoint> points) {
    EnsureImage();
    m_record.Polygon(points);
    QPolygon polygon;
    for (const TPoint& point : points) polygon << QPoint(point.X, point.Y);
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(OnePixelPen(PenColor()));
    painter.setBrush(ToQColor(BrushColor()));
    painter.drawPolygon(polygon);
    painter.end();
    Changed();
}

void QImageCanvas::Ellipse(int left, int top, int right, int bottom) {
    EnsureImage();
    m_record.Ellipse(left, top, right, bottom);
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(OnePixelPen(PenColor()));
    painter.setBrush(ToQColor(BrushColor()));
    // An aliased 1-pixel outline of QRect(x, y, w, h) covers w + 1 columns: the box's right
    // and bottom edges stay outside, as with FillRect.
    painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    painter.end();
    Changed();
}

void QImageCanvas::FillRect(int left, int top, int right, int bottom) {
    EnsureImage();
    // Filled whole, the picture shows nothing drawn before: the record starts again.
    if (left <= 0 && top <= 0 && right >= Width() && bottom >= Height()) m_record.Restart();
    m_record.FillRect(left, top, right, bottom);
    QPainter painter(&m_image);
    painter.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(BrushColor()));
    painter.end();
    Changed();
}

void QImageCanvas::TextOut(int x, int y, std::string_view text) {
    EnsureImage();
    const QString string = QString::fromUtf8(text.data(), qsizetype(text.size()));
    m_record.TextOut(x, y, text);
    QPainter painter(&m_image);
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font);
    const QRect box(x, y, metrics.horizontalAdvance(string), metrics.height());
    painter.fillRect(box, ToQColor(BrushColor()));
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, string);
    painter.end();
    Changed();
}

const QImage& QImageCanvas::DeviceImage(qreal ratio) {
    EnsureImage();
    if (ratio == 1.0) return m_image;
    return m_screen.Image(m_record, m_image, ratio);
}
