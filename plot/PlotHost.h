// What the implicit scan asks of the window that shows it: progress, repaint, the question, stop.
#pragma once

#include <string>

/// The window side of a plot: the progress bar, repainting the picture, the yes/no question and
/// the stop request. Implementations forward to the user-interface thread.
class PlotHost {
public:
    virtual ~PlotHost() = default;

    virtual void SetProgressMax(int max) = 0;
    virtual void SetProgressPosition(int position) = 0;
    /// Shows the picture as drawn so far.
    virtual void RepaintPicture() = 0;
    /// Asks the user a yes/no question; true unless the answer is No.
    virtual bool AskContinue(const std::string& question) = 0;
    /// True once the job has been asked to stop (the window is closing).
    virtual bool StopRequested() const = 0;
};
