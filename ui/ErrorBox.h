// The application's error box and the maths library's range-error box, with replaceable
// presenters so that tests can observe them without a blocking dialog.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <functional>
#include <string_view>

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

/// Replaces the range-error box's presenter; an empty function restores the stop message box.
void SetRangeErrorPresenter(BoxPresenter presenter);
/// Shows "<function>: OVERFLOW error" captioned with the program's file name and returns when
/// the box is closed; from another thread it waits while the user-interface thread shows it.
void ShowRangeErrorBox(std::string_view function);
/// Makes the engine report its range errors through ShowRangeErrorBox.
void InstallRangeErrorBox();

/// The application: every exception that escapes an event handler is shown in the error box
/// and the event loop goes on.
class VextorinApplication : public QApplication {
    Q_OBJECT
public:
    VextorinApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
