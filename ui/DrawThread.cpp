// DrawThread, the background plot job, and the plot panel's side of a plot on the user-interface thread.
#include "ui/DrawThread.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>

#include "plot/JDrawer.h"
#include "ui/Boxes.h"
#include "ui/RangeErrorBox.h"

PlotPanelHost::PlotPanelHost(QProgressBar* progress, QWidget* picture)
    : m_progress(progress),
      m_picture(picture),
      m_progressPause(new QTimer(progress)),
      m_maximum(progress->maximum()),
      m_position(progress->value()) {
    m_progressPause->setSingleShot(true);
    m_progressPause->setInterval(kProgressIntervalMs);
    QObject::connect(m_progressPause, &QTimer::timeout, m_progress, [this] { ShowProgress(); });
}

void PlotPanelHost::ShowProgress() {
    m_progress->setMaximum(m_maximum);
    m_progress->setValue(m_position);
}

void PlotPanelHost::ShowProgressNow() {
    if (!m_progressPause->isActive()) return;
    m_progressPause->stop();
    ShowProgress();
}

void PlotPanelHost::SetProgressMax(int max) {
    m_maximum = max;
    if (!m_progressPause->isActive()) m_progressPause->start();
}

void PlotPanelHost::SetProgressPosition(int position) {
    m_position = position;
    if (!m_progressPause->isActive()) m_progressPause->start();
}

void PlotPanelHost::RepaintPicture() { m_picture->repaint(); }

bool PlotPanelHost::AskContinue(const std::string& question) {
    const bool goOn = AskYesNo(QString::fromStdString(question));
    if (!goOn) m_declined = true;
    return goOn;
}

namespace {

UiPoster PosterFor(QObject* form) {
    return [form](std::function<void()> task) {
        QMetaObject::invokeMethod(form, std::move(task), Qt::QueuedConnection);
    };
}

}  // namespace

DrawThread::DrawThread(PlotWindow window, QObject* parent)
    : QThread(parent),
      m_window(std::move(window)),
      m_link(PosterFor(m_window.form)),
      m_canvas(m_link, *m_window.picture),
      m_host(m_link, m_canvas, *m_window.host) {}

void DrawThread::RequestStop() { m_link.RequestStop(); }

void DrawThread::run() { Execute(); }

void DrawThread::Execute() {
    const ThreadRangeErrorRoute rangeErrors([this](std::string_view function) { RangeError(function); });
    auto drawer = std::make_unique<JDrawer>(m_canvas, m_host);

    // Disabling the commands and reading the equation happen in one visit to the user-interface
    // thread, and the job waits for it: from then on nothing changes the frame, the picture or
    // the colour until the commands are enabled again.
    const PlotWindow& window = m_window;
    const Equation equation = m_link.Call<Equation>(
        [&window] {
            for (QWidget* command : window.commands) command->setEnabled(false);
            return Equation{window.left->text().toStdString(), window.right->text().toStdString()};
        },
        Equation{});

    std::optional<QString> error;
    try {
        if (!m_link.StopRequested()) {
            drawer->Draw(equation.left, equation.right, window.curveColor->load());
        }
    } catch (const std::exception& exception) {
        error = QString::fromUtf8(exception.what());
    } catch (...) {
        error = QString();
    }

    m_canvas.Flush();
    m_link.Post([commands = window.commands, enabled = window.commandsEnabled, failed = error.has_value()] {
        for (QWidget* command : commands) command->setEnabled(true);
        if (enabled) enabled(failed);
    });
    drawer.reset();
    if (error) {
        m_link.Post([message = *error] { ShowErrorBox(message); });
    }
}

void DrawThread::RangeError(std::string_view function) {
    // One box per job: a box per sample would bury the user under hundreds of them.
    if (m_rangeErrors++ > 0) {
        return;
    }
    m_canvas.Flush();
    m_link.Call<bool>(
        [name = std::string(function)] {
            ShowRangeErrorBox(name);
            return true;
        },
        false);
}
