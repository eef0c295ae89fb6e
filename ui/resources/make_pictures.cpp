// Draws the program's pictures into a folder: run once and commit the output with this file.
// Usage: vextorin_make_pictures <output folder>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Paints each picture in code with QPainter and writes it out as PNG, JPEG or SVG. The painting
// functions know only a painter and a fixed coordinate grid; Draw and Draw2x supply the canvas, so
// one function serves both densities. Save and SaveText put the results under this folder, which
// main must set before the first of them runs. A failed write is reported and remembered, but the
// remaining pictures are still attempted.
QString g_folder;

// The format is passed explicitly rather than taken from the suffix in the name. A quality of -1
// leaves the choice to Qt's default for that format.
bool Save(const QImage& image, const QString& name, const char* format = "PNG", int quality = -1) {
    const QString path = QDir(g_folder).filePath(name);
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The paint function must work in coordinates from 0 to width and height, as nothing is scaled
// here. Smoothing is off unless the paint function turns it on, which keeps the small button
// pictures crisp.
QImage Draw(int width, int height, const std::function<void(QPainter&)>& paint, bool transparent = true) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(transparent ? Qt::transparent : Qt::white);
    QPainter painter(&image);
    paint(painter);
    // Painting is ended before the image is handed back, so no painter is still active on it when
    // it is returned.
    painter.end();
    return image;
}

// The same picture for screens of twice the density: twice the pixels, drawn in the picture's own
// coordinates with smoothed edges. Pictures drawn on the pixel grid have their 1-pixel strokes
// moved half a pixel, where the aliased drawing puts them (the pixel right of and below the line).
QImage Draw2x(int width, int height, const std::function<void(QPainter&)>& paint, bool onPixelGrid = true) {
    QImage image(2 * width, 2 * height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // With a ratio of 2 the painter doubles the coordinates itself: a point at (3, 4) lands on
    // device pixel (6, 8), and the paint function needs no change.
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-wide line at x = 3 would cover 2.5 to 3.5; shifted, it covers 3 to 4, which is exactly
    // device columns 6 and 7.
    if (onPixelGrid) painter.translate(0.5, 0.5);
    paint(painter);
    painter.end();
    // The ratio served only the painter; the image leaves as an ordinary one of 2 * width by 2 *
    // height pixels.
    image.setDevicePixelRatio(1);
    return image;
}

// Saves the picture as name.png and at twice the density as name@2x.png.
bool SaveBoth(int width, int height, const std::function<void(QPainter&)>& paint, const QString& name,
              bool onPixelGrid = true) {
    const bool single = Save(Draw(width, height, paint), name + ".png");
    // The earlier result is tested last, so the larger picture is still written when the smaller
    // one failed.
    return Save(Draw2x(width, height, paint, onPixelGrid), name + "@2x.png") && single;
}

void WindowIcon(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 64, 96), 1.5));
    p.setBrush(QColor(0, 128, 128));
    p.drawRoundedRect(QRectF(2.5, 1.5, 27, 29), 4, 4);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 5.5, 19, 8));
    QPainterPath wave;
    for (int i = 0; i <= 18; ++i) {
        // One full sine period over 18 steps, as i * 3.14159 / 9 runs from 0 to about 2π. The sine
        // is subtracted because y grows downwards: i = 0 gives 9.5 and i = 4 about 6.5, a crest.
        // The wave stays between 6.5 and 12.5, inside the white box.
        const double x = 7 + i, y = 9.5 - 3 * std::sin(i * 3.14159 / 9);
        i == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 255), 1.2));
    p.drawPath(wave);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 240, 240));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The last column ends at 6.5 + 15 + 4 = 25.5, flush with the right edge of the white
            // box above.
            p.drawRect(QRectF(6.5 + column * 5, 16.5 + row * 4.5, 4, 3.5));
        }
    }
}

