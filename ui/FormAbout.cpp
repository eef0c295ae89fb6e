// TForm2, the about window: one picture, shown modally from the Help menu.
#include "ui/FormAbout.h"

#include <QLabel>
#include <QScreen>
#include <QWindow>

#include "ui/Pictures.h"

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("About Vextorin"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The picture is decoded when the window is first shown; its size is known before.
    Image1->setGeometry(QRect(QPoint(0, 0), kAboutPictureSize));
    setFixedSize(kAboutPictureSize);
    // What the picture says, for a screen reader: the picture's name and description, and the
    // window's description, which a reader speaks when the window opens.
    const QString words = QStringLiteral("Vextorin 科学计算器 · 函数绘图 Version 1.21");
    const QString picture = QStringLiteral("坐标网格上的三条彩色函数曲线");
    Image1->setAccessibleName(words);
    Image1->setAccessibleDescription(picture);
    setAccessibleDescription(words + QStringLiteral("。") + picture);
}

QPoint TForm2::CentredFramePosition(const QRect& available, const QSize& client, const QMargins& frame) {
    const QSize outer = client.grownBy(frame);
    return available.topLeft() +
           QPoint((available.width() - outer.width()) / 2, (available.height() - outer.height()) / 2);
}

QMargins TForm2::ReportedFrame(const QWidget* window) {
    const QWindow* native = window->windowHandle();
    if (native == nullptr) return {};
    const QMargins frame = native->frameMargins();
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0) return {};
    return frame;
}

void TForm2::showEvent(QShowEvent* event) {
    if (Image1->pixmap().isNull()) Image1->setPixmap(QPixmap::fromImage(LoadAboutPicture()));
    QDialog::showEvent(event);
    // Centred by its frame, title bar included. The window system reports a frame only for a
    // window it has decorated: before the first showing (or when what Qt read was no frame) the
    // main window's frame stands in.
    QMargins frame = ReportedFrame(this);
    if (frame.isNull() && parentWidget() != nullptr) frame = ReportedFrame(parentWidget()->window());
    if (const QScreen* screen = this->screen()) {
        const QPoint frameTopLeft = CentredFramePosition(screen->availableGeometry(), size(), frame);
        // The client area's position: the frame is placed around it.
        setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), size()));
    }
}
