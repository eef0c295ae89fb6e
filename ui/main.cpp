// The program entry: the application, its windows and the event loop.
#include <exception>
#include <optional>

#include "ui/Boxes.h"
#include "ui/CommandLine.h"
#include "ui/Fonts.h"
#include "ui/StartUp.h"
#include "ui/VextorinApplication.h"

int main(int argc, char** argv) {
    if (const std::optional<int> status = HandleCommandLine(argc, argv)) return *status;
    FontConfigurationLoader fonts;  // meanwhile the application connects to the display
    VextorinApplication app(argc, argv, &fonts);
    DisplayOpened();
    try {
        ApplicationWindows windows = CreateApplicationWindows();
        windows.Form1->show();
        app.exec();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(QString());
    }
    return 0;
}
