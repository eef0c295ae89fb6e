// The plot scans on a canvas that draws nothing, each beside the same bare EvaluateExpression calls
// at the same points; prints each scan's own overhead (conversions, bookkeeping, canvas calls).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "plot/Classify.h"
#include "plot/JCoordinate.h"
#include "plot/JDrawer.h"
#include "support/NullCanvas.h"

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 358;

// Keeps the points a scan found, pass by pass, so the pixels it tested can be listed afterwards.
class TracingCanvas : public NullCanvas {
public:
    std::vector<std::map<int, int>> passes{{}};  // per pass: column -> row of the point found
    void MoveTo(int x, int y) override { passes.back()[x] = y; }
    void LineTo(int x, int y) override { passes.back()[x] = y; }
};

class TracingHost : public NullHost {
public:
    explicit TracingHost(TracingCanvas& canvas) : m_canvas(canvas) {}
    void RepaintPicture() override { m_canvas.passes.emplace_back(); }

private:
    TracingCanvas& m_canvas;
};

struct Point {
    double x;
    double y;
};

struct Scan {
    const char* name;
    std::string left;
    std::string right;
    bool implicit = false;      // as classified
    std::vector<Point> points;  // where the scan evaluates (both sides, for an implicit scan)
};

// The pixels the implicit scan tests, rebuilt from the points each pass found: every column
// from 12 rows below its stop row down to its point, or to the bottom when it found none.
std::vector<Point> ImplicitPoints(const std::string& left, const std::string& right) {
    TracingCanvas canvas;
    TracingHost host(canvas);
    JDrawer(canvas, host).DrawImplicit(left, right, kBlue);
    canvas.passes.pop_back();  // opened by the last repaint

    const JCoordinate& frame = JCoordinate::Instance();
    std::vector<Point> points;
    std::vector<int> stopRows(kWidth, 0);
    for (const auto& found : canvas.passes) {
        for (int c = 0; c < kWidth; ++c) {
            const auto point = found.find(c);
            const int start = stopRows[c] + 12;
            const int end = point != found.end() ? point->second + 1 : kHeight;
            for (int r = start; r < end; ++r) {
                points.push_back(
                    {static_cast<double>(frame.PixelToX(c)), static_cast<double>(frame.PixelToY(r))});
            }
            stopRows[c] = point != found.end() ? point->second : std::max(start, kHeight);
        }
    }
    return points;
}

std::vector<Point> ColumnPoints() {
    std::vector<Point> points;
    for (int c = 0; c < kWidth; ++c) {
        points.push_back({static_cast<double>(JCoordinate::Instance().PixelToX(c)), 1.0});
    }
    return points;
}

// Times per call of a scan and of its bare evaluations (medians), and the median of their ratios
// over pairs timed back to back, so that the load of a shared machine weighs on both alike.
struct Figures {
    double scanMicroseconds = 0.0;
    double bareMicroseconds = 0.0;
    double overheadPercent = 0.0;
};
std::map<std::string, Figures> figuresByScan;

void DrawOnce(const Scan& scan) {
    NullCanvas canvas;
    NullHost host;
    JDrawer drawer(canvas, host);
    drawer.Draw(scan.left, scan.right, kBlue);
}

// The explicit drawer evaluates only the side that is not the lone letter.
void EvaluateOnce(const Scan& scan, const JExpress& left, const JExpress& right) {
    const JExpress& sampled = scan.left == "y" || scan.left == "x" ? right : left;
    for (const Point& p : scan.points) {
        double value = 0.0;
        if (scan.implicit) {
            benchmark::DoNotOptimize(EvaluateExpression(left, value, p.x, p.y));
            benchmark::DoNotOptimize(value);
            benchmark::DoNotOptimize(EvaluateExpression(right, value, p.x, p.y));
        } else {
            benchmark::DoNotOptimize(EvaluateExpression(sampled, value, p.x, p.y));
        }
        benchmark::DoNotOptimize(value);
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Measure(benchmark::State& state, const Scan* scan) {
    using Clock = std::chrono::steady_clock;
    JExpress left;
    JExpress right;
    CompileExpression(left, scan->left);
    CompileExpression(right, scan->right);
    // Short scans are repeated so each timed stretch lasts long enough for the clock.
    const int repeats = scan->implicit ? 1 : 200;
    auto timeOf = [repeats](auto&& work) {
        const auto start = Clock::now();
        for (int i = 0; i < repeats; ++i) work();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / repeats;
    };

    std::vector<double> scanTimes;
    std::vector<double> bareTimes;
    std::vector<double> ratios;
    for (auto _ : state) {
        const bool scanFirst = scanTimes.size() % 2 == 0;
        double bare = 0.0;
        if (!scanFirst) bare = timeOf([&] { EvaluateOnce(*scan, left, right); });
        const double drawn = timeOf([&] { DrawOnce(*scan); });
        if (scanFirst) bare = timeOf([&] { EvaluateOnce(*scan, left, right); });
        scanTimes.push_back(drawn);
        bareTimes.push_back(bare);
        ratios.push_back(drawn / bare);
    }

    Figures figures{Median(scanTimes), Median(bareTimes), 100.0 * (Median(ratios) - 1.0)};
    figuresByScan[scan->name] = figures;
    state.counters["evaluations"] = static_cast<double>(scan->points.size() * (scan->implicit ? 2 : 1));
    state.counters["scan_us"] = figures.scanMicroseconds;
    state.counters["bare_us"] = figures.bareMicroseconds;
    state.counters["overhead_pct"] = figures.overheadPercent;
}

}  // namespace

int main(int argc, char** argv) {
    NullCanvas picture;
    JCoordinate::Instance().Bind(picture);

    // clang-format off
    std::vector<Scan> scans{
        {"implicit_nothing_found", "x*x+y*y", "100"},
        {"implicit_circle", "x*x+y*y", "1"},
        {"explicit_sine", "y", "sin(x)"},
    };
    // clang-format on
    for (Scan& scan : scans) {
        scan.implicit = ClassifyEquation(scan.left, scan.right) == EquationKind::Implicit;
        scan.points = scan.implicit ? ImplicitPoints(scan.left, scan.right) : ColumnPoints();
        benchmark::RegisterBenchmark(scan.name, Measure, &scan)
            ->Iterations(41)
            ->Unit(benchmark::kMillisecond);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nMedians of 41 adjacent pairs; overhead = scan time / bare evaluation time - 1.\n");
    std::printf("%-24s %12s %12s %12s %10s\n", "scan", "evaluations", "scan us", "bare us", "overhead");
    for (const Scan& scan : scans) {
        const auto found = figuresByScan.find(scan.name);
        if (found == figuresByScan.end()) continue;
        const Figures& f = found->second;
        std::printf("%-24s %12zu %12.1f %12.1f %9.1f%%\n", scan.name,
                    scan.points.size() * (scan.implicit ? 2 : 1), f.scanMicroseconds, f.bareMicroseconds,
                    f.overheadPercent);
    }
    return 0;
}
