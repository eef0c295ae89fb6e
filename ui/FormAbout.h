// TForm2, the about window: one picture, shown modally from the Help menu.
#pragma once

#include <QDialog>

class QLabel;

/// The about window: its client area is the size of its picture; closing only hides it.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent);

private:
    QLabel* Image1 = nullptr;
};
