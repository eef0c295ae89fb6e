// TFormVersionInfo, the version window: five fixed labels, shown modally from the Help menu.
#include "ui/FormVerInfo.h"

#include <QLabel>

#include "ui/Fonts.h"

namespace {

constexpr int kLabelHeight = 24;  // above the 16-pixel font's line height

}  // namespace

TFormVersionInfo::TFormVersionInfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormVersionInfo"));
    setWindowTitle(QStringLiteral("版本信息"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 16));
    setFixedSize(426, 253);
    move(233, 131);

    struct LabelDefinition {
        const char* name;
        QPoint position;
        const char* caption;
    };
    const LabelDefinition labels[] = {
        {"Label1", {16, 40}, "您正在使用的是 Vextorin 1.21 版，请多多批评指正。"},
        {"Label2", {16, 88}, "感谢您使用 Vextorin ."},
        {"Label3", {16, 136}, "感谢您对世界人民所做的一切贡献。"},
        {"Label5", {17, 179}, "来信必付。"},
        {"Label4", {329, 209}, "再见！"},
    };
    for (const LabelDefinition& definition : labels) {
        auto* label = new QLabel(QString::fromUtf8(definition.caption), this);
        label->setObjectName(QString::fromLatin1(definition.name));
        // Each label reaches to the window's right edge, its caption at the top, so that no text
        // is measured while the program starts; the window is shown only from the Help menu.
        label->setGeometry(
            QRect(definition.position, QPoint(width() - 1, definition.position.y() + kLabelHeight - 1)));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
}
