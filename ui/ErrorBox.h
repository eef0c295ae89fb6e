// The application's error box, the maths library's range-error box, the scan's question box and
// the export's save dialog, with replaceable presenters so that tests can answer them.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <string_view>

class QFileDialog;

/// Shows a box: parent window, caption and text. The default shows a modal QMessageBox.
using BoxPresenter = std::function<void(QWidget* parent, const QString& caption, const QString& text)>;

/// The error box's text: the message, with "." appended when it is not empty and its last
/// character's code is greater than that of ".".
QString ErrorBoxText(const QString& message);

/// The window every box is parented to, so that it shows above an always-on-top main window.
void SetDialogOwner(QWidget* owner);
QWidget* DialogOwner();

/// Replaces the error box's presenter; an empty function restores the critical message box.
void SetErrorPresenter(BoxPresenter presenter);
/// Shows the error box: caption the application's title, text ErrorBoxText(message).
void ShowErrorBox(const QString& message);

/// Runs the body of an event handler and shows what it raises in the error box, so that no
/// exception leaves the handler into Qt's code (which is not built to unwind). Returns false when
/// the body raised.
template <typename Body>
bool ReportErrors(Body&& body) {
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(QString());
    }
    return false;
}

/// Replaces the range-error box's presenter; an empty function restores the stop message box.
void SetRangeErrorPresenter(BoxPresenter presenter);
/// Shows "<function>: OVERFLOW error" captioned with the program's file name and returns when
/// the box is closed; from another thread it waits while the user-interface thread shows it.
void ShowRangeErrorBox(std::string_view function);
/// Makes the engine report its range errors through ShowRangeErrorBox.
void InstallRangeErrorBox();

/// While it lives, the range errors reported on the thread that created it go to its handler
/// instead of the box (a plot job shows the box through its own, stoppable, wait).
class ThreadRangeErrorRoute {
public:
    explicit ThreadRangeErrorRoute(std::function<void(std::string_view function)> handler);
    ~ThreadRangeErrorRoute();
    ThreadRangeErrorRoute(const ThreadRangeErrorRoute&) = delete;
    ThreadRangeErrorRoute& operator=(const ThreadRangeErrorRoute&) = delete;

private:
    std::function<void(std::string_view)> m_handler;
    const std::function<void(std::string_view)>* m_previous;
};

/// Shows a question with Yes and No: parent, caption, text; false only when the answer is No.
using QuestionPresenter = std::function<bool(QWidget* parent, const QString& caption, const QString& text)>;
/// Replaces the question box's presenter; an empty function restores the question message box.
void SetQuestionPresenter(QuestionPresenter presenter);
/// Asks text in a box with a question icon, Yes and No, captioned with the application's title;
/// false only when the answer is No.
bool AskYesNo(const QString& text);

/// Shows a prepared save dialog and returns the chosen file's path, or an empty string on cancel.
using SaveDialogPresenter = std::function<QString(QFileDialog& dialog)>;
/// Replaces the save dialog's presenter; an empty function restores the modal dialog.
void SetSaveDialogPresenter(SaveDialogPresenter presenter);
/// Runs the dialog through the presenter: the chosen path, or an empty string on cancel.
QString RunSaveDialog(QFileDialog& dialog);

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
