// TForm1, the main window: display, mode buttons, keypad pages, digit pad, plot panel and strip.
#include "ui/f1.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "engine/engine.h"
#include "plot/JCoordinate.h"
#include "ui/Controls.h"
#include "ui/FormAbout.h"
#include "ui/FormVerInfo.h"
#include "ui/Fonts.h"
#include "ui/HelpTexts.h"
#include "ui/Keypad.h"
#include "ui/Pictures.h"

namespace {

const QString kSongTi = QStringLiteral("宋体");

constexpr int kCalculatorWidth = 259;
constexpr int kFunctionWidth = 791;
constexpr int kFullHeight = 482;
constexpr int kMiniHeight = 110;
constexpr int kProgramMinWidth = 260;  // what the Min pair asks for; the width rule makes it 259
constexpr int kStripDoubleClickThreshold = 528;
constexpr int kStripWidth = 7;
constexpr int kPlotPanelWidth = 531;

QFont KeyCaptionFont(KeyFont font) {
    switch (font) {
        case KeyFont::Window: return DesignFont(kSongTi, 12);
        case KeyFont::Digit: return DesignFont(kSongTi, 20);
        case KeyFont::Constant: return DesignFont(QStringLiteral("MS Sans Serif"), 16);
        case KeyFont::Tilde: return DesignFont(QStringLiteral("Arial"), 16);
        case KeyFont::Bracket: return DesignFont(kSongTi, 16);
        case KeyFont::Factorial: return DesignFont(QStringLiteral("MS Serif"), 16, true);
    }
    return DesignFont(kSongTi, 12);
}

template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QFrame* NewPanel(QWidget* parent, const char* name, QRect geometry) {
    auto* panel = Named(new QFrame(parent), name);
    panel->setGeometry(geometry);
    // Opaque, so that the plot panel lying behind the calculator column stays hidden.
    panel->setAutoFillBackground(true);
    return panel;
}

EditBox* NewEdit(QWidget* parent, const char* name, QRect geometry) {
    auto* edit = Named(new EditBox(parent), name);
    edit->setGeometry(geometry);
    edit->setFont(DesignFont(QStringLiteral("Arial"), 16));
    return edit;
}

QPushButton* NewModeButton(QWidget* parent, const char* name, QPoint position, const QString& caption,
                           const char* picture, const QString& hint) {
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setGeometry(QRect(position, QSize(40, 20)));
    button->setIcon(QIcon(LoadPicture(QString::fromLatin1(picture))));
    button->setIconSize(QSize(10, 10));
    if (!hint.isEmpty()) button->setToolTip(hint);
    return button;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vextorin"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setWindowIcon(QIcon(LoadPicture(QStringLiteral("icon.png"))));
    setFont(DesignFont(kSongTi, 12));

    // Creation order is stacking order: the calculator column lies in front of the plot panel.
    Image1 = Named(new PictureControl(this), "Image1");
    Image1->SetPicture(LoadPicture(QStringLiteral("grip.png")));
    Image1->onMouseDown = [this](QMouseEvent* event) { Image1MouseDown(event); };
    Image1->onMouseMove = [this](QMouseEvent* event) { Image1MouseMove(event); };
    Image1->onMouseUp = [this](QMouseEvent* event) { Image1MouseUp(event); };
    Image1->onDoubleClick = [this](QMouseEvent* event) { Image1DblClick(event); };
    CreatePlotPanel();
    CreateDigitPad();
    CreateModeButtons();
    CreatePages();
    CreateDisplay();

    FormCreate();

    SetOuterSize(kCalculatorWidth, kFullHeight);
    move(10, 49);
    Edit1->setFocus();
    qApp->installEventFilter(this);
}

TForm1::~TForm1() = default;

EditBox* TForm1::CurrentEdit() const {
    return m_currentEdit;
}

void TForm1::SetHelpWindows(TForm2* about, TFormVersionInfo* versionInfo) {
    m_about = about;
    m_versionInfo = versionInfo;
}

void TForm1::CreateDisplay() {
    Panel1 = NewPanel(this, "Panel1", QRect(0, 0, 241, 56));
    Edit1 = NewEdit(Panel1, "Edit1", QRect(4, 3, 234, 28));
    Edit1->setFrame(false);
    Label1 = Named(new QLabel(Panel1), "Label1");
    Label1->setGeometry(4, 31, 234, 22);
    Label1->setFixedSize(234, 22);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setFont(DesignFont(kSongTi, 20));
    Label1->setAutoFillBackground(true);
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(palette);
    connect(Edit1, &EditBox::entered, this, [this] { EditEnter(Edit1); });
}

void TForm1::CreateModeButtons() {
    Panel4 = NewPanel(this, "Panel4", QRect(0, 56, 241, 35));
    // Within a pair the button created second lies in front.
    BitBtn5 = NewModeButton(Panel4, "BitBtn5", {107, 6}, QStringLiteral("函数"), "calc.png", {});
    BitBtn6 = NewModeButton(Panel4, "BitBtn6", {107, 6}, QStringLiteral("函数"), "fun.png",
                            QStringLiteral("函数状态"));
    BitBtn4 = NewModeButton(Panel4, "BitBtn4", {152, 6}, QStringLiteral("最上"), "pin.png", {});
    BitBtn3 = NewModeButton(Panel4, "BitBtn3", {152, 6}, QStringLiteral("最上"), "pinned.png",
                            QStringLiteral("总在最上"));
    BitBtn1 = NewModeButton(Panel4, "BitBtn1", {197, 6}, QStringLiteral("最小"), "restore.png", {});
    BitBtn2 = NewModeButton(Panel4, "BitBtn2", {197, 6}, QStringLiteral("最小"), "mini.png",
                            QStringLiteral("最小化"));
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TForm1::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TForm1::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TForm1::BitBtn6Click);
}

