// TForm1's export: the save dialog, and the picture written as a bitmap file that replaces an
// existing one only when complete, with the system's reason when it cannot be written.
#include "ui/f1.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "ui/Boxes.h"
#include "ui/Controls.h"
#include "ui/NamedControls.h"

void TForm1::N2Click() {
    ReportErrors([this] { ExportPicture(); });
}

void TForm1::ExportPicture() {
    if (SaveDialog1 == nullptr) {
        SaveDialog1 = Named(new QFileDialog(this), "SaveDialog1");
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog1->setFileMode(QFileDialog::AnyFile);
        SaveDialog1->setNameFilter(QStringLiteral("位图(*.bmp)"));
        SaveDialog1->setDefaultSuffix(QStringLiteral("bmp"));
        SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
        // The user's documents, or the home folder where there is no documents folder.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        SaveDialog1->setDirectory(QFileInfo(documents).isDir() ? documents : QDir::homePath());
    }
    const QString path = RunSaveDialog(*SaveDialog1);
    if (!path.isEmpty()) SavePicture(path);
}

void TForm1::SavePicture(const QString& path) {
    // Written to a temporary file that replaces the old one only when complete: a failed export
    // leaves an existing file as it was.
    QSaveFile file(path);
    const QString name = QDir::toNativeSeparators(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ShowErrorBox(QStringLiteral("Cannot create file \"%1\". %2").arg(name, file.errorString()));
        return;
    }
    // Qt writes an image of more than 8 bits per pixel as an uncompressed 24-bit bitmap; it is
    // encoded in memory first.
    QByteArray bitmap;
    QBuffer encoded(&bitmap);
    encoded.open(QIODevice::WriteOnly);
    if (!Image2->Image().save(&encoded, "BMP")) {
        ShowErrorBox(QStringLiteral("Cannot write file \"%1\". %2").arg(name, encoded.errorString()));
        return;
    }
    // Written through the file's descriptor, so that a write that fails (a full disk) keeps the
    // system's reason.
    const char* data = bitmap.constData();
    qsizetype left = bitmap.size();
    int reason = 0;
    while (left > 0 && reason == 0) {
        const ssize_t part = ::write(file.handle(), data, std::size_t(left));
        if (part > 0) {
            data += part;
            left -= part;
        } else if (part == 0 || errno != EINTR) {
            reason = part == 0 ? EIO : errno;
        }
    }
    if (reason != 0) {
        file.cancelWriting();
        ShowErrorBox(QStringLiteral("Cannot write file \"%1\". %2")
                         .arg(name, QString::fromLocal8Bit(std::strerror(reason))));
        return;
    }
    if (!file.commit()) {
        ShowErrorBox(QStringLiteral("Cannot write file \"%1\". %2").arg(name, file.errorString()));
        return;
    }
    Announce(QStringLiteral("已导出 ") + QFileInfo(path).fileName());
}
