// Renders the main window in each layout into PNG files: calculator.png, function.png (with a
// circle and a sine plotted), mini.png.
// Usage: vextorin_grab_layouts <output folder>; as a test it also checks the pictures' sizes.
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

#include "ui/DrawThread.h"
#include "ui/StartUp.h"
#include "ui/VextorinApplication.h"

namespace {

// Handles pending events first, so that a layout change asked for by a click is in place before
// the form is drawn. A picture of the wrong size is reported and not written.
bool Grab(TForm1& form, const QDir& folder, const char* name, QSize expectedClientSize) {
    QCoreApplication::processEvents();
    const QPixmap picture = form.grab();
    const QString path = folder.filePath(QString::fromLatin1(name));
    // A pixmap's size counts device pixels, so the expected sizes hold at a screen scale of 1.
    if (picture.size() != expectedClientSize) {
        std::fprintf(stderr, "%s: %dx%d, expected %dx%d\n", name, picture.width(), picture.height(),
                     expectedClientSize.width(), expectedClientSize.height());
        return false;
    }
    if (!picture.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    VextorinApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    // Creates missing parent folders as well; a folder that could not be made shows up when the
    // first picture is saved.
    QDir().mkpath(folder.path());

    ApplicationWindows windows = CreateApplicationWindows();
    TForm1& form = *windows.Form1;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;

    auto click = [&](const char* name) {
        QTest::mouseClick(form.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    };
    bool ok = Grab(form, folder, "calculator.png", {251, 456});
    click("BitBtn6");
    // A circle, scanned, and a sine in red, drawn by columns.
    auto plot = [&](const char* left, const char* right) {
        form.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QString::fromLatin1(left));
        form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QString::fromLatin1(right));
        click("Button1");
        // A job is found under the form while it runs, so the plot is done when none is left. The
        // wait runs the event loop, for at most 60 seconds.
        return QTest::qWaitFor([&] { return form.findChild<DrawThread*>() == nullptr; }, 60000);
    };
    // Using &= instead of && lets the later steps run after a failure, so each picture is still
    // attempted.
    ok &= plot("x*x+y*y", "1");
    form.findChild<QAction*>(QStringLiteral("Red1"))->trigger();
    ok &= plot("y", "sin(x)");
    ok &= Grab(form, folder, "function.png", {783, 456});
    click("BitBtn5");
    click("BitBtn2");
    ok &= Grab(form, folder, "mini.png", {251, 84});
    std::printf("%d passed, %d failed\n", ok ? 1 : 0, ok ? 0 : 1);
    return ok ? 0 : 1;
}