// The window icon as a scalable picture: the same shapes as WindowIcon, on its 32 × 32 grid.
QString WindowIconSvg() {
    QString svg;
    QTextStream out(&svg);
    // Sizes and colours are written out a second time here, so a change to WindowIcon must be
    // repeated: #008080 is its (0, 128, 128), #004060 its (0, 64, 96) and #e6f0f0 its (230, 240,
    // 240).
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n"
        << "  <rect x=\"2.5\" y=\"1.5\" width=\"27\" height=\"29\" rx=\"4\" fill=\"#008080\" "
           "stroke=\"#004060\" stroke-width=\"1.5\"/>\n"
        << "  <rect x=\"6.5\" y=\"5.5\" width=\"19\" height=\"8\" fill=\"#ffffff\" stroke=\"#004060\" "
           "stroke-width=\"1.5\"/>\n"
        << "  <polyline fill=\"none\" stroke=\"#0000ff\" stroke-width=\"1.2\" points=\"";
    for (int i = 0; i <= 18; ++i) {
        // A space goes before each point but the first, so the list starts "7,9.500 8,".
        // QString::number writes a decimal point whatever the locale, which SVG requires.
        out << (i ? " " : "") << 7 + i << "," << QString::number(9.5 - 3 * std::sin(i * 3.14159 / 9), 'f', 3);
    }
    out << "\"/>\n";
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            out << "  <rect x=\"" << 6.5 + column * 5 << "\" y=\"" << 16.5 + row * 4.5
                << "\" width=\"4\" height=\"3.5\" fill=\"#e6f0f0\"/>\n";
        }
    }
    out << "</svg>\n";
    return svg;
}

