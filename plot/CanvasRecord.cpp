// The canvas record: the calls as values, their replay, and keeping them only while they are read.
#include "plot/CanvasRecord.h"

#include <utility>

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

void ReplayCanvasCalls(std::span<const CanvasCall> calls, Canvas& canvas) {
    const Replay replay{canvas};
    for (const CanvasCall& call : calls) {
        std::visit(replay, call);
    }
}

CanvasRecord::CanvasRecord(int width, int height) : m_width(width), m_height(height) {}

void CanvasRecord::SetWanted(Reader reader, bool wanted) {
    const bool wasWanted = Wanted();
    m_readers = wanted ? (m_readers | Bit(reader)) : (m_readers & ~Bit(reader));
    if (wasWanted && !Wanted()) {
        // Nobody reads what comes next: the record is let go, and a later reader starts late.
        m_calls = {};
        m_missed = true;
        return;
    }
    if (wasWanted || !Wanted() || !m_missed) {
        return;
    }
    // Calls went unrecorded: the new reader sees the state they left, and that the record is partial.
    Restart();
    m_complete = false;
}

std::vector<CanvasCall> CanvasRecord::TakeCalls() {
    std::vector<CanvasCall> calls;
    calls.reserve(m_calls.capacity());
    calls.swap(m_calls);
    return calls;
}

void CanvasRecord::Restart() {
    m_calls.clear();
    m_complete = true;
    m_missed = false;
    ++m_restarts;
    if (!Wanted()) {
        return;
    }
    m_calls.push_back(canvas_call::PenColor{m_penColor});
    m_calls.push_back(canvas_call::BrushColor{m_brushColor});
    m_calls.push_back(canvas_call::MoveTo{m_position.X, m_position.Y});
}

void CanvasRecord::Add(CanvasCall call) {
    if (!Wanted()) {
        m_missed = true;
        return;
    }
    m_calls.push_back(std::move(call));
    Added();
}

void CanvasRecord::SetPenColor(TColor color) {
    m_penColor = color;
    Add(canvas_call::PenColor{color});
}

void CanvasRecord::SetBrushColor(TColor color) {
    m_brushColor = color;
    Add(canvas_call::BrushColor{color});
}

void CanvasRecord::MoveTo(int x, int y) {
    m_position = {x, y};
    Add(canvas_call::MoveTo{x, y});
}

void CanvasRecord::LineTo(int x, int y) {
    m_position = {x, y};
    Add(canvas_call::LineTo{x, y});
}

void CanvasRecord::Polygon(std::span<const TPoint> points) {
    Add(canvas_call::Polygon{{points.begin(), points.end()}});
}

void CanvasRecord::Ellipse(int left, int top, int right, int bottom) {
    Add(canvas_call::Ellipse{left, top, right, bottom});
}

void CanvasRecord::FillRect(int left, int top, int right, int bottom) {
    Add(canvas_call::FillRect{left, top, right, bottom});
}

void CanvasRecord::TextOut(int x, int y, std::string_view text) {
    Add(canvas_call::TextOut{x, y, std::string(text)});
}
