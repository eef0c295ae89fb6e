// The program's pictures (stored as resources) and its numbered screen cursors.
#include "ui/Pictures.h"

#include <QApplication>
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

QPixmap LoadPicture(const QString& fileName) { return QPixmap(QStringLiteral(":/pictures/") + fileName); }

QIcon PictureIcon(const QString& fileName) { return QIcon(QStringLiteral(":/pictures/") + fileName); }

QIcon ImageListIcon(int index) {
    return PictureIcon(QStringLiteral("imagelist%1.png").arg(index, 2, 10, QChar(u'0')));
}

QImage LoadAboutPicture() {
    QImageReader reader(QStringLiteral(":/pictures/about.jpg"), "jpeg");
    return reader.read();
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