bool SaveText(const QString& text, const QString& name) {
    QFile file(QDir(g_folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    // The bytes must be UTF-8, since the SVG header declares that encoding.
    return file.write(text.toUtf8()) >= 0;
}

void Grip(QPainter& p) {
    p.fillRect(0, 0, 16, 600, QColor(212, 208, 200));
    // Raised dots down the middle columns, which the 7-pixel strip shows.
    for (int y = 240; y < 360; y += 4) {
        p.fillRect(7, y, 2, 2, Qt::white);
        // The grey square overlaps the white one in a single pixel and is painted second, so the
        // shadow wins there.
        p.fillRect(8, y + 1, 2, 2, QColor(128, 128, 128));
    }
}

void Sine(QPainter& p) {
    p.setPen(QColor(0, 0, 200));
    const QPoint points[] = {{0, 5}, {1, 3}, {2, 2}, {3, 2}, {4, 4}, {5, 6}, {6, 8}, {7, 8}, {8, 7}, {9, 5}};
    // The count must match the number of points in the array above.
    p.drawPolyline(points, 10);
    p.setPen(QColor(96, 96, 96));
    p.drawLine(0, 9, 9, 9);
}

void Grid(QPainter& p) {
    p.setPen(QColor(0, 128, 128));
    // An outlined rectangle covers one pixel more than its size, so 9 by 9 fills the 10 by 10
    // picture. The lines at 3 and 6 then leave equal cells two pixels wide.
    p.drawRect(0, 0, 9, 9);
    p.drawLine(3, 0, 3, 9);
    p.drawLine(6, 0, 6, 9);
    p.drawLine(0, 3, 9, 3);
    p.drawLine(0, 6, 9, 6);
}

// The pushed pin is seen upright with its needle pointing down; otherwise it lies on its side with
// the needle to the right.
void Pin(QPainter& p, bool pushed) {
    p.setPen(QColor(128, 0, 0));
    p.setBrush(QColor(220, 40, 40));
    if (pushed) {
        p.drawEllipse(2, 0, 5, 5);
        p.setPen(QColor(64, 64, 64));
        p.drawLine(4, 6, 4, 9);
    } else {
        p.drawEllipse(0, 2, 5, 5);
        p.setPen(QColor(64, 64, 64));
        p.drawLine(6, 4, 9, 4);
    }
}

void Mini(QPainter& p) {
    p.setPen(Qt::black);
    p.drawRect(0, 0, 9, 9);
    p.fillRect(2, 6, 6, 2, Qt::black);
}

void Restore(QPainter& p) {
    p.setPen(Qt::black);
    p.drawRect(0, 0, 9, 9);
    p.fillRect(1, 1, 8, 2, QColor(0, 0, 128));
}

void Hand(QPainter& p, bool grabbing) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    if (!grabbing) {
        // An index finger pointing up from a fist; the tip is the hot spot (11, 2).
        p.drawRect(10, 2, 3, 12);
        p.drawRect(13, 10, 3, 6);
        p.drawRect(16, 11, 3, 5);
        p.drawRect(19, 12, 3, 5);
        // The palm comes last so that its white filling hides the lower ends of the finger
        // outlines.
        p.drawPolygon(QPolygon({{7, 15}, {10, 14}, {22, 14}, {22, 23}, {19, 27}, {10, 27}, {7, 21}}));
    } else {
        // A closed fist with arrows to both sides: the strip follows the pointer.
        p.drawPolygon(QPolygon({{7, 8}, {18, 8}, {20, 10}, {20, 20}, {16, 24}, {9, 24}, {7, 20}}));
        p.drawLine(10, 8, 10, 13);
        p.drawLine(13, 8, 13, 13);
        p.drawLine(16, 8, 16, 13);
        p.setBrush(Qt::black);
        // The two arrowheads mirror each other about x = 13.5, the middle of the fist.
        p.drawPolygon(QPolygon({{0, 16}, {4, 12}, {4, 20}}));
        p.drawPolygon(QPolygon({{27, 16}, {23, 12}, {23, 20}}));
    }
}

void Swatch(QPainter& p, const QColor& colour) {
    p.setPen(QColor(64, 64, 64));
    p.setBrush(colour);
    // The outline reaches from pixel 2 to pixel 13, leaving a margin of two pixels on each side of
    // a 16-pixel picture.
    p.drawRect(2, 2, 11, 11);
}

void Magnifier(QPainter& p, bool plus) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(220, 240, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(QColor(120, 70, 20), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    p.setPen(QPen(Qt::black, 1.4));
    p.drawLine(QPointF(4, 6), QPointF(8, 6));
    // The horizontal stroke is common to both signs; this one, crossing it at the lens centre (6,
    // 6), turns minus into plus.
    if (plus) p.drawLine(QPointF(6, 4), QPointF(6, 8));
}

void LetterR(QPainter& p) {
    p.setPen(QPen(QColor(0, 96, 0), 2));
    p.drawLine(4, 2, 4, 14);
    p.drawLine(4, 2, 9, 2);
    p.drawLine(9, 2, 11, 4);
    p.drawLine(11, 4, 11, 6);
    p.drawLine(11, 6, 9, 8);
    p.drawLine(9, 8, 4, 8);
    p.drawLine(7, 8, 12, 14);
}

void DoubleArrow(QPainter& p) {
    p.setPen(QPen(QColor(0, 0, 128), 2));
    // The shaft ends inside both arrowheads, whose bases lie at 5 and 10, so no gap shows between
    // them.
    p.drawLine(3, 8, 12, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawPolygon(QPolygon({{0, 8}, {5, 3}, {5, 13}}));
    p.drawPolygon(QPolygon({{15, 8}, {10, 3}, {10, 13}}));
}

void AboutPicture(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 390);
    sky.setColorAt(0, QColor(8, 40, 72));
    sky.setColorAt(1, QColor(0, 110, 120));
    p.fillRect(0, 0, 471, 390, sky);
    // A faint grid and two axes, then three curves of different colours.
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    // Starting at 15 with steps of 30 puts grid lines at x = 105 and y = 225, where the axes are
    // drawn over them.
    for (int x = 15; x < 471; x += 30) p.drawLine(x, 0, x, 390);
    for (int y = 15; y < 390; y += 30) p.drawLine(0, y, 471, y);
    p.setPen(QPen(QColor(255, 255, 255, 140), 1.5));
    p.drawLine(0, 225, 471, 225);
    p.drawLine(105, 0, 105, 390);
    const struct {
        QColor colour;
        std::function<double(double)> f;
    } curves[] = {
        {QColor(255, 220, 80), [](double x) { return std::sin(x); }},
        {QColor(120, 255, 160), [](double x) { return 0.5 * std::cos(2 * x) + 0.3; }},
        {QColor(255, 120, 200), [](double x) { return std::exp(-x * x / 8) * 1.6 - 0.4; }},
    };
    for (const auto& curve : curves) {
        QPainterPath path;
        for (int column = 0; column <= 471; ++column) {
            // The origin is at pixel (105, 225), with 45 pixels to a unit across and 60 upwards.
            // Column 150 is x = 1, where the sine curve is at 225 - 60 * 0.841, about 174.5.
            const double x = (column - 105) / 45.0;
            const QPointF point(column, 225 - 60 * curve.f(x));
            column == 0 ? path.moveTo(point) : path.lineTo(point);
        }
        p.setPen(QPen(curve.colour, 2.5));
        p.drawPath(path);
    }
    // Painted after the curves, which it lightens, and before the text, which it leaves alone. It
    // fades to nothing 140 pixels from its centre.
    QRadialGradient glow(330, 95, 140);
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(0, 0, 471, 390, glow);

    // Qt substitutes another font when a named one is not installed, so the lettering depends on
    // the machine that runs this.
    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(52);
    title.setBold(true);
    p.setFont(title);
    // The title is drawn twice: first in translucent black, 3 pixels right and down, as a shadow
    // for the white one.
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QRect(183, 43, 280, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vextorin"));
    p.setPen(Qt::white);
    p.drawText(QRect(180, 40, 280, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vextorin"));
    QFont subtitle(QStringLiteral("WenQuanYi Micro Hei"));
    subtitle.setPixelSize(20);
    p.setFont(subtitle);
    p.drawText(QRect(184, 108, 280, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("科学计算器 · 函数绘图"));
    QFont version(QStringLiteral("Liberation Sans"));
    version.setPixelSize(16);
    p.setFont(version);
    p.setPen(QColor(220, 240, 240));
    p.drawText(QRect(0, 340, 455, 30), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Version 1.21"));
}

}  // namespace

int main(int argc, char** argv) {
    // Fonts need an application object, so it must exist before AboutPicture draws its text.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);

    bool ok = Save(Draw(32, 32, WindowIcon), "icon.png");
    // &= evaluates its right side even when ok is already false, unlike &&, so one failure does
    // not skip the later pictures.
    ok &= Save(Draw(16, 600, Grip, false), "grip.png");
    // The button pictures also at twice the density, for screens scaled to 200 %.
    ok &= SaveBoth(10, 10, Sine, "fun");
    ok &= SaveBoth(10, 10, Grid, "calc");
    const auto pinned = [](QPainter& p) { Pin(p, true); };
    const auto unpinned = [](QPainter& p) { Pin(p, false); };
    ok &= SaveBoth(10, 10, pinned, "pinned");
    ok &= SaveBoth(10, 10, unpinned, "pin");
    ok &= SaveBoth(10, 10, Mini, "mini");
    ok &= SaveBoth(10, 10, Restore, "restore");
    ok &= Save(Draw(32, 32, [](QPainter& p) { Hand(p, false); }), "hand1.png");
    ok &= Save(Draw(32, 32, [](QPainter& p) { Hand(p, true); }), "hand2.png");

    // The ten curve colours, in the order of the colour menu.
    const QColor swatches[] = {{0, 0, 255}, {0, 0, 0},   {0, 128, 128}, {0, 128, 0},   {128, 0, 0},
                               {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
    for (int i = 0; i < 10; ++i) {
        const auto swatch = [&](QPainter& p) { Swatch(p, swatches[i]); };
        // The number is padded to two digits, giving imagelist00 to imagelist09; the pictures
        // below carry on from 10.
        ok &= SaveBoth(16, 16, swatch, QStringLiteral("imagelist%1").arg(i, 2, 10, QChar(u'0')));
    }
    const auto zoomIn = [](QPainter& p) { Magnifier(p, true); };
    const auto zoomOut = [](QPainter& p) { Magnifier(p, false); };
    // Magnifier places its smoothed strokes at fractional coordinates itself, so the half-pixel
    // shift is turned off.
    ok &= SaveBoth(16, 16, zoomIn, "imagelist10", false);
    ok &= SaveBoth(16, 16, zoomOut, "imagelist11", false);
    ok &= SaveBoth(16, 16, LetterR, "imagelist12");
    ok &= SaveBoth(16, 16, DoubleArrow, "imagelist13");
    // The application icon for the desktop, at the sizes of the hicolor theme and as SVG.
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        ok &= Save(Draw(size, size,
                        [size](QPainter& p) {
                            // The icon's 32-unit grid is scaled before drawing, by 0.5 for 16
                            // pixels and by 8 for 256, so each size is drawn afresh rather than
                            // resampled.
                            p.scale(size / 32.0, size / 32.0);
                            WindowIcon(p);
                        }),
                   QStringLiteral("app-%1.png").arg(size));
    }
    ok &= SaveText(WindowIconSvg(), QStringLiteral("app.svg"));
    // JPEG holds no transparency, so the alpha channel is dropped first; the opaque background
    // gradient covers the whole picture anyway.
    ok &= Save(Draw(471, 390, AboutPicture, false).convertToFormat(QImage::Format_RGB32), "about.jpg", "JPEG",
               90);
    // The about picture at twice the density, its text and curves drawn at that resolution.
    ok &= Save(Draw2x(471, 390, AboutPicture, false).convertToFormat(QImage::Format_RGB32), "about@2x.jpg",
               "JPEG", 90);
    return ok ? 0 : 1;
}
