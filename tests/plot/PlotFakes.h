// Test doubles for the plot core: a canvas that records its calls and a host that records and answers.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "plot/Canvas.h"
#include "plot/CanvasRecord.h"
#include "plot/JCoordinate.h"
#include "plot/PlotHost.h"

/// One canvas call, as the plot's record keeps it.
using Call = CanvasCall;

namespace fake_detail {
// clang-format off
inline std::string_view NameOf(const canvas_call::PenColor&) { return "SetPenColor"; }
inline std::string_view NameOf(const canvas_call::BrushColor&) { return "SetBrushColor"; }
inline std::string_view NameOf(const canvas_call::MoveTo&) { return "MoveTo"; }
inline std::string_view NameOf(const canvas_call::LineTo&) { return "LineTo"; }
inline std::string_view NameOf(const canvas_call::Polygon&) { return "Polygon"; }
inline std::string_view NameOf(const canvas_call::Ellipse&) { return "Ellipse"; }
inline std::string_view NameOf(const canvas_call::FillRect&) { return "FillRect"; }
inline std::string_view NameOf(const canvas_call::TextOut&) { return "TextOut"; }
inline std::vector<int> ArgsOf(const canvas_call::PenColor& c) { return {int(c.color)}; }
inline std::vector<int> ArgsOf(const canvas_call::BrushColor& c) { return {int(c.color)}; }
inline std::vector<int> ArgsOf(const canvas_call::MoveTo& c) { return {c.x, c.y}; }
inline std::vector<int> ArgsOf(const canvas_call::LineTo& c) { return {c.x, c.y}; }
inline std::vector<int> ArgsOf(const canvas_call::Ellipse& c) { return {c.left, c.top, c.right, c.bottom}; }
inline std::vector<int> ArgsOf(const canvas_call::FillRect& c) { return {c.left, c.top, c.right, c.bottom}; }
inline std::vector<int> ArgsOf(const canvas_call::TextOut& c) { return {c.x, c.y}; }
// clang-format on
inline std::vector<int> ArgsOf(const canvas_call::Polygon& c) {
    std::vector<int> args;
    for (const TPoint& p : c.points) {
        args.push_back(p.X);
        args.push_back(p.Y);
    }
    return args;
}
}  // namespace fake_detail

/// The call's name: "MoveTo", "LineTo", "SetPenColor", "SetBrushColor", "Polygon", "Ellipse",
/// "FillRect" or "TextOut".
inline std::string_view Name(const Call& call) {
    return std::visit([](const auto& c) { return fake_detail::NameOf(c); }, call);
}
/// The integer arguments in order (a polygon's points as x, y pairs).
inline std::vector<int> Args(const Call& call) {
    return std::visit([](const auto& c) { return fake_detail::ArgsOf(c); }, call);
}
/// The point of a MoveTo, LineTo or TextOut.
inline TPoint Point(const Call& call) {
    const std::vector<int> args = Args(call);
    return TPoint{args.at(0), args.at(1)};
}
/// The text of a TextOut, empty for the others.
inline std::string TextOf(const Call& call) {
    const auto* text = std::get_if<canvas_call::TextOut>(&call);
    return text != nullptr ? text->text : std::string();
}
inline bool IsPen(const Call& call) {
    return std::holds_alternative<canvas_call::MoveTo>(call) ||
           std::holds_alternative<canvas_call::LineTo>(call);
}
// In the calls' own namespace, where the test framework's printer looks for it.
namespace canvas_call {
inline void PrintTo(const CanvasCall& call, std::ostream* out) {
    *out << Name(call) << '(';
    const std::vector<int> args = Args(call);
    for (std::size_t i = 0; i < args.size(); ++i) {
        *out << (i ? "," : "") << args[i];
    }
    if (!TextOf(call).empty()) {
        *out << ",\"" << TextOf(call) << '"';
    }
    *out << ')';
}
}  // namespace canvas_call

inline Call Move(int x, int y) { return canvas_call::MoveTo{x, y}; }
inline Call Line(int x, int y) { return canvas_call::LineTo{x, y}; }
inline Call Pen(TColor color) { return canvas_call::PenColor{color}; }
inline Call Brush(TColor color) { return canvas_call::BrushColor{color}; }
inline Call Text(int x, int y, std::string text) { return canvas_call::TextOut{x, y, std::move(text)}; }

/// A canvas of the plot picture's size that keeps a list of every call made on it.
class RecordingCanvas : public CanvasRecord {
public:
    explicit RecordingCanvas(int width = 512, int height = 358) : CanvasRecord(width, height) {
        SetWanted(Reader::Check, true);
    }

    /// Forgets the calls made so far.
    void ClearCalls() { TakeCalls(); }

    /// The MoveTo and LineTo calls only.
    std::vector<Call> PenCalls() const {
        std::vector<Call> pen;
        for (const Call& call : Calls()) {
            if (IsPen(call)) pen.push_back(call);
        }
        return pen;
    }
};

/// A host that logs what the drawer asks of the window, answers No at one chosen pass, and
/// reports a stop request once StopRequested has been asked a chosen number of times.
class FakeHost : public PlotHost {
public:
    explicit FakeHost(const RecordingCanvas& canvas) : m_canvas(canvas) {}

    /// "Max 512", "Position 50", "Repaint after 513 calls" (canvas calls so far), "Ask <question>".
    std::vector<std::string> events;
    int answerNoAtPass = 0;    ///< 0: always Yes
    int stopAfterChecks = -1;  ///< -1: never stop
    mutable int stopChecks = 0;
    /// The number of canvas calls made when each progress position was set.
    std::vector<std::size_t> callsAtPosition;

    int Repaints() const {
        int count = 0;
        for (const std::string& event : events) count += event.starts_with("Repaint");
        return count;
    }

    void SetProgressMax(int max) override { events.push_back("Max " + std::to_string(max)); }
    void SetProgressPosition(int position) override {
        events.push_back("Position " + std::to_string(position));
        callsAtPosition.push_back(m_canvas.Calls().size());
    }
    void RepaintPicture() override {
        events.push_back("Repaint after " + std::to_string(m_canvas.Calls().size()) + " calls");
    }
    bool AskContinue(const std::string& question) override {
        events.push_back("Ask " + question);
        return Repaints() != answerNoAtPass;  // one repaint per pass so far
    }
    bool StopRequested() const override {
        ++stopChecks;
        return stopAfterChecks >= 0 && stopChecks > stopAfterChecks;
    }

private:
    const RecordingCanvas& m_canvas;
};

/// Binds the shared frame afresh (default origin and scale) to a recording canvas for each test.
class PlotTest : public ::testing::Test {
protected:
    void SetUp() override { frame.Bind(canvas); }

    RecordingCanvas canvas;
    FakeHost host{canvas};
    JCoordinate& frame = JCoordinate::Instance();
};
