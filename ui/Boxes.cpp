// The message boxes and dialogs the window opens, and the window they are parented to.
#include "ui/Boxes.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

// QPointer turns null when the widget is destroyed, so a box opened after that gets no parent
// instead of a dangling pointer.
QPointer<QWidget> g_dialogOwner;
BoxPresenter g_errorPresenter;
QuestionPresenter g_questionPresenter;
SaveDialogPresenter g_saveDialogPresenter;

}  // namespace

void SetDialogOwner(QWidget* owner) { g_dialogOwner = owner; }

QWidget* DialogOwner() { return g_dialogOwner.data(); }

QString ErrorBoxText(const QString& message) {
    // The empty check must come first, since back() needs a character. The comparison is by code:
    // "Failed" ends in d (0x64), above "." (0x2E), and gains a full stop, while "Failed." and
    // "Failed!" (0x21) stay as they are.
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

void SetErrorPresenter(BoxPresenter presenter) { g_errorPresenter = std::move(presenter); }

void ShowErrorBox(const QString& message) {
    const QString caption = QGuiApplication::applicationDisplayName();
    const QString text = ErrorBoxText(message);
    // The presenter gets the finished text, full stop included, just as the message box would.
    if (g_errorPresenter) {
        g_errorPresenter(DialogOwner(), caption, text);
    } else {
        QMessageBox::critical(DialogOwner(), caption, text);
    }
}

void SetQuestionPresenter(QuestionPresenter presenter) { g_questionPresenter = std::move(presenter); }

bool AskYesNo(const QString& text) {
    const QString caption = QGuiApplication::applicationDisplayName();
    if (g_questionPresenter) return g_questionPresenter(DialogOwner(), caption, text);
    // Yes is the default button, so Enter accepts; Escape picks No, the box's only button with a
    // rejecting role.
    return QMessageBox::question(DialogOwner(), caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) != QMessageBox::No;
}

void SetSaveDialogPresenter(SaveDialogPresenter presenter) { g_saveDialogPresenter = std::move(presenter); }

QString RunSaveDialog(QFileDialog& dialog) {
    if (g_saveDialogPresenter) return g_saveDialogPresenter(dialog);
    if (dialog.exec() != QDialog::Accepted) return QString();
    // value(0) gives an empty string for an empty list, which callers read as a cancel.
    return dialog.selectedFiles().value(0);
}