void TForm1::CreatePages() {
    Panel2 = NewPanel(this, "Panel2", QRect(0, 91, 241, 165));
    PageControl1 = Named(new QTabWidget(Panel2), "PageControl1");
    PageControl1->setGeometry(0, 0, 241, 165);
    PageControl1->tabBar()->setAttribute(Qt::WA_Hover);
    PageControl1->addTab(Named(new QWidget, "TabSheet1"), QStringLiteral("三角"));
    PageControl1->addTab(Named(new QWidget, "TabSheet2"), QStringLiteral("常数"));
    PageControl1->addTab(Named(new QWidget, "TabSheet3"), QStringLiteral("普通"));

    for (const KeyDefinition& key : kKeys) {
        QWidget* parent = nullptr;
        switch (key.place) {
            case KeyPlace::DigitPad: continue;
            case KeyPlace::Trig: parent = PageControl1->widget(0); break;
            case KeyPlace::Constants: parent = PageControl1->widget(1); break;
            case KeyPlace::Common: parent = PageControl1->widget(2); break;
        }
        auto* button = Named(new SpeedButton(QString::fromUtf8(key.caption), parent), key.name);
        button->setGeometry(4 + key.column * 45, 4 + key.row * 26, 45, 26);
        button->setFont(KeyCaptionFont(key.font));
        connect(button, &SpeedButton::clicked, this, [this, button] { SpeedButtonClick(button); });
        if (key.helpLine) {
            button->setMouseTracking(true);
            connect(button, &SpeedButton::mouseMoved, this, &TForm1::SpeedButtonMouseMove);
        }
    }
    findChild<SpeedButton*>(QStringLiteral("SpeedButton1"))->setToolTip(QStringLiteral("sin"));

    PageControl1->setCurrentIndex(1);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
}

void TForm1::CreateDigitPad() {
    Panel3 = Named(new KeypadPanel(QPoint(12, 8), 5, 4, 42, 39, this), "Panel3");
    Panel3->setGeometry(0, 256, 241, 201);
    Panel3->setAutoFillBackground(true);
    StatusBar1 = Named(new StatusLine(Panel3), "StatusBar1");
    StatusBar1->setGeometry(1, 178, 239, 22);

    for (const KeyDefinition& key : kKeys) {
        if (key.place != KeyPlace::DigitPad) continue;
        auto* button = Named(new SpeedButton(QString::fromUtf8(key.caption), Panel3), key.name);
        const QPoint cell = Panel3->CellPosition(key.column, key.row);
        const QString name = button->objectName();
        if (name == u"SpeedButton29") {
            button->setGeometry(QRect(cell, QSize(19, 40)));
            SpeedButton29 = button;
        } else if (name == u"SpeedButton46") {
            button->setGeometry(QRect(cell + QPoint(19, 0), QSize(23, 40)));
            SpeedButton46 = button;
        } else {
            button->setGeometry(QRect(cell, QSize(42, 39)));
        }
        button->setFont(KeyCaptionFont(key.font));
        if (name == u"SpeedButton30") {
            connect(button, &SpeedButton::clicked, this, &TForm1::SpeedButton30Click);
        } else if (name == u"SpeedButton45") {
            SpeedButton45 = button;
            connect(button, &SpeedButton::clicked, this, &TForm1::SpeedButton45Click);
        } else {
            connect(button, &SpeedButton::clicked, this, [this, button] { SpeedButtonClick(button); });
        }
        if (key.helpLine) {
            button->setMouseTracking(true);
            connect(button, &SpeedButton::mouseMoved, this, &TForm1::SpeedButtonMouseMove);
        }
    }
    SpeedButton29->setEnabled(false);
    SpeedButton46->setEnabled(false);
}

