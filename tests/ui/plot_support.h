// Shared pieces of the plot panel's tests: the function layout, plotting through the draw button,
// and the same plot drawn by the plot core alone for comparison.
#pragma once

#include <QLineEdit>
#include <QTest>

#include "plot/JCoordinate.h"
#include "plot/JDrawer.h"
#include "support.h"
#include "support/NullCanvas.h"
#include "ui/Controls.h"
#include "ui/DrawThread.h"
#include "ui/QImageCanvas.h"

/// Long enough for a scan under the sanitizers.
constexpr int kJobTimeoutMs = 60000;

/// The main window in the function layout.
class PlotFixture : public WindowFixture {
public:
    PlotFixture() { click("BitBtn6"); }

    PlotPicture* picture() { return control<PlotPicture>("Image2"); }
    QImage image() { return picture()->Image(); }

    /// True while a plot job exists (it deletes itself when it has ended).
    bool jobExists() { return form().findChild<DrawThread*>() != nullptr; }

    /// Enters the equation and clicks the draw button; does not wait.
    void startPlot(const QString& left, const QString& right) {
        control<QLineEdit>("Edit2")->setText(left);
        control<QLineEdit>("Edit3")->setText(right);
        click("Button1");
    }

    /// Processes events until the plot job has ended and gone; false on a timeout.
    [[nodiscard]] bool waitForPlot() {
        return QTest::qWaitFor([this] { return !jobExists(); }, kJobTimeoutMs);
    }

    /// Plots the equation through the draw button and waits for the job to end.
    [[nodiscard]] bool plot(const QString& left, const QString& right) {
        startPlot(left, right);
        return waitForPlot();
    }
};

/// What the plot core alone draws for the equation on a fresh picture with the axes of the
/// current frame, in the given colour.
inline QImage CoreDrawing(const QString& left, const QString& right, TColor color) {
    JCoordinate& frame = JCoordinate::Instance();
    Canvas& bound = frame.Image();
    const TPoint origin = frame.GetOrigin();
    const int scale = frame.GetScale();
    QImageCanvas reference(bound.Width(), bound.Height());
    frame.Bind(reference);
    frame.SetOrigin(origin);
    frame.SetScale(scale);
    frame.DrawAxes(true);
    NullHost host;
    {
        JDrawer drawer(reference, host);
        drawer.Draw(left.toStdString(), right.toStdString(), color);
    }
    frame.Bind(bound);
    frame.SetOrigin(origin);
    frame.SetScale(scale);
    return reference.Image();
}

/// A fresh picture with only the axes of the current frame.
inline QImage AxesOnly() {
    return CoreDrawing(QStringLiteral("y"), QString(), kBlue);  // every sample fails
}
