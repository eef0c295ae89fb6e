// The application's error box, the maths library's range-error box, the scan's question box and
// the export's save dialog, with replaceable presenters so that tests can answer them.
#include "ui/ErrorBox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <exception>
#include <mutex>

#include "engine/engine.h"

namespace {

// A QPointer turns null when the widget is destroyed, so a box shown after that gets no parent
// instead of a dangling one.
QPointer<QWidget> g_dialogOwner;
BoxPresenter g_errorPresenter;
// Guards g_rangePresenter only; the other presenters are read and replaced without a lock.
std::mutex g_rangePresenterMutex;
BoxPresenter g_rangePresenter;
QuestionPresenter g_questionPresenter;
SaveDialogPresenter g_saveDialogPresenter;
// Points into the newest living ThreadRangeErrorRoute of this thread and owns nothing; null when
// the thread has none.
thread_local const std::function<void(std::string_view)>* t_rangeHandler = nullptr;
std::atomic<int> g_escapedErrors = 0;

void ShowCritical(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::critical(parent, caption, text);
}

}  // namespace

QString ErrorBoxText(const QString& message) {
    // The test compares character codes, not punctuation: "Bad input" gains a dot, since 't'
    // (0x74) is above '.' (0x2E), and so does a text ending in '?' (0x3F), while one ending in '!'
    // (0x21) or ')' (0x29) stays as it is.
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

void SetDialogOwner(QWidget* owner) {
    g_dialogOwner = owner;
}

QWidget* DialogOwner() {
    return g_dialogOwner.data();
}

void SetErrorPresenter(BoxPresenter presenter) {
    g_errorPresenter = std::move(presenter);
}

void ShowErrorBox(const QString& message) {
    const QString caption = QGuiApplication::applicationDisplayName();
    const QString text = ErrorBoxText(message);
    if (g_errorPresenter) {
        g_errorPresenter(DialogOwner(), caption, text);
    } else {
        ShowCritical(DialogOwner(), caption, text);
    }
}

void SetRangeErrorPresenter(BoxPresenter presenter) {
    std::lock_guard lock(g_rangePresenterMutex);
    g_rangePresenter = std::move(presenter);
}

void ShowRangeErrorBox(std::string_view function) {
    const QString text = QStringLiteral("%1: OVERFLOW error")
                             .arg(QString::fromUtf8(function.data(), qsizetype(function.size())));
    auto show = [text] {
        const QString caption = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        BoxPresenter presenter;
        {
            // Copied under the lock but called after its release, so an open box doesn't hold the
            // mutex and a presenter may call SetRangeErrorPresenter without deadlock.
            std::lock_guard lock(g_rangePresenterMutex);
            presenter = g_rangePresenter;
        }
        if (presenter) {
            presenter(DialogOwner(), caption, text);
        } else {
            ShowCritical(DialogOwner(), caption, text);
        }
    };
    QCoreApplication* app = QCoreApplication::instance();
    // The application's own thread must show the box directly, because a blocking queued call to
    // itself would deadlock. This test precedes the handler's, so a plot job's handler can call
    // this function again through the user-interface thread and reach the box.
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        show();
    } else if (t_rangeHandler != nullptr) {
        (*t_rangeHandler)(function);
    } else {
        // Returns only after the application's thread has run show, so that thread must be
        // processing events and not waiting for this one.
        QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
    }
}

void InstallRangeErrorBox() {
    SetRangeErrorReporter([](std::string_view function) { ShowRangeErrorBox(function); });
}

ThreadRangeErrorRoute::ThreadRangeErrorRoute(std::function<void(std::string_view)> handler)
    : m_handler(std::move(handler)), m_previous(t_rangeHandler) {
    // The stored address is that of a member, so the route must stay in place while it lives;
    // nested routes must end in reverse order, on the thread that made them.
    t_rangeHandler = &m_handler;
}

ThreadRangeErrorRoute::~ThreadRangeErrorRoute() {
    t_rangeHandler = m_previous;
}

void SetQuestionPresenter(QuestionPresenter presenter) {
    g_questionPresenter = std::move(presenter);
}

bool AskYesNo(const QString& text) {
    const QString caption = QGuiApplication::applicationDisplayName();
    if (g_questionPresenter) return g_questionPresenter(DialogOwner(), caption, text);
    return QMessageBox::question(DialogOwner(), caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) != QMessageBox::No;
}

void SetSaveDialogPresenter(SaveDialogPresenter presenter) {
    g_saveDialogPresenter = std::move(presenter);
}

QString RunSaveDialog(QFileDialog& dialog) {
    if (g_saveDialogPresenter) return g_saveDialogPresenter(dialog);
    if (dialog.exec() != QDialog::Accepted) return QString();
    // value(0) gives an empty string, not an out-of-range access, if the list is empty.
    return dialog.selectedFiles().value(0);
}

VextorinApplication::VextorinApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The title shows in box captions through applicationDisplayName(); a display name of its
    // own would also be appended to the other windows' captions on X11.
    setApplicationName(QStringLiteral("Vextorin"));
}

bool VextorinApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    // When the handler throws, handled keeps its initial false, and the count below rises only
    // after the error box has returned.
    const bool reported = ReportErrors([&] { handled = QApplication::notify(receiver, event); });
    if (!reported) g_escapedErrors.fetch_add(1);
    return handled;
}

int VextorinApplication::EscapedErrors() {
    return g_escapedErrors.load();
}
