// The reference for the start-up benchmark: a minimal Qt window that shows one line of text
// (Qt's "hello world"), shown and left to run. With `--empty` it shows nothing at all.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
    QWidget emptyWindow;
    QPushButton helloWindow(QStringLiteral("Hello, world"));
    QWidget& window = empty ? emptyWindow : static_cast<QWidget&>(helloWindow);
    window.resize(400, 300);
    window.show();
    return app.exec();
}
