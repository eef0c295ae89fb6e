// The message boxes and dialogs the window opens: the error box, the scan's question box and the
// export's save dialog, each through a replaceable presenter so that tests can answer them, and
// the window they are all parented to.
#pragma once

#include <QString>

#include <exception>
#include <functional>

class QFileDialog;
class QWidget;

/// Shows a box: parent window, caption and text. The default shows a modal QMessageBox.
using BoxPresenter = std::function<void(QWidget* parent, const QString& caption, const QString& text)>;

/// The window every box is parented to, so that it shows above an always-on-top main window.
void SetDialogOwner(QWidget* owner);
QWidget* DialogOwner();

/// The error box's text: the message, with "." appended when it is not empty and its last
/// character's code is greater than that of ".".
QString ErrorBoxText(const QString& message);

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
