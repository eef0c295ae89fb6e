// The reference for the start-up benchmark: a minimal Qt window that shows one line of text
// (Qt's "hello world"), shown and left to run. With `--empty` it shows nothing at all; with
// `--measured` it measures its text before it is shown, as a window laid out to its text does.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
    const bool measured = argc > 1 && std::strcmp(argv[1], "--measured") == 0;
    QWidget emptyWindow;
    QPushButton helloWindow(QStringLiteral("Hello, world"));
    QWidget& window = empty ? emptyWindow : static_cast<QWidget&>(helloWindow);
    window.resize(400, 300);
    if (measured) helloWindow.setMinimumSize(helloWindow.sizeHint());
    window.show();
    return app.exec();
}
