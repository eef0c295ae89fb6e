// The range-error box and the per-thread routing of range errors.
#include "ui/RangeErrorBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include <mutex>

#include "engine/engine.h"

namespace {

std::mutex g_presenterMutex;
BoxPresenter g_presenter;
thread_local const std::function<void(std::string_view)>* t_handler = nullptr;

// Shows the box on the calling thread, which must be the user-interface thread.
void ShowBox(const QString& text) {
    const QString caption = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    BoxPresenter presenter;
    {
        std::lock_guard lock(g_presenterMutex);
        presenter = g_presenter;
    }
    if (presenter) {
        presenter(DialogOwner(), caption, text);
    } else {
        QMessageBox::critical(DialogOwner(), caption, text);
    }
}

}  // namespace

void SetRangeErrorPresenter(BoxPresenter presenter) {
    std::lock_guard lock(g_presenterMutex);
    g_presenter = std::move(presenter);
}

void ShowRangeErrorBox(std::string_view function) {
    QCoreApplication* app = QCoreApplication::instance();
    const bool uiThread = app == nullptr || QThread::currentThread() == app->thread();
    if (!uiThread && t_handler != nullptr) {
        (*t_handler)(function);
        return;
    }
    const QString text = QStringLiteral("%1: OVERFLOW error")
                             .arg(QString::fromUtf8(function.data(), qsizetype(function.size())));
    if (uiThread) {
        ShowBox(text);
    } else {
        // No thread of the program evaluates without a route; should one, it must not hang on a
        // box that closing the window could not interrupt.
        QMetaObject::invokeMethod(
            app, [text] { ShowBox(text); }, Qt::QueuedConnection);
    }
}

void InstallRangeErrorBox() {
    SetRangeErrorReporter([](std::string_view function) { ShowRangeErrorBox(function); });
}

ThreadRangeErrorRoute::ThreadRangeErrorRoute(std::function<void(std::string_view)> handler)
    : m_handler(std::move(handler)), m_previous(t_handler) {
    t_handler = &m_handler;
}

ThreadRangeErrorRoute::~ThreadRangeErrorRoute() { t_handler = m_previous; }
