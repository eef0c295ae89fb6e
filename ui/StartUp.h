// The program's start-up: the application's windows, created in order.
#pragma once

#include <memory>

#include "ui/FormAbout.h"
#include "ui/FormVerInfo.h"
#include "ui/f1.h"

/// The three windows of the program; the about and version windows are the main window's
/// children, so every box and window the program opens shows above it.
struct ApplicationWindows {
    std::unique_ptr<TForm1> Form1;
    TForm2* Form2 = nullptr;
    TFormVersionInfo* FormVersionInfo = nullptr;
};

/// Creates Form1, then Form2 and FormVersionInfo (hidden), makes Form1 the owner of every box,
/// and routes the engine's range errors to the stop box.
ApplicationWindows CreateApplicationWindows();
