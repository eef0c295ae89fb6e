// TForm1's plot pointer: the guide lines that follow it (held with Alt and Ctrl), the coordinates
// below the picture, dragging the origin, and freehand lines with the right button.
#include "ui/f1.h"

#include <QCursor>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "plot/JCoordinate.h"
#include "ui/Controls.h"
#include "ui/WindowSystem.h"

namespace {

// The pointer is near the origin when it is closer than this on both axes.
constexpr int kNearOrigin = 10;

QPoint PicturePosition(const QMouseEvent* event) {
    return QPoint(int(std::floor(event->position().x())), int(std::floor(event->position().y())));
}

QPoint GlobalPosition(const QMouseEvent* event) {
    return QPoint(int(std::floor(event->globalPosition().x())), int(std::floor(event->globalPosition().y())));
}

}  // namespace

void TForm1::FormKeyDown(Qt::KeyboardModifiers shift) {
    if (Panel5 == nullptr) return;  // built with black guide lines
    const QColor buttonFace = palette().color(QPalette::Button);
    if (shift.testFlag(Qt::AltModifier)) Shape38->SetPenColor(buttonFace);
    if (shift.testFlag(Qt::ControlModifier)) Shape37->SetPenColor(buttonFace);
}

void TForm1::FormKeyUp(Qt::KeyboardModifiers shift) {
    if (Panel5 == nullptr) return;
    if (!shift.testFlag(Qt::AltModifier)) Shape38->SetPenColor(Qt::black);
    if (!shift.testFlag(Qt::ControlModifier)) Shape37->SetPenColor(Qt::black);
}

bool TForm1::NearOrigin(QPoint pixel) const {
    const TPoint origin = JCoordinate::Instance().GetOrigin();
    return std::abs(pixel.x() - origin.X) < kNearOrigin && std::abs(pixel.y() - origin.Y) < kNearOrigin;
}

// Keeps the pointer inside the confinement rectangle, moving it back when it has left (where the
// platform lets a program move the pointer); returns the confined screen position, which the
// guides follow either way.
QPoint TForm1::ConfinePointer(QPoint global) {
    const QRect& area = *m_pointerConfinement;
    const QPoint confined(std::clamp(global.x(), area.left(), area.right()),
                          std::clamp(global.y(), area.top(), area.bottom()));
    if (confined != global && CanMovePointer()) QCursor::setPos(confined);
    return confined;
}

void TForm1::Image2MouseDown(QMouseEvent* event) {
    const QPoint pixel = PicturePosition(event);
    const bool nearOrigin = NearOrigin(pixel);
    if (event->button() == Qt::LeftButton && !nearOrigin) {
        m_guidesActive = true;
        Shape38->move(Image2->x() + pixel.x(), Shape38->y());
        Shape37->move(Shape37->x(), Image2->y() + pixel.y());
        Shape38->show();
        Shape37->show();
    }
    if (nearOrigin) m_originDrag = true;
    if (event->buttons().testFlag(Qt::RightButton))
        JCoordinate::Instance().Image().MoveTo(pixel.x(), pixel.y());
}

void TForm1::Image2MouseMove(QMouseEvent* event) {
    JCoordinate& frame = JCoordinate::Instance();
    QPoint pixel = PicturePosition(event);
    QPoint global = GlobalPosition(event);
    // Without the platform's confinement the pointer may have left the guide since the last
    // move; it is put back, and the move counts where the confined pointer would have been.
    if (m_pointerConfinement) {
        global = ConfinePointer(global);
        pixel = Image2->mapFromGlobal(global);
    }

    StatusBar2->SetPanelText(0, QString::asprintf("x = %5.2f y = %5.2f", double(frame.PixelToX(pixel.x())),
                                                  double(frame.PixelToY(pixel.y()))));

    const Qt::KeyboardModifiers keys = event->modifiers();
    const bool alt = keys.testFlag(Qt::AltModifier);
    const bool ctrl = keys.testFlag(Qt::ControlModifier);
    if (m_guidesActive) {
        if (0 <= pixel.x() && pixel.x() <= Image2->width()) {
            if (alt) {
                const QPoint top = Image2->mapToGlobal(QPoint(Shape38->x() - Image2->x(), 0));
                m_pointerConfinement = QRect(top, QSize(1, Image2->height()));
            } else {
                Shape38->move(Image2->x() + pixel.x(), Shape38->y());
            }
        }
        if (0 <= pixel.y() && pixel.y() <= Image2->height()) {
            if (ctrl) {
                const QPoint left = Image2->mapToGlobal(QPoint(0, Shape37->y() - Image2->y()));
                m_pointerConfinement = QRect(left, QSize(Image2->width(), 1));
            } else {
                Shape37->move(Shape37->x(), Image2->y() + pixel.y());
            }
        }
    }
    if (!alt && !ctrl) m_pointerConfinement.reset();
    if (m_pointerConfinement) ConfinePointer(global);

    if (m_originDrag) {
        frame.SetOrigin(TPoint{pixel.x(), pixel.y()});
        ClearPicture();
    }
    if (event->buttons().testFlag(Qt::RightButton)) frame.Image().LineTo(pixel.x(), pixel.y());
    Image2->setCursor(NearOrigin(pixel) ? Qt::SizeAllCursor : Qt::CrossCursor);
}

void TForm1::Image2MouseUp(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_guidesActive = false;
        Shape37->hide();
        Shape38->hide();
        // The pointer is not kept on a guide that is no longer shown.
        m_pointerConfinement.reset();
    }
    m_originDrag = false;
}
