// Test doubles for the plot core: a canvas that records its calls and a host that records and answers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "plot/Canvas.h"
#include "plot/JCoordinate.h"
#include "plot/PlotHost.h"

/// One canvas call: its name, its integer arguments in order, and the text of TextOut.
struct Call {
    std::string name;
    std::vector<int> args;
    std::string text;

    friend bool operator==(const Call&, const Call&) = default;

    bool IsPen() const { return name == "MoveTo" || name == "LineTo"; }
    TPoint Point() const { return TPoint{args.at(0), args.at(1)}; }
};

inline void PrintTo(const Call& call, std::ostream* out) {
    *out << call.name << '(';
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        *out << (i ? "," : "") << call.args[i];
    }
    if (!call.text.empty()) {
        *out << ",\"" << call.text << '"';
    }
    *out << ')';
}

inline Call Move(int x, int y) { return {"MoveTo", {x, y}, {}}; }
inline Call Line(int x, int y) { return {"LineTo", {x, y}, {}}; }
inline Call Pen(TColor color) { return {"SetPenColor", {static_cast<int>(color)}, {}}; }
inline Call Brush(TColor color) { return {"SetBrushColor", {static_cast<int>(color)}, {}}; }
inline Call Text(int x, int y, std::string text) { return {"TextOut", {x, y}, std::move(text)}; }

/// A canvas of the plot picture's size that keeps a list of every call made on it.
class RecordingCanvas : public Canvas {
public:
    explicit RecordingCanvas(int width = 512, int height = 358) : m_width(width), m_height(height) {}

    std::vector<Call> calls;

    /// The MoveTo and LineTo calls only.
    std::vector<Call> PenCalls() const {
        std::vector<Call> pen;
        for (const Call& call : calls) {
            if (call.IsPen()) pen.push_back(call);
        }
        return pen;
    }

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void SetPenColor(TColor color) override {
        m_pen = color;
        calls.push_back(Pen(color));
    }
    TColor PenColor() const override { return m_pen; }
    void SetBrushColor(TColor color) override {
        m_brush = color;
        calls.push_back(Brush(color));
    }
    TColor BrushColor() const override { return m_brush; }
    void MoveTo(int x, int y) override { calls.push_back(Move(x, y)); }
    void LineTo(int x, int y) override { calls.push_back(Line(x, y)); }
    void Polygon(std::span<const TPoint> points) override {
        Call call{"Polygon", {}, {}};
        for (const TPoint& p : points) {
            call.args.push_back(p.X);
            call.args.push_back(p.Y);
        }
        calls.push_back(call);
    }
    void Ellipse(int left, int top, int right, int bottom) override {
        calls.push_back({"Ellipse", {left, top, right, bottom}, {}});
    }
    void FillRect(int left, int top, int right, int bottom) override {
        calls.push_back({"FillRect", {left, top, right, bottom}, {}});
    }
    void TextOut(int x, int y, std::string_view text) override {
        calls.push_back(Text(x, y, std::string(text)));
    }

private:
    int m_width;
    int m_height;
    TColor m_pen = kBlack;
    TColor m_brush = kWhite;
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
        callsAtPosition.push_back(m_canvas.calls.size());
    }
    void RepaintPicture() override {
        events.push_back("Repaint after " + std::to_string(m_canvas.calls.size()) + " calls");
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