void TForm1::CreatePlotPanel() {
    // Qt paints every widget through its backing store, so the panel is double-buffered as is.
    Panel5 = NewPanel(this, "Panel5", QRect(0, 0, kPlotPanelWidth, 456));
    CreateToolBars();

    const QString hint = QStringLiteral("请输入函数式");
    Edit2 = NewEdit(Panel5, "Edit2", QRect(10, 39, 160, 26));
    Edit2->setText(QStringLiteral("y"));
    Edit2->setToolTip(hint);
    Label6 = Named(new QLabel(QStringLiteral("="), Panel5), "Label6");
    Label6->setGeometry(177, 39, 20, 27);
    Label6->setFont(DesignFont(kSongTi, 27));
    QPalette labelPalette = Label6->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::black);
    Label6->setPalette(labelPalette);
    Edit3 = NewEdit(Panel5, "Edit3", QRect(198, 39, 227, 26));
    Edit3->setToolTip(hint);
    connect(Edit2, &EditBox::entered, this, [this] { EditEnter(Edit2); });
    connect(Edit3, &EditBox::entered, this, [this] { EditEnter(Edit3); });

    Button1 = Named(new QPushButton(QStringLiteral("绘图"), Panel5), "Button1");
    Button1->setGeometry(434, 40, 43, 23);
    Button2 = Named(new QPushButton(QStringLiteral("清空"), Panel5), "Button2");
    Button2->setGeometry(483, 40, 42, 22);

    Image2 = Named(new PlotPicture(512, 358, Panel5), "Image2");
    Image2->move(10, 71);
    Image2->setCursor(Qt::CrossCursor);
    Shape37 = Named(new ShapeLine(Panel5), "Shape37");
    Shape37->setGeometry(10, 176, 512, 1);
    Shape37->hide();
    Shape38 = Named(new ShapeLine(Panel5), "Shape38");
    Shape38->setGeometry(16, 71, 1, 358);
    Shape38->hide();

    StatusBar2 = Named(new PanelStatusBar({140, 50}, Panel5), "StatusBar2");
    StatusBar2->setGeometry(2, 433, 527, 23);
    StatusBar2->setFont(DesignFont(QStringLiteral("Lucida Handwriting"), 12));
    StatusBar2->SetPanelText(0, QStringLiteral(" x = 0.15   y = 0.29"));
    ProgressBar1 = Named(new QProgressBar(Panel5), "ProgressBar1");
    ProgressBar1->setGeometry(379, 435, 150, 21);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
}

