// A plot in the real window, from the draw click to the end of the job, beside the plot core alone
// on a canvas that draws nothing; prints the window's overhead (thread, hand-over, drawing, repaint).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "plot/JCoordinate.h"
#include "plot/JDrawer.h"
#include "support/NullCanvas.h"
#include "ui/Boxes.h"
#include "ui/DrawThread.h"
#include "ui/StartUp.h"
#include "ui/VextorinApplication.h"

namespace {

struct Plot {
    const char* name;
    std::string left;
    std::string right;
};

struct Figures {
    double windowMicroseconds = 0.0;
    double coreMicroseconds = 0.0;
    double overheadPercent = 0.0;
};
std::map<std::string, Figures> figuresByPlot;

TForm1* g_form = nullptr;

// The plot core alone, on the frame the window has bound, drawing nothing.
void CoreOnce(const Plot& plot) {
    NullCanvas canvas;
    NullHost host;
    JDrawer drawer(canvas, host);
    drawer.Draw(plot.left, plot.right, kBlue);
}

// The core's time on a thread of its own, started like the job's, so that both run wherever the
// system places a new thread (the processors of a shared machine may differ much in speed); the
// thread's start is not counted.
double CoreMicroseconds(const Plot& plot) {
    double microseconds = 0.0;
    std::thread worker([&] {
        const auto start = std::chrono::steady_clock::now();
        CoreOnce(plot);
        microseconds =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    });
    worker.join();
    return microseconds;
}

// Quits an event loop when the draw button is enabled again: the job's last task in the window,
// after every other task it handed over has run.
class EnabledAgain : public QObject {
public:
    EnabledAgain(QWidget* button, QEventLoop& loop) : m_button(button), m_loop(loop) {
        button->installEventFilter(this);
    }
    ~EnabledAgain() override { m_button->removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && m_button->isEnabled()) m_loop.quit();
        return false;
    }

private:
    QWidget* m_button;
    QEventLoop& m_loop;
};

// Clicks the draw button and runs the event loop until the job has enabled the commands again.
double WindowMicroseconds() {
    auto* draw = g_form->findChild<QPushButton*>(QStringLiteral("Button1"));
    QEventLoop loop;
    EnabledAgain enabled(draw, loop);
    const auto start = std::chrono::steady_clock::now();
    draw->click();
    // The job cannot have ended yet: it waits for this event loop to hand it the equation.
    loop.exec();
    const double microseconds =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    // Not timed: the job's thread ends and the job deletes itself.
    auto* job = g_form->findChild<DrawThread*>();
    if (job != nullptr) {
        job->wait();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return microseconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Measure(benchmark::State& state, const Plot* plot) {
    g_form->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QString::fromStdString(plot->left));
    g_form->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QString::fromStdString(plot->right));
    auto* clear = g_form->findChild<QPushButton*>(QStringLiteral("Button2"));

    std::vector<double> windowTimes;
    std::vector<double> coreTimes;
    std::vector<double> ratios;
    for (auto _ : state) {
        clear->click();
        QCoreApplication::processEvents();
        const bool windowFirst = windowTimes.size() % 2 == 0;
        double core = 0.0;
        if (!windowFirst) core = CoreMicroseconds(*plot);
        const double window = WindowMicroseconds();
        if (windowFirst) core = CoreMicroseconds(*plot);
        windowTimes.push_back(window);
        coreTimes.push_back(core);
        ratios.push_back(window / core);
    }
    Figures figures{Median(windowTimes), Median(coreTimes), 100.0 * (Median(ratios) - 1.0)};
    figuresByPlot[plot->name] = figures;
    state.counters["window_us"] = figures.windowMicroseconds;
    state.counters["core_us"] = figures.coreMicroseconds;
    state.counters["overhead_pct"] = figures.overheadPercent;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    VextorinApplication app(argc, argv);
    ApplicationWindows windows = CreateApplicationWindows();
    g_form = windows.Form1.get();
    g_form->findChild<QPushButton*>(QStringLiteral("BitBtn6"))->click();
    g_form->show();
    QCoreApplication::processEvents();

    // clang-format off
    const std::vector<Plot> plots{
        {"implicit_nothing_found", "x*x+y*y", "100"},
        {"explicit_sine", "y", "sin(x)"},
        {"implicit_circle", "x*x+y*y", "9"},
    };
    // clang-format on
    for (const Plot& plot : plots) {
        benchmark::RegisterBenchmark(plot.name, Measure, &plot)
            ->Iterations(101)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nMedians of 101 adjacent pairs; overhead = window time / plot core time - 1.\n");
    std::printf("%-24s %12s %12s %10s\n", "plot", "window us", "core us", "overhead");
    for (const Plot& plot : plots) {
        const auto found = figuresByPlot.find(plot.name);
        if (found == figuresByPlot.end()) continue;
        const Figures& f = found->second;
        std::printf("%-24s %12.1f %12.1f %9.1f%%\n", plot.name, f.windowMicroseconds, f.coreMicroseconds,
                    f.overheadPercent);
    }
    return 0;
}
