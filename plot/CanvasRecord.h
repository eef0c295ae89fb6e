// The drawing calls made on a canvas kept as values: handed from the plot job to the window, drawn
// again at a screen's resolution, read back by the tests, and kept only while something reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "plot/Canvas.h"

/// One recorded canvas call.
namespace canvas_call {
// clang-format off
struct PenColor { TColor color; friend bool operator==(const PenColor&, const PenColor&) = default; };
struct BrushColor { TColor color; friend bool operator==(const BrushColor&, const BrushColor&) = default; };
struct MoveTo { int x, y; friend bool operator==(const MoveTo&, const MoveTo&) = default; };
struct LineTo { int x, y; friend bool operator==(const LineTo&, const LineTo&) = default; };
struct Polygon { std::vector<TPoint> points; friend bool operator==(const Polygon&, const Polygon&) = default; };
struct Ellipse { int left, top, right, bottom; friend bool operator==(const Ellipse&, const Ellipse&) = default; };
struct FillRect { int left, top, right, bottom; friend bool operator==(const FillRect&, const FillRect&) = default; };
struct TextOut { int x, y; std::string text; friend bool operator==(const TextOut&, const TextOut&) = default; };
// clang-format on
}  // namespace canvas_call

using CanvasCall =
    std::variant<canvas_call::PenColor, canvas_call::BrushColor, canvas_call::MoveTo, canvas_call::LineTo,
                 canvas_call::Polygon, canvas_call::Ellipse, canvas_call::FillRect, canvas_call::TextOut>;

/// Replays recorded calls, in order, on a canvas.
void ReplayCanvasCalls(std::span<const CanvasCall> calls, Canvas& canvas);

/// A canvas that draws nothing: it keeps the pen, the brush and the current position, and records
/// its calls while some reader wants them. A reader that starts late finds the record begun with
/// the pen, brush and position of that moment, and not Complete.
class CanvasRecord : public Canvas {
public:
    /// Who reads the record; it keeps calls while at least one of them is switched on.
    enum class Reader : std::uint8_t {
        JobLink,        ///< the plot job's hand-over to the window
        Screen,         ///< the picture drawn again at a screen's resolution above 1×
        KeyboardTrace,  ///< the curves followed from the keyboard
        Check,          ///< a test or a tool that inspects the calls
    };

    /// Pen and brush start black and white, as on a fresh picture; nothing is recorded yet.
    CanvasRecord(int width, int height);

    /// Switches one reader on or off. Switched on while nobody was reading, the record starts
    /// afresh from the current pen, brush and position and is not Complete (unless nothing was
    /// drawn yet); the last reader switched off lets the calls go.
    void SetWanted(Reader reader, bool wanted);
    /// Whether any reader is on, i.e. whether calls are kept.
    bool Wanted() const { return m_readers != 0; }
    bool Wanted(Reader reader) const { return (m_readers & Bit(reader)) != 0; }

    /// The calls kept so far, in order.
    const std::vector<CanvasCall>& Calls() const { return m_calls; }
    /// Hands the kept calls over and keeps recording from an empty list (the state is not repeated:
    /// the taker has seen the calls that set it).
    std::vector<CanvasCall> TakeCalls();
    /// Forgets the calls (the picture was filled whole, say) and starts afresh from the current pen,
    /// brush and position; the record is then Complete.
    void Restart();
    /// True when the calls hold every drawing since the picture was blank (at creation or at
    /// the last Restart); false when a reader started late on a picture drawn on before.
    bool Complete() const { return m_complete; }
    /// How many times the record started afresh: a reader that replays it sees when to start over.
    std::uint64_t Restarts() const { return m_restarts; }

    TPoint Position() const { return m_position; }

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void SetPenColor(TColor color) override;
    TColor PenColor() const override { return m_penColor; }
    void SetBrushColor(TColor color) override;
    TColor BrushColor() const override { return m_brushColor; }
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polygon(std::span<const TPoint> points) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, std::string_view text) override;

protected:
    /// Called after each kept call, e.g. to hand the calls over when enough have gathered.
    virtual void Added() {}

private:
    static std::uint8_t Bit(Reader reader) { return std::uint8_t(1u << unsigned(reader)); }
    void Add(CanvasCall call);

    int m_width;
    int m_height;
    TColor m_penColor = kBlack;
    TColor m_brushColor = kWhite;
    TPoint m_position;
    std::uint8_t m_readers = 0;
    bool m_complete = true;
    bool m_missed = false;  // a call was made while nobody read
    std::uint64_t m_restarts = 0;
    std::vector<CanvasCall> m_calls;
};
