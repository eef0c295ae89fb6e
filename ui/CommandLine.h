// The command line: what it asks of the program before any window opens.
#pragma once

#include <optional>
#include <string>

/// What the program does with its command line and environment.
enum class Launch {
    Window,     ///< opens the calculator
    Version,    ///< --version: prints VersionLine() and exits 0
    Help,       ///< --help: prints the options, Qt's standard ones included, and exits 0
    NoDisplay,  ///< the window would need a display and none is set: NoDisplayLine(), exit 1
};

/// The environment variables that decide whether there is a display; an unset one is empty.
struct DisplayEnvironment {
    std::string display;         ///< DISPLAY
    std::string waylandDisplay;  ///< WAYLAND_DISPLAY
    std::string platform;        ///< QT_QPA_PLATFORM
    static DisplayEnvironment FromProcess();
};

/// Reads the arguments (argv[1] on) and the environment. --help and --version work anywhere;
/// without them, a window on X11 or Wayland (Qt's platform from -platform, else QT_QPA_PLATFORM,
/// else the default) with neither DISPLAY nor WAYLAND_DISPLAY set is NoDisplay.
Launch ReadCommandLine(int argc, const char* const* argv, const DisplayEnvironment& environment);

/// "Vextorin 1.21".
std::string VersionLine();
/// The line the program prints when it has no display to open its window on.
std::string NoDisplayLine();

/// Carries out what ReadCommandLine decides, before the application object exists: prints the
/// version, the help (through an application on the display-less offscreen platform) or the
/// missing display. Returns the exit status when the program stops there, nothing when the window
/// is to open. From then until the application is built, a display Qt cannot connect to ends the
/// program with NoDisplayLine() and status 1 instead of Qt's abort.
std::optional<int> HandleCommandLine(int argc, char** argv);

/// Ends the watch for a display that cannot be opened (once the application is built).
void DisplayOpened();
