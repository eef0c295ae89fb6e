// The plot picture by keyboard: a trace column that the arrow keys move, speaking x and the y of
// every curve it crosses, with a mark over the picture that shows where it is.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "plot/CanvasRecord.h"

class CurveColumns;
class QKeyEvent;
class QWidget;

/// The trace of one picture. It runs while the picture has the keyboard focus (Tab reaches it, or
/// the window's trace key): Left and Right move the column one pixel (with Shift ten), Home and
/// End go to the edges, Up and Down from curve to curve of the column, Escape leaves. Every move
/// is spoken; the mark is a widget of its own over the picture, never drawn into it.
class PlotTrace : public QObject {
    Q_OBJECT
public:
    /// `curves` gives the drawing calls made on the picture since its axes were drawn; `say`
    /// speaks; `leave` is Escape's way out of the picture.
    PlotTrace(QWidget* picture, std::function<std::vector<CanvasCall>()> curves,
              std::function<void(const QString&)> say, std::function<void()> leave);
    ~PlotTrace() override;

    /// The traced column and the chosen curve in it (0 at the top).
    int Column() const { return m_column; }
    int Curve() const { return m_curve; }
    /// The curves in the picture now, column by column.
    CurveColumns Curves() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Key(const QKeyEvent& event, bool& used);
    void MoveTo(int column);
    void ChooseCurve(int step);
    void SpeakColumn();
    void PlaceMark(bool shown);

    QWidget* m_picture;
    QPointer<QWidget> m_mark;
    std::function<std::vector<CanvasCall>()> m_curves;
    std::function<void(const QString&)> m_say;
    std::function<void()> m_leave;
    int m_column = -1;  // -1: not traced yet, the origin's column comes first
    int m_curve = 0;
};
