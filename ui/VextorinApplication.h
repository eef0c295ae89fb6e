// The program's QApplication: its title, and the last resort for errors that escape a handler.
#pragma once

#include <QApplication>

class FontConfigurationLoader;

/// The application. Handlers report their own errors (ReportErrors); an exception that still
/// escapes one is caught here as a last resort, shown in the error box, and counted, and the
/// event loop goes on.
class VextorinApplication : public QApplication {
    Q_OBJECT
public:
    /// `fonts`, when given, is waited for before the program's CJK face is registered.
    VextorinApplication(int& argc, char** argv, FontConfigurationLoader* fonts = nullptr);

    bool notify(QObject* receiver, QEvent* event) override;

    /// How many exceptions have reached notify since the program started.
    static int EscapedErrors();
};
