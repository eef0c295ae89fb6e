// A canvas that draws nothing and a host that never stops: a plot drawn only for what it computes.
#pragma once

#include <string>

#include "plot/Canvas.h"
#include "plot/PlotHost.h"

/// A canvas of the plot picture's size on which every drawing call does nothing.
class NullCanvas : public Canvas {
public:
    explicit NullCanvas(int width = 512, int height = 358) : m_width(width), m_height(height) {}

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void SetPenColor(TColor) override {}
    TColor PenColor() const override { return kBlack; }
    void SetBrushColor(TColor) override {}
    TColor BrushColor() const override { return kWhite; }
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    void Polygon(std::span<const TPoint>) override {}
    void Ellipse(int, int, int, int) override {}
    void FillRect(int, int, int, int) override {}
    void TextOut(int, int, std::string_view) override {}

private:
    int m_width;
    int m_height;
};

/// A host that shows nothing, answers every question Yes and is never asked to stop.
class NullHost : public PlotHost {
public:
    void SetProgressMax(int) override {}
    void SetProgressPosition(int) override {}
    void RepaintPicture() override {}
    bool AskContinue(const std::string&) override { return true; }
    bool StopRequested() const override { return false; }
};
