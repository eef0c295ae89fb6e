// The curves of a picture, column by column, read from the drawing calls that made them: what a
// keyboard trace speaks and what the picture's tone plays.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "plot/Canvas.h"
#include "plot/CanvasRecord.h"
#include "plot/JCoordinate.h"

/// Which rows of each column of a width × height picture the curves cover. Built from the drawing
/// calls made on the picture after its axes: every line (a step of a plotted curve, a freehand
/// line, a single pixel) counts, in any colour; shapes, fills and texts are no curves. A fill of the
/// whole picture wipes what came before it.
class CurveColumns {
public:
    CurveColumns(std::span<const CanvasCall> calls, int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    /// The curves crossing the column, top to bottom: one row for each run of adjacent covered
    /// pixels, its middle (a steep step covers several). Empty outside the picture or where no
    /// curve passes.
    std::vector<int> CurveRows(int column) const;

private:
    int m_width;
    int m_height;
    std::vector<std::vector<int>> m_rows;  // per column, the covered rows, sorted and unique
};

/// What a trace of the column says, in the coordinate bar's format of two decimals: "x = 1.57: y =
/// 1.00" with the y of every row given, top to bottom ("x = 0.00: y = 1.00, y = -1.00"), or
/// "x = 1.57: 没有曲线" for none. UTF-8.
std::string TraceText(const JCoordinate& frame, int column, std::span<const int> rows);
