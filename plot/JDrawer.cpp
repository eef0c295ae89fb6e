// The explicit drawing with its pen rule, and the implicit scan with its passes and stop rows.
#include "plot/JDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "plot/Classify.h"

namespace {

// A pixel is on the curve when the two sides differ by less than this.
constexpr double kTolerance = 0.009;
// Each column's scan starts this many rows below where the previous pass stopped in it.
constexpr int kRowsSkipped = 12;
// Consecutive points of a pass further apart than this, in rows or columns, are not joined.
constexpr int kJoinLimit = 100;
// A column is exhausted when at most this many rows remain below its stop row.
constexpr int kExhaustedRows = 9;
constexpr int kProgressStep = 50;
constexpr int kPassesPerQuestion = 10;

std::string ContinueQuestion(int passCount) {
    return "已经扫描了" + std::to_string(passCount) + "次，是否还要继续扫描？";
}

}  // namespace

JDrawer::JDrawer(Canvas& canvas, PlotHost& host)
    : m_coordinate(JCoordinate::Instance()), m_canvas(canvas), m_host(host) {}

void JDrawer::Draw(std::string left, std::string right, TColor color) {
    switch (ClassifyEquation(left, right)) {
        case EquationKind::Explicit:
        case EquationKind::Inverse:
            // DrawExplicit tries the sides in the classification's order, so it takes the same form.
            DrawExplicit(std::move(left), std::move(right), color);
            return;
        case EquationKind::Implicit: DrawImplicit(std::move(left), std::move(right), color); return;
    }
}

void JDrawer::DrawExplicit(std::string left, std::string right, TColor color) {
    m_canvas.SetPenColor(color);
    if (left == "y" || left == "x") {
        CompileExpression(m_rightExpress, std::move(right));
        DrawSamples(m_rightExpress, left == "y" ? Sampling::ByColumn : Sampling::ByRow);
    } else if (right == "y" || right == "x") {
        CompileExpression(m_leftExpress, std::move(left));
        DrawSamples(m_leftExpress, right == "y" ? Sampling::ByColumn : Sampling::ByRow);
    }
}

void JDrawer::DrawSamples(const JExpress& express, Sampling sampling) {
    const int width = m_coordinate.Image().Width();
    const int height = m_coordinate.Image().Height();
    const bool byColumn = sampling == Sampling::ByColumn;
    const int count = byColumn ? width : height;

    bool penDown = false;
    for (int i = 0; i < count; ++i) {
        if (m_host.StopRequested()) {
            return;
        }
        double value = 0.0;
        TPoint point;
        bool inside = false;
        if (byColumn) {
            if (!EvaluateExpression(express, value, m_coordinate.ColumnToX(i), 1.0)) {
                penDown = false;
                continue;
            }
            point = TPoint{i, m_coordinate.YToPixel(value)};
            inside = point.Y >= 0 && point.Y <= height;
        } else {
            if (!EvaluateExpression(express, value, 1.0, m_coordinate.RowToY(i))) {
                penDown = false;
                continue;
            }
            point = TPoint{m_coordinate.XToPixel(value), i};
            inside = point.X >= 0 && point.X <= width;
        }
        // A point outside is only moved to, yet leaves the pen down: the next inside point is
        // joined to it, so a curve entering the picture starts at the edge.
        if (inside && penDown) {
            m_canvas.LineTo(point.X, point.Y);
        } else {
            m_canvas.MoveTo(point.X, point.Y);
        }
        penDown = true;
    }
}

void JDrawer::DrawImplicit(std::string left, std::string right, TColor color) {
    CompileExpression(m_leftExpress, std::move(left));
    CompileExpression(m_rightExpress, std::move(right));

    const int width = m_coordinate.Image().Width();
    const int height = m_coordinate.Image().Height();
    std::vector<std::int32_t> stopRows(static_cast<std::size_t>(width), 0);
    // The frame does not change during a plot: each row's y is converted once, not once per pass
    // and column.
    std::vector<double> rowY(static_cast<std::size_t>(std::max(height, 0)));
    for (int r = 0; r < height; ++r) {
        rowY[static_cast<std::size_t>(r)] = m_coordinate.RowToY(r);
    }
    TPoint previous{0, 0};
    int passCount = 0;

    m_host.SetProgressPosition(0);
    m_host.SetProgressMax(width);
    m_canvas.SetPenColor(color);

    for (;;) {
        bool penUp = true;
        for (int c = 0; c < width; ++c) {
            if (m_host.StopRequested()) {
                return;
            }
            const double x = m_coordinate.ColumnToX(c);
            int r = stopRows[c] + kRowsSkipped;
            for (; r < height; ++r) {
                const double y = rowY[static_cast<std::size_t>(r)];
                double leftValue = 0.0;
                double rightValue = 0.0;
                const bool leftOk = EvaluateExpression(m_leftExpress, leftValue, x, y);
                const bool rightOk = EvaluateExpression(m_rightExpress, rightValue, x, y);
                if (!leftOk || !rightOk) {
                    penUp = true;
                    continue;
                }
                // An undefined difference (both sides infinite with the same sign) is an invalid
                // operation, as the same subtraction inside one side would be.
                const double difference = leftValue - rightValue;
                if (std::isnan(difference)) {
                    throw FloatInvalidOperationError();
                }
                if (!(std::fabs(difference) < kTolerance)) {
                    continue;
                }
                if (std::abs(previous.Y - r) > kJoinLimit || std::abs(previous.X - c) > kJoinLimit) {
                    penUp = true;
                }
                if (penUp) {
                    m_canvas.MoveTo(c, r);
                } else {
                    m_canvas.LineTo(c, r);
                }
                previous = TPoint{c, r};
                penUp = false;
                break;
            }
            stopRows[c] = r;
            if (c % kProgressStep == 0) {
                m_host.SetProgressPosition(c);
            }
        }

        const bool exhausted = std::all_of(stopRows.begin(), stopRows.end(), [height](std::int32_t stop) {
            return height - stop <= kExhaustedRows;
        });
        if (m_host.StopRequested()) {
            return;
        }
        m_host.RepaintPicture();
        ++passCount;
        if (passCount % kPassesPerQuestion == 0 && !m_host.AskContinue(ContinueQuestion(passCount))) {
            return;
        }
        if (exhausted) {
            return;
        }
    }
}
