// The program's QApplication.
#include "ui/VextorinApplication.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <atomic>

#include "ui/Accessibility.h"
#include "ui/Boxes.h"
#include "ui/Fonts.h"
#include "ui/WindowSystem.h"

namespace {

std::atomic<int> g_escapedErrors = 0;

}  // namespace

VextorinApplication::VextorinApplication(int& argc, char** argv, FontConfigurationLoader* fonts)
    : QApplication(argc, argv) {
    // The title shows in box captions through applicationDisplayName(); a display name of its
    // own would also be appended to the other windows' captions on X11.
    setApplicationName(QStringLiteral("Vextorin"));
    // The desktop entry's name: a Wayland compositor finds the program's name and icon by it
    // (on X11 the entry's StartupWMClass names the windows' class instead).
    setDesktopFileName(QStringLiteral("org.vextorin.Vextorin"));
    // Qt's own texts (the file dialog, the boxes' buttons) in the window's language, Chinese,
    // whatever the desktop's locale.
    auto* qtTexts = new QTranslator(this);
    if (qtTexts->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
    InstallAccessibility();
    InstallFixedSizeWindowGuard(this);
    StopActivationRequestsOnFocusChanges(this);
    if (fonts != nullptr) fonts->Wait();
    InstallCjkFace();
    // The window's font for every window, boxes and menus included: they show Chinese text, and
    // one family fewer to match and to load glyphs for at start-up.
    setFont(DesignFont(QString::fromUtf8("宋体"), 12));
}

bool VextorinApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    const bool reported = ReportErrors([&] { handled = QApplication::notify(receiver, event); });
    if (!reported) g_escapedErrors.fetch_add(1);
    return handled;
}

int VextorinApplication::EscapedErrors() { return g_escapedErrors.load(); }
