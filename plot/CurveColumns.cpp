// The curves of a picture per column, from its drawing calls.
#include "plot/CurveColumns.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <variant>

#include "plot/LinePixels.h"

CurveColumns::CurveColumns(std::span<const CanvasCall> calls, int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_rows(std::size_t(m_width)) {
    TPoint position;
    for (const CanvasCall& call : calls) {
        std::visit(
            [&](const auto& c) {
                using Call = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<Call, canvas_call::MoveTo>) {
                    position = TPoint{c.x, c.y};
                } else if constexpr (std::is_same_v<Call, canvas_call::LineTo>) {
                    const TPoint to{c.x, c.y};
                    ForEachLinePixel(position, to, m_width, m_height, [&](int column, int row) {
                        m_rows[std::size_t(column)].push_back(row);
                    });
                    position = to;
                } else if constexpr (std::is_same_v<Call, canvas_call::FillRect>) {
                    if (c.left <= 0 && c.top <= 0 && c.right >= m_width && c.bottom >= m_height) {
                        for (std::vector<int>& rows : m_rows) rows.clear();
                    }
                }
            },
            call);
    }
    for (std::vector<int>& rows : m_rows) {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    }
}

std::vector<int> CurveColumns::CurveRows(int column) const {
    std::vector<int> curves;
    if (column < 0 || column >= m_width) return curves;
    const std::vector<int>& rows = m_rows[std::size_t(column)];
    for (std::size_t start = 0; start < rows.size();) {
        std::size_t end = start + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1) ++end;
        curves.push_back((rows[start] + rows[end - 1]) / 2);
        start = end;
    }
    return curves;
}

namespace {

// Two decimals, as the coordinate bar shows them; a value that rounds to zero has no sign.
std::string TwoDecimals(long double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    std::string shown = text;
    if (shown == "-0.00") shown = "0.00";
    return shown;
}

}  // namespace

std::string TraceText(const JCoordinate& frame, int column, std::span<const int> rows) {
    std::string text = "x = " + TwoDecimals(frame.PixelToX(column)) + ":";
    if (rows.empty()) return text + " 没有曲线";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        text += (i == 0 ? " y = " : ", y = ") + TwoDecimals(frame.PixelToY(rows[i]));
    }
    return text;
}
