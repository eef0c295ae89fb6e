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

namespace {

struct Replay {
    Canvas& canvas;

    void operator()(const canvas_call::PenColor& call) const { canvas.SetPenColor(call.color); }
    void operator()(const canvas_call::BrushColor& call) const { canvas.SetBrushColor(call.color); }
    void operator()(const canvas_call::MoveTo& call) const { canvas.MoveTo(call.x, call.y); }
    void operator()(const canvas_call::LineTo& call) const { canvas.LineTo(call.x, call.y); }
    void operator()(const canvas_call::Polygon& call) const { canvas.Polygon(call.points); }
    void operator()(const canvas_call::Ellipse& call) const {
        canvas.Ellipse(call.left, call.top, call.right, call.bottom);
    }
    void operator()(const canvas_call::FillRect& call) const {
        canvas.FillRect(call.left, call.top, call.right, call.bottom);
    }
    void operator()(const canvas_call::TextOut& call) const { canvas.TextOut(call.x, call.y, call.text); }
};

}  // namespace

void ApplyCanvasCalls(const std::vector<CanvasCall>& calls, Canvas& canvas) {
    const Replay replay{canvas};
    for (const CanvasCall& call : calls) {
        std::visit(replay, call);
    }
}

BatchingCanvas::BatchingCanvas(JobLink& link, Canvas& target, std::size_t batchSize)
    : m_link(link),
      m_target(target),
      m_batchSize(batchSize),
      m_width(target.Width()),
      m_height(target.Height()),
      m_penColor(kBlack),
      m_brushColor(kWhite) {
    m_batch.reserve(m_batchSize);
}

void BatchingCanvas::Flush() {
    if (m_batch.empty()) {
        return;
    }
    std::vector<CanvasCall> batch;
    batch.reserve(m_batchSize);
    batch.swap(m_batch);
    m_link.Post([&target = m_target, batch = std::move(batch)] { ApplyCanvasCalls(batch, target); });
}

void BatchingCanvas::Record(CanvasCall call) {
    m_batch.push_back(std::move(call));
    if (m_batch.size() >= m_batchSize) {
        Flush();
    }
}

void BatchingCanvas::SetPenColor(TColor color) {
    m_penColor = color;
    Record(canvas_call::PenColor{color});
}

void BatchingCanvas::SetBrushColor(TColor color) {
    m_brushColor = color;
    Record(canvas_call::BrushColor{color});
}

void BatchingCanvas::MoveTo(int x, int y) { Record(canvas_call::MoveTo{x, y}); }

void BatchingCanvas::LineTo(int x, int y) { Record(canvas_call::LineTo{x, y}); }

void BatchingCanvas::Polygon(std::span<const TPoint> points) {
    Record(canvas_call::Polygon{{points.begin(), points.end()}});
}

void BatchingCanvas::Ellipse(int left, int top, int right, int bottom) {
    Record(canvas_call::Ellipse{left, top, right, bottom});
}

void BatchingCanvas::FillRect(int left, int top, int right, int bottom) {
    Record(canvas_call::FillRect{left, top, right, bottom});
}

void BatchingCanvas::TextOut(int x, int y, std::string_view text) {
    Record(canvas_call::TextOut{x, y, std::string(text)});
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