void TForm1::CreateToolBars() {
    ControlBar1 = NewPanel(Panel5, "ControlBar1", QRect(3, 1, 518, 30));

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    const char* colours[] = {"Blue", "Black", "Teal", "Green", "Maroon",
                             "Red", "Lime", "Yellow", "Fuchsia", "Aqua"};
    for (int i = 0; i < 10; ++i) {
        QAction* item = PopupMenu1->addAction(ImageListIcon(i), QString::fromLatin1(colours[i]));
        item->setObjectName(QString::fromLatin1(colours[i]) + u'1');
    }

    ToolBar2 = Named(new QToolBar(ControlBar1), "ToolBar2");
    ToolBar2->setGeometry(11, 2, 305, 22);
    ToolBar2->setIconSize(QSize(16, 16));
    ToolBar2->setMovable(false);
    struct ToolButtonDefinition {
        const char* name;
        const char* hint;
        int image;
    };
    const ToolButtonDefinition toolButtons[] = {
        {"ToolButton4", "函数曲线的颜色", 0}, {"ToolButton5", "缩小", 11},
        {"ToolButton6", "放大", 10},         {"ToolButton7", "恢复缺省状态", 12},
        {"ToolButton8", "反函数", 13},
    };
    for (const ToolButtonDefinition& definition : toolButtons) {
        auto* button = Named(new QToolButton(ToolBar2), definition.name);
        button->setIcon(ImageListIcon(definition.image));
        button->setToolTip(QString::fromUtf8(definition.hint));
        button->setAutoRaise(true);
        if (definition.image == 0) {
            button->setMenu(PopupMenu1);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        ToolBar2->addWidget(button);
    }

    F1 = Named(new QMenu(QStringLiteral("文件(&F)"), this), "F1");
    Named(F1->addAction(QStringLiteral("导出(&S)...")), "N2");
    G1 = Named(new QMenu(QStringLiteral("图象(&G)"), this), "G1");
    // The shortcuts belong to Action1 to Action3; the items only display them.
    Named(G1->addAction(ImageListIcon(11), QStringLiteral("缩小\tCtrl+U")), "N5");
    Named(G1->addAction(ImageListIcon(10), QStringLiteral("放大\tCtrl+I")), "N4");
    Named(G1->addAction(ImageListIcon(12), QStringLiteral("初始状态\tCtrl+R")), "N6");
    H1 = Named(new QMenu(QStringLiteral("帮助(&H)"), this), "H1");
    QAction* n3 = Named(H1->addAction(QStringLiteral("版本 ...")), "N3");
    QAction* n1 = Named(H1->addAction(QStringLiteral("关于...")), "N1");
    connect(n3, &QAction::triggered, this, &TForm1::N3Click);
    connect(n1, &QAction::triggered, this, &TForm1::N1Click);

    ToolBar1 = Named(new QToolBar(ControlBar1), "ToolBar1");
    ToolBar1->setGeometry(329, 2, 183, 22);
    ToolBar1->setMovable(false);
    const std::pair<const char*, QMenu*> textButtons[] = {
        {"ToolButton1", F1}, {"ToolButton2", G1}, {"ToolButton3", H1}};
    for (const auto& [name, menu] : textButtons) {
        auto* button = Named(new QToolButton(ToolBar1), name);
        button->setText(menu->title());
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFixedSize(55, 20);
        button->setAutoRaise(true);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        ToolBar1->addWidget(button);
    }
}

void TForm1::FormCreate() {
    // Showing window contents while dragging is a window manager's own setting on Linux; there
    // is nothing to switch on here.
    RegisterScreenCursors();
    Image1->setCursor(ScreenCursor(1));
    m_currentEdit = Edit1;
    JCoordinate& frame = JCoordinate::Instance();
    frame.Bind(Image2->Canvas());
    frame.DrawAxes(true);
}

void TForm1::FormClose() {
    // Nothing to switch back: see FormCreate.
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

bool TForm1::FormCanResize(int& newWidth, int&) {
    if (newWidth < 270) {
        newWidth = 259;
    } else if (newWidth > 770) {
        newWidth = 791;
    }
    return true;
}

void TForm1::SetOuterSize(int outerWidth, int outerHeight) {
    FormCanResize(outerWidth, outerHeight);
    ApplyClientSize(outerWidth, outerHeight);
}

void TForm1::ApplyClientSize(int outerWidth, int outerHeight) {
    setFixedSize(outerWidth - kFrameWidth, outerHeight - kFrameHeight);
    LayoutRightAligned();
}

void TForm1::LayoutRightAligned() {
    Image1->setGeometry(width() - kStripWidth, 0, kStripWidth, height());
    Panel5->setGeometry(width() - kStripWidth - kPlotPanelWidth, 0, kPlotPanelWidth, height());
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutRightAligned();
    // A size that the window manager imposed passes the width rule as well.
    int outerWidth = OuterWidth();
    int outerHeight = OuterHeight();
    FormCanResize(outerWidth, outerHeight);
    if (outerWidth != OuterWidth()) ApplyClientSize(outerWidth, outerHeight);
}

bool TForm1::IsAlwaysOnTop() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TForm1::SetAlwaysOnTop(bool onTop) {
    const bool visible = isVisible();
    const QPoint position = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) {
        move(position);
        show();
        // Changing the flag re-creates the native window; the user was working in it.
        activateWindow();
    }
}

void TForm1::FocusCurrentEdit(bool caretToEnd) {
    m_currentEdit->setFocus();
    if (caretToEnd) m_currentEdit->end(false);
}

void TForm1::EditEnter(EditBox* edit) {
    m_currentEdit = edit;
}

void TForm1::PageControl1Change() {
    FocusCurrentEdit(false);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress) {
        FormKeyDown(keyEvent->modifiers());
        if (watched == Edit1) Edit1KeyPress(keyEvent->key());
    } else {
        FormKeyUp(keyEvent->modifiers());
    }
    // Every key goes on to the focused control unchanged.
    return false;
}

