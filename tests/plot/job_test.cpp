// The plot job's link across two real threads: order of canvas and host calls, batching, answers,
// and stop requests that end every wait. Run under ThreadSanitizer by script/test.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "PlotFakes.h"
#include "plot/JDrawer.h"
#include "plot/PlotJob.h"

namespace {

using namespace std::chrono_literals;
using DrawFunction = void (JDrawer::*)(std::string, std::string, TColor);

/// A stand-in for the user-interface thread: runs posted tasks in order on a thread of its own;
/// while held, tasks queue up without running.
class UiThread {
public:
    explicit UiThread(bool held = false) : m_held(held), m_thread([this] { Run(); }) {}
    ~UiThread() {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
            m_quit = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    UiPoster Poster() {
        return [this](std::function<void()> task) {
            {
                std::lock_guard lock(m_mutex);
                m_queue.push_back(std::move(task));
                ++m_posted;
            }
            m_changed.notify_all();
        };
    }

    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }

    /// Waits until every task posted so far has run.
    void Drain() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queue.empty() && !m_running; });
    }

    int Posted() {
        std::lock_guard lock(m_mutex);
        return m_posted;
    }

private:
    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_quit || (!m_held && !m_queue.empty()); });
            if (m_queue.empty() || m_held) {
                return;
            }
            std::function<void()> task = std::move(m_queue.front());
            m_queue.pop_front();
            m_running = true;
            lock.unlock();
            task();
            lock.lock();
            m_running = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_queue;
    bool m_held;
    bool m_quit = false;
    bool m_running = false;
    int m_posted = 0;
    std::thread m_thread;
};

/// The job thread's side: a drawer on the batching canvas and the forwarding host, drawing onto
/// the window's canvas and host through the link.
void DrawOnJobThread(JobLink& link, RecordingCanvas& window, PlotHost& windowHost, DrawFunction draw,
                     const std::string& left, const std::string& right) {
    BatchingCanvas canvas(link, window);
    ForwardingHost host(link, canvas, windowHost);
    JDrawer drawer(canvas, host);
    (drawer.*draw)(left, right, kBlue);
    canvas.Flush();
}

class JobTest : public PlotTest {};

TEST_F(JobTest, WindowSeesTheDrawersCallsInOrder) {
    struct Case {
        DrawFunction draw;
        std::string left;
        std::string right;
        int answerNoAtPass;
        int maxTasks;  // canvas batches and host calls together
    };
    // clang-format off
    const Case cases[] = {
        // 513 canvas calls in three batches.
        {&JDrawer::DrawExplicit, "y", "sin(x)", 0, 3},
        {&JDrawer::DrawExplicit, "x", "y*y", 0, 2},
        {&JDrawer::DrawImplicit, "x*x+y*y", "1", 0, 1000},
        // Thirty passes and three questions, answered Yes.
        {&JDrawer::DrawImplicit, "y", "y", 0, 1000},
        {&JDrawer::DrawImplicit, "y", "y", 20, 1000},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left + " = " + c.right + ", No at pass " + std::to_string(c.answerNoAtPass));
        RecordingCanvas direct;
        FakeHost directHost(direct);
        directHost.answerNoAtPass = c.answerNoAtPass;
        {
            JDrawer drawer(direct, directHost);
            (drawer.*c.draw)(c.left, c.right, kBlue);
        }

        RecordingCanvas window;
        FakeHost windowHost(window);
        windowHost.answerNoAtPass = c.answerNoAtPass;
        UiThread ui;
        JobLink link(ui.Poster());
        std::thread job(DrawOnJobThread, std::ref(link), std::ref(window), std::ref(windowHost), c.draw,
                        c.left, c.right);
        job.join();
        ui.Drain();

        EXPECT_EQ(window.Calls(), direct.Calls());
        // The repaint events name how many canvas calls preceded them: the order across both threads.
        EXPECT_EQ(windowHost.events, directHost.events);
        EXPECT_LE(ui.Posted(), c.maxTasks);
    }
}

TEST_F(JobTest, StopEndsEveryWait) {
    // A question the user has not answered yet: the window host blocks until told.
    class SlowHost : public FakeHost {
    public:
        using FakeHost::FakeHost;
        std::atomic<bool> asked = false;
        std::promise<void> answer;
        bool AskContinue(const std::string& question) override {
            asked = true;
            answer.get_future().wait();
            return FakeHost::AskContinue(question);
        }
    };
    {
        RecordingCanvas window;
        SlowHost windowHost(window);
        UiThread ui;
        JobLink link(ui.Poster());
        std::thread job(DrawOnJobThread, std::ref(link), std::ref(window), std::ref(windowHost),
                        &JDrawer::DrawImplicit, "y", "y");
        while (!windowHost.asked) std::this_thread::sleep_for(1ms);
        link.RequestStop();
        job.join();  // the drawer took the stop as No and ended after the tenth pass
        windowHost.answer.set_value();
        ui.Drain();
        EXPECT_EQ(window.Calls().size(), 1u + 10 * 512);
        EXPECT_EQ(windowHost.Repaints(), 10);
    }
    {
        // A task that never runs (the window is gone): the waiting call returns its default.
        JobLink link([](std::function<void()>) {});
        std::future<int> answer =
            std::async(std::launch::async, [&] { return link.Call<int>([] { return 1; }, -1); });
        EXPECT_EQ(answer.wait_for(50ms), std::future_status::timeout);
        link.RequestStop();
        EXPECT_EQ(answer.get(), -1);
        EXPECT_EQ(link.Call<int>([] { return 1; }, -2), -2);  // and later ones do not wait at all
    }
    {
        // Tasks still queued when stop is requested are skipped; nothing reaches the window.
        RecordingCanvas window;
        FakeHost windowHost(window);
        UiThread ui(true);
        JobLink link(ui.Poster());
        std::thread job(DrawOnJobThread, std::ref(link), std::ref(window), std::ref(windowHost),
                        &JDrawer::DrawExplicit, "y", "sin(x)");
        job.join();
        EXPECT_EQ(ui.Posted(), 3);
        link.RequestStop();
        ui.Release();
        ui.Drain();
        EXPECT_TRUE(window.Calls().empty());
    }
}

TEST_F(JobTest, StopDuringAScanLeavesAPrefixOfTheDrawing) {
    RecordingCanvas direct;
    FakeHost directHost(direct);
    {
        JDrawer drawer(direct, directHost);
        drawer.DrawImplicit("y", "y", kBlue);
    }

    // Stopped from a third thread as soon as the window has shown the fifth pass.
    class CountingHost : public FakeHost {
    public:
        using FakeHost::FakeHost;
        std::atomic<int> repaints = 0;
        void RepaintPicture() override {
            FakeHost::RepaintPicture();
            ++repaints;
        }
    };
    RecordingCanvas window;
    CountingHost windowHost(window);
    UiThread ui;
    JobLink link(ui.Poster());
    std::thread job(DrawOnJobThread, std::ref(link), std::ref(window), std::ref(windowHost),
                    &JDrawer::DrawImplicit, "y", "y");
    std::thread stopper([&] {
        while (windowHost.repaints < 5) std::this_thread::yield();
        link.RequestStop();
    });
    stopper.join();
    job.join();
    ui.Drain();

    ASSERT_GE(window.Calls().size(), 1u + 5 * 512);
    ASSERT_LE(window.Calls().size(), direct.Calls().size());
    EXPECT_TRUE(std::equal(window.Calls().begin(), window.Calls().end(), direct.Calls().begin()));
    EXPECT_TRUE(std::equal(windowHost.events.begin(), windowHost.events.end(), directHost.events.begin()));
}

}  // namespace
