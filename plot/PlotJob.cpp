// The plot job's link to the user-interface thread, its batching canvas and its forwarding host.
#include "plot/PlotJob.h"

#include <utility>

JobLink::JobLink(UiPoster poster) : m_poster(std::move(poster)) {}

void JobLink::Post(std::function<void()> task) {
    if (StopRequested()) {
        return;
    }
    m_poster([state = m_state, task = std::move(task)] {
        if (!state->stop.load(std::memory_order_acquire)) {
            task();
        }
    });
}

void JobLink::RequestStop() {
    {
        // Set under the lock, so that a Call between its test and its wait cannot miss the wake-up.
        std::lock_guard lock(m_state->mutex);
        m_state->stop.store(true, std::memory_order_release);
    }
    m_state->woken.notify_all();
}

BatchingCanvas::BatchingCanvas(JobLink& link, Canvas& target, std::size_t batchSize)
    : CanvasRecord(target.Width(), target.Height()), m_link(link), m_target(target), m_batchSize(batchSize) {
    SetWanted(Reader::JobLink, true);
}

void BatchingCanvas::Flush() {
    if (Calls().empty()) {
        return;
    }
    m_link.Post([&target = m_target, batch = TakeCalls()] { ReplayCanvasCalls(batch, target); });
}

void BatchingCanvas::Added() {
    if (Calls().size() >= m_batchSize) {
        Flush();
    }
}

ForwardingHost::ForwardingHost(JobLink& link, BatchingCanvas& canvas, PlotHost& window)
    : m_link(link), m_canvas(canvas), m_window(window) {}

void ForwardingHost::SetProgressMax(int max) {
    m_canvas.Flush();
    m_link.Post([&window = m_window, max] { window.SetProgressMax(max); });
}

void ForwardingHost::SetProgressPosition(int position) {
    m_canvas.Flush();
    m_link.Post([&window = m_window, position] { window.SetProgressPosition(position); });
}

void ForwardingHost::RepaintPicture() {
    m_canvas.Flush();
    m_link.Post([&window = m_window] { window.RepaintPicture(); });
}

bool ForwardingHost::AskContinue(const std::string& question) {
    m_canvas.Flush();
    return m_link.Call<bool>([&window = m_window, question] { return window.AskContinue(question); }, false);
}
