// The plot job's link to the user-interface thread: posted and waited-for tasks with a stop request,
// a canvas that hands its calls over in batches, and a host that forwards to the window in order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "plot/Canvas.h"
#include "plot/CanvasRecord.h"
#include "plot/PlotHost.h"

/// Hands a task to the user-interface thread, which runs it later, in the order posted; a task
/// may also be dropped (the window is gone), which only a stop request may follow.
using UiPoster = std::function<void(std::function<void()> task)>;

/// The job thread's side of the link to the user-interface thread. Post, Call and the canvas and
/// host below are used from the job thread; RequestStop from any thread.
class JobLink {
public:
    explicit JobLink(UiPoster poster);
    JobLink(const JobLink&) = delete;
    JobLink& operator=(const JobLink&) = delete;

    /// Runs task on the user-interface thread without waiting; skipped there once stop was requested.
    void Post(std::function<void()> task);

    /// Runs task on the user-interface thread and returns its result; returns whenStopped as soon
    /// as stop is requested (also when the task never runs).
    template <typename Result>
    Result Call(std::function<Result()> task, Result whenStopped);

    /// Asks the job to stop: every waiting Call returns at once, and tasks not yet run are skipped.
    void RequestStop();
    bool StopRequested() const { return m_state->stop.load(std::memory_order_acquire); }

    /// The number of the Call (counting from 1 in the order made) waiting for its answer now, or
    /// 0 while none waits. From any thread.
    int WaitingCall() const { return m_waitingCall.load(std::memory_order_acquire); }

private:
    // Shared with the posted tasks, which may run after the job has ended.
    struct State {
        std::atomic<bool> stop = false;
        std::mutex mutex;
        std::condition_variable woken;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
    UiPoster m_poster;
    int m_calls = 0;  // on the job thread only
    std::atomic<int> m_waitingCall = 0;
};

template <typename Result>
Result JobLink::Call(std::function<Result()> task, Result whenStopped) {
    auto reply = std::make_shared<std::optional<Result>>();  // guarded by the state's mutex
    Post([state = m_state, reply, task = std::move(task)] {
        Result result = task();
        {
            std::lock_guard lock(state->mutex);
            *reply = std::move(result);
        }
        state->woken.notify_all();
    });
    std::unique_lock lock(m_state->mutex);
    m_waitingCall.store(++m_calls, std::memory_order_release);
    m_state->woken.wait(lock, [&] { return reply->has_value() || StopRequested(); });
    m_waitingCall.store(0, std::memory_order_release);
    return reply->has_value() ? std::move(**reply) : whenStopped;
}

/// A canvas for the job thread: records its calls and hands them, in order, to the window's
/// canvas on the user-interface thread, a batch at a time (when the batch is full, and on Flush).
class BatchingCanvas : public CanvasRecord {
public:
    static constexpr std::size_t kBatchSize = 256;

    /// target is used on the user-interface thread only, apart from its Width and Height, which
    /// the constructor reads once. Pen and brush start black and white, as on a fresh canvas.
    BatchingCanvas(JobLink& link, Canvas& target, std::size_t batchSize = kBatchSize);

    /// Hands the calls recorded so far to the user-interface thread.
    void Flush();

private:
    void Added() override;

    JobLink& m_link;
    Canvas& m_target;
    std::size_t m_batchSize;
};

/// A host for the job thread: progress and repaint are posted to the window's host, the question
/// waits for its answer (No once stop is requested); the canvas is flushed before each, so the
/// window sees drawing and host calls in the order the drawer made them.
class ForwardingHost : public PlotHost {
public:
    /// window is used on the user-interface thread only.
    ForwardingHost(JobLink& link, BatchingCanvas& canvas, PlotHost& window);

    void SetProgressMax(int max) override;
    void SetProgressPosition(int position) override;
    void RepaintPicture() override;
    bool AskContinue(const std::string& question) override;
    bool StopRequested() const override { return m_link.StopRequested(); }

private:
    JobLink& m_link;
    BatchingCanvas& m_canvas;
    PlotHost& m_window;
};