void TForm1::FormKeyDown(Qt::KeyboardModifiers shift) {
    const QColor buttonFace = palette().color(QPalette::Button);
    if (shift.testFlag(Qt::AltModifier)) Shape38->SetPenColor(buttonFace);
    if (shift.testFlag(Qt::ControlModifier)) Shape37->SetPenColor(buttonFace);
}

void TForm1::FormKeyUp(Qt::KeyboardModifiers shift) {
    if (!shift.testFlag(Qt::AltModifier)) Shape38->SetPenColor(Qt::black);
    if (!shift.testFlag(Qt::ControlModifier)) Shape37->SetPenColor(Qt::black);
}

void TForm1::Image1MouseDown(QMouseEvent* event) {
    m_stripDragging = true;
    SetProgramCursor(2);
    m_stripGrabOffset = Image1->width() - int(event->position().x()) + 3;
}

void TForm1::Image1MouseMove(QMouseEvent* event) {
    if (m_skipStripMove) {
        m_skipStripMove = false;
        return;
    }
    if (!m_stripDragging) return;
    // The outer frame's left edge lies half the frame's width left of the client area.
    const int outerLeft = mapToGlobal(QPoint(0, 0)).x() - kFrameWidth / 2;
    const int pointerX = int(event->globalPosition().x());
    SetOuterSize(pointerX - outerLeft + m_stripGrabOffset, OuterHeight());
}

void TForm1::Image1MouseUp(QMouseEvent*) {
    m_stripDragging = false;
    SetProgramCursor(0);
}

void TForm1::Image1DblClick(QMouseEvent*) {
    m_skipStripMove = true;
    SetOuterSize(OuterWidth() < kStripDoubleClickThreshold ? kFunctionWidth : kCalculatorWidth,
                 OuterHeight());
}

void TForm1::BitBtn1Click() {
    SetOuterSize(OuterWidth(), kFullHeight);
    SetOuterSize(kProgramMinWidth, OuterHeight());
    BitBtn1->lower();
    FocusCurrentEdit(true);
}

void TForm1::BitBtn2Click() {
    SetOuterSize(OuterWidth(), kMiniHeight);
    SetOuterSize(kProgramMinWidth, OuterHeight());
    BitBtn2->lower();
    m_currentEdit = Edit1;
    FocusCurrentEdit(true);
}

void TForm1::BitBtn3Click() {
    SetAlwaysOnTop(false);
    BitBtn3->lower();
    FocusCurrentEdit(false);
}

void TForm1::BitBtn4Click() {
    SetAlwaysOnTop(true);
    BitBtn4->lower();
    FocusCurrentEdit(false);
}

void TForm1::BitBtn5Click() {
    SetOuterSize(kCalculatorWidth, OuterHeight());
    BitBtn5->lower();
    m_currentEdit = Edit1;
    FocusCurrentEdit(true);
    SpeedButton29->setEnabled(false);
    SpeedButton46->setEnabled(false);
}

void TForm1::BitBtn6Click() {
    SetOuterSize(kFunctionWidth, OuterHeight());
    BitBtn6->lower();
    m_currentEdit = Edit2;
    FocusCurrentEdit(true);
    SpeedButton29->setEnabled(true);
    SpeedButton46->setEnabled(true);
}

void TForm1::N1Click() {
    if (m_about) m_about->exec();
}

void TForm1::N3Click() {
    if (m_versionInfo) m_versionInfo->exec();
}

void TForm1::SpeedButtonClick(SpeedButton* sender) {
    m_currentEdit->setText(m_currentEdit->text() + sender->text());
    m_currentEdit->end(false);
}

void TForm1::SpeedButton30Click() {
    m_currentEdit->setText(QString());
    m_currentEdit->end(false);
}

void TForm1::SpeedButton45Click() {
    JExpress express;
    CompileExpression(express, Edit1->text().toStdString());
    double value = 0.0;
    if (EvaluateExpression(express, value, 1.0, 1.0)) {
        const std::string separator = QLocale().decimalPoint().toStdString();
        Label1->setText(QString::fromStdString(FormatNumber(value, separator)));
    } else {
        StatusBar1->setText(QStringLiteral("表达式有错误"));
    }
}

void TForm1::Edit1KeyPress(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        SpeedButton45->click();
    } else if (key == Qt::Key_Escape) {
        Edit1->setText(QString());
    }
}

void TForm1::SpeedButtonMouseMove(SpeedButton* sender) {
    if (const std::optional<QString> help = HelpTextFor(sender->text())) StatusBar1->setText(*help);
}
