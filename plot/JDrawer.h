// One curve of the plot: explicit equations sampled per pixel column or row, others scanned pixel by pixel.
#pragma once

#include <string>

#include "engine/engine.h"
#include "plot/Canvas.h"
#include "plot/JCoordinate.h"
#include "plot/PlotHost.h"

/// Draws one curve through the shared frame onto a canvas; one drawer per plot job. Compilation
/// and floating-point errors of the engine leave both operations as exceptions, what was drawn
/// staying. Both return promptly, leaving the picture as drawn so far, once the host asks to stop.
class JDrawer {
public:
    /// A drawer with both sides empty, on the frame of JCoordinate::Instance(); the frame's picture
    /// gives the width and height, canvas receives the drawing, host the progress and questions.
    JDrawer(Canvas& canvas, PlotHost& host);
    JDrawer(const JDrawer&) = delete;
    JDrawer& operator=(const JDrawer&) = delete;

    /// Classifies the equation (ClassifyEquation) and draws it with DrawExplicit (Explicit and
    /// Inverse) or DrawImplicit: the one way a plot is drawn.
    void Draw(std::string left, std::string right, TColor color);

    /// Draws y = f(x) column by column or x = g(y) row by row, whichever side is the lone letter
    /// "y" or "x" (left tested first); draws nothing when neither side is.
    virtual void DrawExplicit(std::string left, std::string right, TColor color);

    /// Scans the picture in passes for pixels where both sides agree within 0.009, joining the
    /// points of each pass; asks the host after every tenth pass whether to go on.
    void DrawImplicit(std::string left, std::string right, TColor color);

    const JExpress& LeftExpress() const { return m_leftExpress; }
    const JExpress& RightExpress() const { return m_rightExpress; }

private:
    enum class Sampling { ByColumn, ByRow };

    void DrawSamples(const JExpress& express, Sampling sampling);

    JCoordinate& m_coordinate;
    JExpress m_leftExpress;
    JExpress m_rightExpress;
    Canvas& m_canvas;
    PlotHost& m_host;
};
