// The command line: --help, --version, and a clear exit when there is no display.
#include "ui/CommandLine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Whether every platform in Qt's list ("wayland;xcb", a name may carry ":options") needs a display
// server; an empty list is Qt's default, which is xcb or wayland.
bool NeedsDisplayServer(std::string_view platforms) {
    while (true) {
        const std::size_t end = platforms.find(';');
        const std::string_view entry = platforms.substr(0, end);
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (!name.empty() && !name.starts_with("xcb") && !name.starts_with("wayland")) return false;
        if (end == std::string_view::npos) return true;
        platforms.remove_prefix(end + 1);
    }
}

QtMessageHandler g_previousHandler = nullptr;
std::atomic<bool> g_watchingDisplay = false;

// Qt ends the program with a fatal message (and an abort) when no platform plugin could connect to
// its display; while the application is being built, that becomes the program's own line and exit.
void WatchDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && g_watchingDisplay.load()) {
        std::fprintf(stderr, "%s\n", NoDisplayLine().c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
    }
}

[[noreturn]] void PrintHelp(int argc, char** argv) {
    // Qt lists its standard options only with an application object; the offscreen platform
    // needs no display. What Qt would say while it starts (about a missing runtime folder, say)
    // does not belong in the help.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    std::vector<char*> arguments(argv, argv + argc);
    char platformOption[] = "-platform";
    char offscreen[] = "offscreen";
    arguments.push_back(platformOption);
    arguments.push_back(offscreen);
    arguments.push_back(nullptr);
    int count = static_cast<int>(arguments.size()) - 1;
    QApplication application(count, arguments.data());
    QApplication::setApplicationName(QStringLiteral("Vextorin"));
    QApplication::setApplicationVersion(QStringLiteral(VEXTORIN_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Scientific calculator with a function plotter."));
    parser.addHelpOption();
    parser.addVersionOption();
    // --help-all prints the options with Qt's own and ends the program with status 0.
    parser.process(QStringList{QApplication::arguments().value(0), QStringLiteral("--help-all")});
    std::exit(0);
}

}  // namespace

DisplayEnvironment DisplayEnvironment::FromProcess() {
    return {Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"), Variable("QT_QPA_PLATFORM")};
}

Launch ReadCommandLine(int argc, const char* const* argv, const DisplayEnvironment& environment) {
    std::string platform = environment.platform;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version" || argument == "-v") return Launch::Version;
        if (argument == "--help" || argument == "-h" || argument == "-help" || argument == "--help-all" ||
            argument == "-?") {
            return Launch::Help;
        }
        if ((argument == "-platform" || argument == "--platform") && i + 1 < argc) platform = argv[++i];
    }
    if (environment.display.empty() && environment.waylandDisplay.empty() && NeedsDisplayServer(platform)) {
        return Launch::NoDisplay;
    }
    return Launch::Window;
}

std::string VersionLine() { return std::string("Vextorin ") + VEXTORIN_VERSION; }

std::string NoDisplayLine() { return "vextorin: no X11 or Wayland display: set DISPLAY or WAYLAND_DISPLAY"; }

std::optional<int> HandleCommandLine(int argc, char** argv) {
    switch (ReadCommandLine(argc, argv, DisplayEnvironment::FromProcess())) {
        case Launch::Version: std::printf("%s\n", VersionLine().c_str()); return 0;
        case Launch::Help: PrintHelp(argc, argv);
        case Launch::NoDisplay: std::fprintf(stderr, "%s\n", NoDisplayLine().c_str()); return 1;
        case Launch::Window: break;
    }
    g_watchingDisplay.store(true);
    g_previousHandler = qInstallMessageHandler(WatchDisplay);
    return std::nullopt;
}

void DisplayOpened() {
    if (!g_watchingDisplay.exchange(false)) return;
    qInstallMessageHandler(g_previousHandler);
}
