// TForm2, the about window: one picture, shown modally from the Help menu.
#pragma once

#include <QDialog>

class QLabel;

/// The about window: its client area is the size of its picture; closing only hides it.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent);

    /// The top-left corner of the frame that centres a window of the given client size and
    /// frame margins on the desktop's available area.
    static QPoint CentredFramePosition(const QRect& available, const QSize& client, const QMargins& frame);
    /// The frame the window system reports for a window; none (null margins) before it has been
    /// framed, and for a frame read while the window manager was still building it (Qt keeps
    /// what it first read, and such a frame has sides below zero).
    static QMargins ReportedFrame(const QWidget* window);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Image1 = nullptr;
};
