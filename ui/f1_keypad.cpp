// TForm1's keypad: the three pages and the digit pad, created from the key table, the keys'
// handlers ("AC", "=" and the appending keys), Enter and Escape in the input line, and the help line.
#include "ui/f1.h"

#include <QLabel>
#include <QLocale>
#include <QTabBar>
#include <QTabWidget>

#include "engine/engine.h"
#include "ui/Boxes.h"
#include "ui/HelpTexts.h"
#include "ui/Keypad.h"
#include "ui/NamedControls.h"

namespace {

// The pages' keys fill cells of 45 × 26 from (4, 4); the digit pad's cells lie in its grid.
constexpr QSize kPageCell(45, 26);
constexpr QPoint kPageOrigin(4, 4);

}  // namespace

// Keys go on after all three tabs, because CreateKey finds a page key's parent by tab index.
// Moving or inserting a tab without matching the order of KeyPlace puts keys on the wrong page.
void TForm1::CreatePages() {
    Panel2 = NewPanel(this, "Panel2", QRect(0, 91, 241, 165));
    PageControl1 = Named(new QTabWidget(Panel2), "PageControl1");
    PageControl1->setGeometry(0, 0, 241, 165);
    PageControl1->tabBar()->setAttribute(Qt::WA_Hover);
    PageControl1->addTab(Named(new QWidget, "TabSheet1"), QStringLiteral("三角"));
    PageControl1->addTab(Named(new QWidget, "TabSheet2"), QStringLiteral("常数"));
    PageControl1->addTab(Named(new QWidget, "TabSheet3"), QStringLiteral("普通"));
    for (const KeyDefinition& key : kKeys) {
        if (key.place != KeyPlace::DigitPad) CreateKey(key);
    }
    PageControl1->setCurrentIndex(1);
    // Connected after the starting page is chosen, so that choice doesn't run PageControl1Change.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
}

void TForm1::CreateDigitPad() {
    Panel3 = Named(new KeypadPanel(QPoint(12, 8), 5, 4, 42, 39, this), "Panel3");
    Panel3->setGeometry(0, 256, 241, 201);
    Panel3->setAutoFillBackground(true);
    StatusBar1 = Named(new StatusLine(Panel3), "StatusBar1");
    StatusBar1->setGeometry(1, 178, 239, 22);
    for (const KeyDefinition& key : kKeys) {
        if (key.place == KeyPlace::DigitPad) CreateKey(key);
    }
}

SpeedButton* TForm1::CreateKey(const KeyDefinition& definition) {
    const Key& key = definition.key;
    QWidget* parent = Panel3;
    // Worked out for page keys too, so Panel3 is used whichever method calls this; a page key then
    // replaces the result.
    QRect cell(Panel3->CellPosition(definition.column, definition.row), QSize(42, 39));
    if (definition.place != KeyPlace::DigitPad) {
        // Places count from Trig: Trig itself gives page 0, the place numbered one above it page
        // 1.
        parent = PageControl1->widget(int(definition.place) - int(KeyPlace::Trig));
        // For example, column 2, row 1 gives x = 4 + 2 × 45 = 94 and y = 4 + 1 × 26 = 30.
        cell = QRect(
            kPageOrigin + QPoint(definition.column * kPageCell.width(), definition.row * kPageCell.height()),
            kPageCell);
    }
    auto* button = Named(new SpeedButton(QString::fromUtf8(key.caption), parent), definition.name);
    // A box width of 0 means the key fills its cell. Otherwise the box sets the size and shifts
    // the key right by its left offset, while the top stays at the cell's.
    if (definition.box.width > 0) {
        button->setGeometry(cell.x() + definition.box.left, cell.y(), definition.box.width,
                            definition.box.height);
    } else {
        button->setGeometry(cell);
    }
    const KeyFont& font = key.font != nullptr ? *key.font : PlaceFont(definition.place);
    button->setFont(DesignFont(QString::fromUtf8(font.designName), font.pixelSize, font.bold));
    if (definition.tooltip) button->setToolTip(QString::fromUtf8(definition.tooltip));

    switch (key.role) {
        case KeyRole::Append:
            connect(button, &SpeedButton::clicked, this, [this, button] { SpeedButtonClick(button); });
            break;
        case KeyRole::Clear: connect(button, &SpeedButton::clicked, this, &TForm1::SpeedButton30Click); break;
        case KeyRole::Evaluate:
            // Kept because Enter in the input line clicks this key.
            SpeedButton45 = button;
            connect(button, &SpeedButton::clicked, this, &TForm1::SpeedButton45Click);
            break;
    }
    if (definition.variable) {
        // Variable keys start disabled and are collected here, so that SetVariableKeysEnabled can
        // switch them together.
        button->setEnabled(false);
        m_variableKeys.append(button);
    }
    // A key with a help text is wired to the help line, and a reader speaks the caption, then the
    // help ("e" and "E" sound alike).
    if (const std::optional<QString> help = HelpText(key)) {
        button->setAccessibleDescription(*help);
        // Without tracking, Qt reports moves only while a mouse button is held, and hovering would
        // show no help.
        button->setMouseTracking(true);
        connect(button, &SpeedButton::mouseMoved, this, &TForm1::SpeedButtonMouseMove);
    }
    return button;
}

void TForm1::SetVariableKeysEnabled(bool enabled) {
    for (SpeedButton* key : m_variableKeys) key->setEnabled(enabled);
}

// The caption itself is what gets entered, so changing a key's caption changes the expression it
// builds. The target is the current edit box, which need not be Edit1.
void TForm1::SpeedButtonClick(SpeedButton* sender) {
    m_currentEdit->Append(sender->text());
    m_currentEdit->end(false);
}

void TForm1::SpeedButton30Click() {
    m_currentEdit->setText(QString());
    m_currentEdit->end(false);
}

// Evaluates Edit1 whichever edit box is current. When evaluation returns false, Label1 keeps the
// previous result and only the status line changes.
void TForm1::SpeedButton45Click() {
    ReportErrors([this] {
        JExpress express;
        CompileExpression(express, Edit1->text().toStdString());
        double value = 0.0;
        if (EvaluateExpression(express, value, 1.0, 1.0)) {
            // The default locale's decimal point, so a locale that writes 0,5 gets its comma.
            const std::string separator = QLocale().decimalPoint().toStdString();
            Label1->setText(QString::fromStdString(FormatNumber(value, separator)));
            Announce(QStringLiteral("结果 ") + Label1->text());
        } else {
            StatusBar1->setText(QStringLiteral("表达式有错误"));
            Announce(StatusBar1->text());
        }
    });
}

// FilterEvent calls this before the edit box sees the key and passes no modifiers, so Shift+Enter
// evaluates as well.
void TForm1::Edit1KeyPress(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        SpeedButton45->click();
    } else if (key == Qt::Key_Escape) {
        Edit1->setText(QString());
    }
}

void TForm1::SpeedButtonMouseMove(SpeedButton* sender) {
    // Looked up by caption; when there is no help for it, the line keeps its earlier text.
    if (const std::optional<QString> help = HelpTextFor(sender->text())) StatusBar1->setText(*help);
}
