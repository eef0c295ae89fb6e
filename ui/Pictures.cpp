// The program's pictures (stored as resources) and its numbered screen cursors.
#include "ui/Pictures.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QMap>

namespace {

QMap<int, QCursor>& Cursors() {
    static QMap<int, QCursor> cursors;
    return cursors;
}

int g_programCursor = 0;

// Each cursor picture is 32 × 32 with its hot spot at the tip of the index finger.
constexpr QPoint kHandHotSpot(11, 2);

}  // namespace

// Every stored picture but the about picture is a PNG, which Qt decodes itself. Without a fixed
// format Qt would load each image plugin (and libjpeg with one of them) to ask it about the data.
QPixmap LoadPicture(const QString& fileName) {
    QImageReader reader(QStringLiteral(":/pictures/") + fileName, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon PictureIcon(const QString& fileName) {
    QIcon icon(LoadPicture(fileName));
    // A screen of more than one device pixel per pixel also gets the picture drawn at twice the
    // density, where there is one; the icon picks the sharper one for each screen.
    if (qApp->devicePixelRatio() > 1.0) {
        const QString doubled = QString(fileName).replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
        if (QFile::exists(QStringLiteral(":/pictures/") + doubled)) {
            QPixmap picture = LoadPicture(doubled);
            picture.setDevicePixelRatio(2.0);
            icon.addPixmap(picture);
        }
    }
    return icon;
}

QIcon ImageListIcon(int index) {
    return PictureIcon(QStringLiteral("imagelist%1.png").arg(index, 2, 10, QChar(u'0')));
}

QImage LoadAboutPicture() {
    // At twice the density on a screen of more than one device pixel per pixel, as the icons.
    const bool dense = qApp->devicePixelRatio() > 1.0;
    QImageReader reader(
        dense ? QStringLiteral(":/pictures/about@2x.jpg") : QStringLiteral(":/pictures/about.jpg"), "jpeg");
    QImage picture = reader.read();
    if (dense) picture.setDevicePixelRatio(2.0);
    return picture;
}

void RegisterScreenCursors() {
    Cursors().insert(1,
                     QCursor(LoadPicture(QStringLiteral("hand1.png")), kHandHotSpot.x(), kHandHotSpot.y()));
    Cursors().insert(2,
                     QCursor(LoadPicture(QStringLiteral("hand2.png")), kHandHotSpot.x(), kHandHotSpot.y()));
}

QCursor ScreenCursor(int number) { return Cursors().value(number, QCursor(Qt::ArrowCursor)); }

void SetProgramCursor(int number) {
    if (g_programCursor != 0) QApplication::restoreOverrideCursor();
    g_programCursor = number;
    if (number != 0) QApplication::setOverrideCursor(ScreenCursor(number));
}

int ProgramCursor() { return g_programCursor; }
