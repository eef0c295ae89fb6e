// DrawThread, the background plot job, and the plot panel's side of a plot on the user-interface thread.
#pragma once

#include <QThread>

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "plot/Canvas.h"
#include "plot/PlotHost.h"
#include "plot/PlotJob.h"

class QLineEdit;
class QProgressBar;
class QTimer;

/// The plot panel's side of a plot, used on the user-interface thread: the progress bar, the
/// picture's repaint and the scan's question box. The progress bar shows the newest maximum and
/// position kProgressIntervalMs after a change, not at every change: a fast scan moves it far
/// more often than a screen shows, and each repaint of the bar costs as much as a hundred
/// columns of a scan.
class PlotPanelHost : public PlotHost {
public:
    static constexpr int kProgressIntervalMs = 20;

    PlotPanelHost(QProgressBar* progress, QWidget* picture);

    void SetProgressMax(int max) override;
    void SetProgressPosition(int position) override;
    void RepaintPicture() override;
    /// Asks through AskYesNo; false only when the answer is No.
    bool AskContinue(const std::string& question) override;
    bool StopRequested() const override { return false; }

    /// Shows the newest maximum and position at once, if they still wait to be shown.
    void ShowProgressNow();

    /// Whether a question was answered No since ForgetAnswers.
    bool Declined() const { return m_declined; }
    void ForgetAnswers() { m_declined = false; }

private:
    void ShowProgress();

    QProgressBar* m_progress;
    QWidget* m_picture;
    QTimer* m_progressPause;  // running while a change waits to be shown; owned by the bar
    int m_maximum;
    int m_position;
    bool m_declined = false;
};

/// The picture's canvas as plot jobs draw on it: forwards every call and remembers whether a
/// line of at least one pixel was drawn since Forget. Used on the user-interface thread.
class LineRecordingCanvas : public Canvas {
public:
    explicit LineRecordingCanvas(Canvas& target) : m_target(target) {}

    bool DrewLine() const { return m_drewLine; }
    void Forget() { m_drewLine = false; }

    int Width() const override { return m_target.Width(); }
    int Height() const override { return m_target.Height(); }
    void SetPenColor(TColor color) override { m_target.SetPenColor(color); }
    TColor PenColor() const override { return m_target.PenColor(); }
    void SetBrushColor(TColor color) override { m_target.SetBrushColor(color); }
    TColor BrushColor() const override { return m_target.BrushColor(); }
    void MoveTo(int x, int y) override {
        m_position = TPoint{x, y};
        m_target.MoveTo(x, y);
    }
    void LineTo(int x, int y) override {
        // A line ends before its last point: one to the current position draws nothing.
        if (TPoint{x, y} != m_position) m_drewLine = true;
        m_position = TPoint{x, y};
        m_target.LineTo(x, y);
    }
    void Polygon(std::span<const TPoint> points) override { m_target.Polygon(points); }
    void Ellipse(int left, int top, int right, int bottom) override {
        m_target.Ellipse(left, top, right, bottom);
    }
    void FillRect(int left, int top, int right, int bottom) override {
        m_target.FillRect(left, top, right, bottom);
    }
    void TextOut(int x, int y, std::string_view text) override { m_target.TextOut(x, y, text); }

private:
    Canvas& m_target;
    TPoint m_position;
    bool m_drewLine = false;
};

/// What a plot job uses of the window. Every widget, the canvas and the host are used on the
/// user-interface thread only, by tasks whose context is form: tasks for a destroyed form are dropped.
struct PlotWindow {
    QObject* form = nullptr;
    /// Disabled in this order when the job starts, enabled again in this order when it ends.
    std::array<QWidget*, 7> commands{};
    QLineEdit* left = nullptr;
    QLineEdit* right = nullptr;
    Canvas* picture = nullptr;
    PlotHost* host = nullptr;
    /// Read by the job as it starts drawing.
    const std::atomic<TColor>* curveColor = nullptr;
    /// Called on the user-interface thread once the commands are enabled again, with whether an
    /// error ended the drawing (its error box follows).
    std::function<void(bool failed)> commandsEnabled;
};

/// One plot: reads the equation from the window, classifies it, draws it with a fresh JDrawer and
/// enables the window's commands again however the drawing ends. Everything that touches the
/// window runs on the user-interface thread; the job waits where it needs an answer, and every
/// wait ends at once on RequestStop. An engine error ends the drawing and shows in the error box;
/// the first range error of the job shows its stop box, later ones are counted and dropped.
class DrawThread : public QThread {
    Q_OBJECT
public:
    /// Created on the user-interface thread.
    DrawThread(PlotWindow window, QObject* parent);

    /// Asks the job to stop: from the user-interface thread, at any time; then wait() returns
    /// promptly, and the job's tasks that have not run yet are skipped.
    void RequestStop();

    /// The number of the job's waited-for visit to the user-interface thread that is waiting
    /// now (the first reads the equation), or 0.
    int WaitingCall() const { return m_link.WaitingCall(); }

protected:
    void run() override;

private:
    struct Equation {
        std::string left;
        std::string right;
    };

    void Execute();
    void RangeError(std::string_view function);

    PlotWindow m_window;
    JobLink m_link;
    BatchingCanvas m_canvas;
    ForwardingHost m_host;
    int m_rangeErrors = 0;  // on the job's thread only
};
