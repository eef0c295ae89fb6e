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

// Written pixel by pixel (ForEachLinePixel): QPainter::drawLine paints both end points, and the
// canvas must leave the end point out.
void QImageCanvas::LineTo(int x, int y) {
    EnsureImage();
    const TPoint from = m_record.Position();
    m_record.LineTo(x, y);
    if (from == TPoint{x, y}) return;
    const QRgb rgb = ToQColor(PenColor()).rgb();
    ForEachLinePixel(from, TPoint{x, y}, Width(), Height(),
                     [&](int column, int row) { m_image.setPixel(column, row, rgb); });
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
