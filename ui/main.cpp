// The program entry: the application, its windows and the event loop.
#include <exception>

#include "ui/Boxes.h"
#include "ui/Fonts.h"
#include "ui/StartUp.h"
#include "ui/VextorinApplication.h"

int main(int argc, char** argv) {
    FontConfigurationLoader fonts;  // meanwhile the application connects to the display
    VextorinApplication app(argc, argv, &fonts);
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
