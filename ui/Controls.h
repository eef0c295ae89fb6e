// The small widgets the windows are built from: keypad buttons, edit boxes, status lines, shapes,
// the resize strip and the plot picture.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <QVector>

#include <functional>
#include <memory>

#include "ui/QImageCanvas.h"

/// A flat keypad button that never takes the keyboard focus; reports pointer moves over it.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(const QString& caption, QWidget* parent);

signals:
    /// The pointer moved over the button (with or without a mouse button held).
    void mouseMoved(SpeedButton* sender);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};

/// A single-line edit box that keeps its caret when it receives the focus (no select-all) and
/// reports that it received the focus. It holds at most kMaxLength characters: an edit that
/// would make the text longer (a paste, a drop, typing, Append) is refused whole, never cut.
class EditBox : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 32767;

    explicit EditBox(QWidget* parent = nullptr);

    /// Appends text at the end, or refuses it (false, tooLong emitted) when the result would be
    /// longer than kMaxLength.
    bool Append(const QString& text);

signals:
    /// The box received the keyboard focus, by click, Tab or program.
    void entered();
    /// An edit was refused because the text would have grown beyond kMaxLength.
    void tooLong();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

/// A status bar with one line of simple text: it shows the last text written to it.
class StatusLine : public QLabel {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent);
};

/// A status bar divided into panels of fixed widths, each with its own text.
class PanelStatusBar : public QFrame {
    Q_OBJECT
public:
    /// Panels of the given widths, left to right; the bar's space beyond them stays empty.
    PanelStatusBar(const QVector<int>& widths, QWidget* parent);

    QString PanelText(int index) const;
    QLabel* PanelLabel(int index) const { return m_panels.at(index); }
    void SetPanelText(int index, const QString& text);

private:
    QVector<QLabel*> m_panels;
};

/// A straight line shape (horizontal or vertical, along the longer side) drawn with a dotted pen.
class ShapeLine : public QWidget {
    Q_OBJECT
public:
    explicit ShapeLine(QWidget* parent);

    QColor PenColor() const { return m_penColor; }
    void SetPenColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_penColor = Qt::black;
};

/// A picture control that shows a pixmap centred and hands its mouse events to callbacks. A
/// double-click reaches onDoubleClick, then onMouseDown as the press that came with it.
class PictureControl : public QWidget {
    Q_OBJECT
public:
    explicit PictureControl(QWidget* parent);

    void SetPicture(const QPixmap& picture);

    std::function<void(QMouseEvent*)> onMouseDown;
    std::function<void(QMouseEvent*)> onMouseMove;
    std::function<void(QMouseEvent*)> onMouseUp;
    std::function<void(QMouseEvent*)> onDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
};

/// The plot picture: a fixed-size QImage with the plot core's canvas, shown at its logical size
/// on any screen density.
class PlotPicture : public PictureControl {
    Q_OBJECT
public:
    PlotPicture(int width, int height, QWidget* parent);

    QImageCanvas& Canvas() { return *m_canvas; }
    const QImage& Image() { return m_canvas->Image(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Keeps the canvas's record for the screen from now on when ratio is not 1.
    void WantRecordAt(qreal ratio);

    std::unique_ptr<QImageCanvas> m_canvas;
};

/// The main keypad's frame: a raised panel with a teal frame and teal grid lines behind the keys.
class KeypadPanel : public QFrame {
    Q_OBJECT
public:
    /// Grid of columns × rows cells of cellWidth × cellHeight, its top-left line at origin.
    KeypadPanel(QPoint origin, int columns, int rows, int cellWidth, int cellHeight, QWidget* parent);

    /// Top-left pixel inside the cell (column, row), just past the grid lines.
    QPoint CellPosition(int column, int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_origin;
    int m_columns, m_rows, m_cellWidth, m_cellHeight;
};
