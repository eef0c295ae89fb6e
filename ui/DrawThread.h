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

private:
    QProgressBar* m_progress;
    QWidget* m_picture;
    QTimer* m_progressPause;  // running while a change waits to be shown; owned by the bar
    int m_maximum;
    int m_position;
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
    /// Read by the job once it has classified the equation.
    const std::atomic<TColor>* curveColor = nullptr;
    /// Called on the user-interface thread once the commands are enabled again.
    std::function<void()> commandsEnabled;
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
