// The program's start-up: the application's windows, created in order.
#include "ui/StartUp.h"

#include "ui/Boxes.h"
#include "ui/RangeErrorBox.h"

ApplicationWindows CreateApplicationWindows() {
    ApplicationWindows windows;
    windows.Form1 = std::make_unique<TForm1>();
    SetDialogOwner(windows.Form1.get());
    windows.Form2 = new TForm2(windows.Form1.get());
    windows.FormVersionInfo = new TFormVersionInfo(windows.Form1.get());
    windows.Form1->SetHelpWindows(windows.Form2, windows.FormVersionInfo);
    InstallRangeErrorBox();
    return windows;
}
