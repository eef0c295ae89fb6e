// TFormVersionInfo, the version window: five fixed labels, shown modally from the Help menu.
#pragma once

#include <QDialog>

/// The version window; closing only hides it.
class TFormVersionInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFormVersionInfo(QWidget* parent);
};
