// The program's QApplication: its title, and the last resort for errors that escape a handler.
#pragma once

#include <QApplication>

/// The application. Handlers report their own errors (ReportErrors); an exception that still
/// escapes one is caught here as a last resort, shown in the error box, and counted, and the
/// event loop goes on.
class VextorinApplication : public QApplication {
    Q_OBJECT
public:
    VextorinApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    /// How many exceptions have reached notify since the program started.
    static int EscapedErrors();
};
