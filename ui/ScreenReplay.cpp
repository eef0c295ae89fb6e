// The plot picture drawn again at a screen's resolution from its record of drawing calls.
#include "ui/ScreenReplay.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <span>

#include "ui/QImageCanvas.h"

namespace {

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

ScreenReplay::ScreenReplay(const QFont& pictureFont) : m_pictureFont(pictureFont), m_font(pictureFont) {
    m_font.setStyleStrategy(QFont::PreferDefault);
}

const QImage& ScreenReplay::Image(const CanvasRecord& record, const QImage& picture, qreal ratio) {
    if (m_image.isNull() || m_ratio != ratio || m_restarts != record.Restarts() ||
        m_drawn > record.Calls().size()) {
        StartOver(record, picture, ratio);
    }
    const std::vector<CanvasCall>& calls = record.Calls();
    if (m_drawn < calls.size()) {
        QPainter painter(&m_image);
        painter.setClipRect(QRect(0, 0, m_width, m_height));
        m_painter = &painter;
        ReplayCanvasCalls(std::span(calls).subspan(m_drawn), *this);
        m_painter = nullptr;
        m_drawn = calls.size();
    }
    return m_image;
}

void ScreenReplay::StartOver(const CanvasRecord& record, const QImage& picture, qreal ratio) {
    m_width = picture.width();
    m_height = picture.height();
    m_ratio = ratio;
    m_image = QImage(int(std::ceil(m_width * ratio)), int(std::ceil(m_height * ratio)), QImage::Format_RGB32);
    m_image.setDevicePixelRatio(ratio);
    if (record.Complete()) {
        m_image.fill(Qt::white);
    } else {
        QPainter painter(&m_image);
        painter.drawImage(QRect(0, 0, m_width, m_height), picture);
    }
    m_restarts = record.Restarts();
    m_drawn = 0;
    m_penColor = kBlack;
    m_brushColor = kWhite;
    m_position = {};
}

// The painter works in picture pixels; the device image's ratio scales them. A line straight
// across or down covers its pixels from the start up to, not including, the end, as the picture's
// do: square caps around the centres of its first and its last pixel. A slanted line, most often
// one short step of a curve, runs between the centres of its end pixels with round caps, so that
// the steps join smoothly.
void ScreenReplay::LineTo(int x, int y) {
    const TPoint from = m_position, to{x, y};
    m_position = to;
    const double dx = double(to.X) - from.X, dy = double(to.Y) - from.Y;
    if (dx == 0.0 && dy == 0.0) return;
    const bool straight = dx == 0.0 || dy == 0.0;
    QPointF a = Centre(from);
    QPointF b = Centre(to);
    if (straight) b -= QPointF(dx, dy) / std::max(std::abs(dx), std::abs(dy));
    if (!ClipLine(a, b, QRectF(-2, -2, m_width + 4, m_height + 4))) return;
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    m_painter->setPen(DevicePen(m_penColor, straight ? Qt::SquareCap : Qt::RoundCap));
    m_painter->drawLine(a, b);
}

void ScreenReplay::Polygon(std::span<const TPoint> points) {
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    m_painter->setPen(DevicePen(m_penColor, Qt::FlatCap));
    m_painter->setBrush(ToQColor(m_brushColor));
    QPolygonF polygon;
    for (const TPoint& point : points) polygon << Centre(point);
    m_painter->drawPolygon(polygon);
}

void ScreenReplay::Ellipse(int left, int top, int right, int bottom) {
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    m_painter->setPen(DevicePen(m_penColor, Qt::FlatCap));
    m_painter->setBrush(ToQColor(m_brushColor));
    m_painter->drawEllipse(QRectF(Centre({left, top}), QSizeF(right - left - 1, bottom - top - 1)));
}

void ScreenReplay::FillRect(int left, int top, int right, int bottom) {
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->fillRect(QRect(left, top, right - left, bottom - top), ToQColor(m_brushColor));
}

void ScreenReplay::TextOut(int x, int y, std::string_view text) {
    // The box is the picture's; the letters are drawn at the device's resolution, smoothed.
    const QString string = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QFontMetrics metrics(m_pictureFont);
    const QRect box(x, y, metrics.horizontalAdvance(string), metrics.height());
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->fillRect(box, ToQColor(m_brushColor));
    m_painter->setFont(m_font);
    m_painter->setPen(Qt::black);
    m_painter->drawText(box, Qt::AlignLeft | Qt::AlignTop, string);
}
