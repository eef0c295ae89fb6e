// TForm1, the main window: display, mode buttons, keypad pages, digit pad, plot panel and strip.
#include "ui/f1.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/engine.h"
#include "plot/JCoordinate.h"
#include "ui/Controls.h"
#include "ui/DrawThread.h"
#include "ui/ErrorBox.h"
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

// The colour menu: each item's caption, its swatch in the image list, and the curve colour.
struct CurveColorItem {
    const char* caption;
    int image;
    TColor color;
};
constexpr CurveColorItem kCurveColorItems[] = {
    {"Blue", 0, 0xFF0000},   {"Black", 1, 0x000000}, {"Teal", 2, 0x808000},   {"Green", 3, 0x008000},
    {"Maroon", 4, 0x000080}, {"Red", 5, 0x0000FF},   {"Lime", 6, 0x00FF00},   {"Yellow", 7, 0x00FFFF},
    {"Fuchsia", 8, 0xFF00FF}, {"Aqua", 9, 0xFFFF00},
};

// The zoom step in pixels per unit.
constexpr int kScaleStep = 10;
// The pointer is near the origin when it is closer than this on both axes.
constexpr int kNearOrigin = 10;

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
    Image1->setMouseTracking(true);  // the first move after a double-click clears SkipStripMove
    Image1->SetPicture(QPixmap::fromImage(LoadJpegPicture(QStringLiteral("grip.jpg"))));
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
    CreateActions();

    SetOuterSize(kCalculatorWidth, kFullHeight);
    move(10, 49);
    Edit1->setFocus();
    qApp->installEventFilter(this);
}

TForm1::~TForm1() {
    StopPlotJobs();
}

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
    connect(Edit1, &EditBox::tooLong, this, &TForm1::EditTooLong);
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
    connect(Edit2, &EditBox::tooLong, this, &TForm1::EditTooLong);
    connect(Edit3, &EditBox::entered, this, [this] { EditEnter(Edit3); });
    connect(Edit3, &EditBox::tooLong, this, &TForm1::EditTooLong);

    Button1 = Named(new QPushButton(QStringLiteral("绘图"), Panel5), "Button1");
    Button1->setGeometry(434, 40, 43, 23);
    Button2 = Named(new QPushButton(QStringLiteral("清空"), Panel5), "Button2");
    Button2->setGeometry(483, 40, 42, 22);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    Image2 = Named(new PlotPicture(512, 358, Panel5), "Image2");
    Image2->move(10, 71);
    Image2->setCursor(Qt::CrossCursor);
    Image2->setMouseTracking(true);
    Image2->onMouseDown = [this](QMouseEvent* event) { Image2MouseDown(event); };
    Image2->onMouseMove = [this](QMouseEvent* event) { Image2MouseMove(event); };
    Image2->onMouseUp = [this](QMouseEvent* event) { Image2MouseUp(event); };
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
    m_plotHost = std::make_unique<PlotPanelHost>(ProgressBar1, Image2);
}

void TForm1::CreateToolBars() {
    ControlBar1 = NewPanel(Panel5, "ControlBar1", QRect(3, 1, 518, 30));

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    for (const CurveColorItem& colour : kCurveColorItems) {
        QAction* item = PopupMenu1->addAction(ImageListIcon(colour.image), QString::fromLatin1(colour.caption));
        item->setObjectName(QString::fromLatin1(colour.caption) + u'1');
        item->setData(colour.image);
        connect(item, &QAction::triggered, this, [this, item] { Blue1Click(item); });
    }

    ToolBar2 = Named(new QToolBar(ControlBar1), "ToolBar2");
    ToolBar2->setGeometry(11, 2, 305, 22);
    ToolBar2->setIconSize(QSize(16, 16));
    ToolBar2->setMovable(false);
    struct ToolButtonDefinition {
        const char* name;
        const char* hint;
        int image;
        QToolButton* TForm1::*member;
        void (TForm1::*click)();
    };
    const ToolButtonDefinition toolButtons[] = {
        {"ToolButton4", "函数曲线的颜色", 0, &TForm1::ToolButton4, nullptr},
        {"ToolButton5", "缩小", 11, &TForm1::ToolButton5, &TForm1::ToolButton5Click},
        {"ToolButton6", "放大", 10, &TForm1::ToolButton6, &TForm1::ToolButton6Click},
        {"ToolButton7", "恢复缺省状态", 12, &TForm1::ToolButton7, &TForm1::ToolButton7Click},
        {"ToolButton8", "反函数", 13, &TForm1::ToolButton8, &TForm1::ToolButton8Click},
    };
    for (const ToolButtonDefinition& definition : toolButtons) {
        auto* button = Named(new QToolButton(ToolBar2), definition.name);
        button->setIcon(ImageListIcon(definition.image));
        button->setToolTip(QString::fromUtf8(definition.hint));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        if (definition.click) connect(button, &QToolButton::clicked, this, definition.click);
        ToolBar2->addWidget(button);
        this->*definition.member = button;
    }
    ToolButton4->setMenu(PopupMenu1);
    ToolButton4->setPopupMode(QToolButton::MenuButtonPopup);

    F1 = Named(new QMenu(QStringLiteral("文件(&F)"), this), "F1");
    N2 = Named(F1->addAction(QStringLiteral("导出(&S)...")), "N2");
    connect(N2, &QAction::triggered, this, &TForm1::N2Click);
    G1 = Named(new QMenu(QStringLiteral("图象(&G)"), this), "G1");
    // The shortcuts belong to Action1 to Action3; the items only display them.
    N5 = Named(G1->addAction(ImageListIcon(11), QStringLiteral("缩小\tCtrl+U")), "N5");
    N4 = Named(G1->addAction(ImageListIcon(10), QStringLiteral("放大\tCtrl+I")), "N4");
    N6 = Named(G1->addAction(ImageListIcon(12), QStringLiteral("初始状态\tCtrl+R")), "N6");
    connect(G1, &QMenu::aboutToShow, this, &TForm1::G1Click);
    // An item can be chosen from a menu opened before a plot job disabled its tool button; it
    // acts only while the button is enabled, so that no job sees the frame change under it.
    connect(N5, &QAction::triggered, this, [this] { ToolButton5->click(); });
    connect(N4, &QAction::triggered, this, [this] { ToolButton6->click(); });
    connect(N6, &QAction::triggered, this, [this] { ToolButton7->click(); });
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
        button->setFocusPolicy(Qt::NoFocus);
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
    StopPlotJobs();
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
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    QWindow* native = windowHandle();
    if (native == nullptr) {
        setWindowFlags(flags);
        return;
    }
    // Changed on the native window in place (on X11 a window manager hint): QWidget::setWindowFlags
    // would re-create it, and the re-created window is no longer the active one, so focus changes
    // inside it would stop reaching the edit boxes.
    native->setFlags(flags);
    overrideWindowFlags(flags);
}

void TForm1::FocusCurrentEdit(bool caretToEnd) {
    m_currentEdit->setFocus();
    if (caretToEnd) m_currentEdit->end(false);
}

void TForm1::EditEnter(EditBox* edit) {
    m_currentEdit = edit;
}

void TForm1::EditTooLong() {
    StatusBar1->setText(QStringLiteral("文本超过%1个字符，未被接受").arg(EditBox::kMaxLength));
}

void TForm1::PageControl1Change() {
    FocusCurrentEdit(false);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    bool consumed = false;
    ReportErrors([&] { consumed = FilterEvent(watched, event); });
    return consumed;
}

bool TForm1::FilterEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The menus drop down from the text buttons only while the plot panel shows them: their access
    // keys do nothing while the calculator column covers the buttons.
    if (type == QEvent::Shortcut && watched->parent() == ToolBar1) {
        if (auto* button = qobject_cast<QToolButton*>(watched))
            return button->mapTo(this, QPoint(button->width(), 0)).x() <= Panel1->width();
    }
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
    m_currentEdit->Append(sender->text());
    m_currentEdit->end(false);
}

void TForm1::SpeedButton30Click() {
    m_currentEdit->setText(QString());
    m_currentEdit->end(false);
}

void TForm1::SpeedButton45Click() {
    ReportErrors([this] {
        JExpress express;
        CompileExpression(express, Edit1->text().toStdString());
        double value = 0.0;
        if (EvaluateExpression(express, value, 1.0, 1.0)) {
            const std::string separator = QLocale().decimalPoint().toStdString();
            Label1->setText(QString::fromStdString(FormatNumber(value, separator)));
        } else {
            StatusBar1->setText(QStringLiteral("表达式有错误"));
        }
    });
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

void TForm1::CreateActions() {
    // Application-wide, so that the keys work in every layout, whichever control has the focus.
    const std::pair<QAction* TForm1::*, const char*> actions[] = {
        {&TForm1::Action1, "Ctrl+U"}, {&TForm1::Action2, "Ctrl+I"}, {&TForm1::Action3, "Ctrl+R"}};
    int number = 1;
    for (const auto& [member, keys] : actions) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("Action%1").arg(number++));
        action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        action->setShortcutContext(Qt::ApplicationShortcut);
        addAction(action);
        this->*member = action;
    }
    connect(Action1, &QAction::triggered, this, &TForm1::Action1Execute);
    connect(Action2, &QAction::triggered, this, &TForm1::Action2Execute);
    connect(Action3, &QAction::triggered, this, &TForm1::Action3Execute);
}

void TForm1::StopPlotJobs() {
    const QList<DrawThread*> jobs = findChildren<DrawThread*>(Qt::FindDirectChildrenOnly);
    for (DrawThread* job : jobs) job->RequestStop();
    for (DrawThread* job : jobs) job->wait();
}

void TForm1::Button1Click() {
    // The job disables the draw button from its own thread; a second click that arrives before
    // that would start a second job.
    if (m_plotJobStarted) return;
    m_plotJobStarted = true;
    PlotWindow window;
    window.form = this;
    window.commands = {Button1, Button2, ToolButton4, ToolButton5, ToolButton6, ToolButton7, Image2};
    window.left = Edit2;
    window.right = Edit3;
    window.picture = &Image2->Canvas();
    window.host = m_plotHost.get();
    window.curveColor = &CurveColor;
    window.commandsEnabled = [this] { m_plotJobStarted = false; };
    auto* job = new DrawThread(std::move(window), this);
    connect(job, &QThread::finished, job, &QObject::deleteLater);
    job->start();
}

void TForm1::ClearPicture() {
    JCoordinate& frame = JCoordinate::Instance();
    frame.Clear();
    frame.DrawAxes(true);
}

void TForm1::Button2Click() {
    ClearPicture();
}

void TForm1::Blue1Click(QAction* sender) {
    if (!ToolButton4->isEnabled()) return;  // chosen from a menu opened before a job started
    ToolButton4->setIcon(ImageListIcon(sender->data().toInt()));
    for (const CurveColorItem& colour : kCurveColorItems) {
        if (sender->text() == QLatin1String(colour.caption)) {
            CurveColor = colour.color;
            break;
        }
    }
}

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
    // Qt writes an image of more than 8 bits per pixel as an uncompressed 24-bit bitmap.
    if (!Image2->Image().save(&file, "BMP") || !file.commit()) {
        ShowErrorBox(QStringLiteral("Cannot write file \"%1\". %2").arg(name, file.errorString()));
    }
}

void TForm1::ToolButton5Click() {
    JCoordinate& frame = JCoordinate::Instance();
    if (!frame.SetScale(frame.GetScale() - kScaleStep)) ToolButton5->setEnabled(false);
    ClearPicture();
}

void TForm1::ToolButton6Click() {
    JCoordinate& frame = JCoordinate::Instance();
    if (frame.SetScale(frame.GetScale() + kScaleStep)) ToolButton5->setEnabled(true);
    ClearPicture();
}

void TForm1::ToolButton7Click() {
    JCoordinate& frame = JCoordinate::Instance();
    frame.SetOrigin(TPoint{Image2->width() / 2, Image2->height() / 2});
    ClearPicture();
}

void TForm1::ToolButton8Click() {
    for (EditBox* edit : {Edit2, Edit3}) {
        QString text = edit->text();
        for (QChar& character : text) {
            if (character == u'x') {
                character = u'y';
            } else if (character == u'y') {
                character = u'x';
            }
        }
        edit->setText(text);
    }
}

void TForm1::G1Click() {
    N5->setEnabled(ToolButton5->isEnabled());
    N4->setEnabled(ToolButton6->isEnabled());
    N6->setEnabled(ToolButton7->isEnabled());
}

void TForm1::Action1Execute() {
    if (ToolButton5->isEnabled()) ToolButton5->click();
}

void TForm1::Action2Execute() {
    if (ToolButton6->isEnabled()) ToolButton6->click();
}

void TForm1::Action3Execute() {
    if (ToolButton7->isEnabled()) ToolButton7->click();
}

bool TForm1::NearOrigin(QPoint pixel) const {
    const TPoint origin = JCoordinate::Instance().GetOrigin();
    return std::abs(pixel.x() - origin.X) < kNearOrigin && std::abs(pixel.y() - origin.Y) < kNearOrigin;
}

namespace {

QPoint PicturePosition(const QMouseEvent* event) {
    return QPoint(int(std::floor(event->position().x())), int(std::floor(event->position().y())));
}

QPoint GlobalPosition(const QMouseEvent* event) {
    return QPoint(int(std::floor(event->globalPosition().x())), int(std::floor(event->globalPosition().y())));
}

}  // namespace

// Keeps the pointer inside the confinement rectangle, moving it back when it has left; returns
// the pointer's screen position after that.
QPoint TForm1::ConfinePointer(QPoint global) {
    const QRect& area = *m_pointerConfinement;
    const QPoint confined(std::clamp(global.x(), area.left(), area.right()),
                          std::clamp(global.y(), area.top(), area.bottom()));
    if (confined != global) QCursor::setPos(confined);
    return confined;
}

void TForm1::Image2MouseDown(QMouseEvent* event) {
    const QPoint pixel = PicturePosition(event);
    const bool nearOrigin = NearOrigin(pixel);
    if (event->button() == Qt::LeftButton && !nearOrigin) {
        GuidesActive = true;
        Shape38->move(Image2->x() + pixel.x(), Shape38->y());
        Shape37->move(Shape37->x(), Image2->y() + pixel.y());
        Shape38->show();
        Shape37->show();
    }
    if (nearOrigin) OriginDrag = true;
    if (event->buttons().testFlag(Qt::RightButton)) JCoordinate::Instance().Image().MoveTo(pixel.x(), pixel.y());
}

void TForm1::Image2MouseMove(QMouseEvent* event) {
    JCoordinate& frame = JCoordinate::Instance();
    QPoint pixel = PicturePosition(event);
    QPoint global = GlobalPosition(event);
    // Without the platform's confinement the pointer may have left the guide since the last
    // move; it is put back, and the move counts where the confined pointer would have been.
    if (m_pointerConfinement) {
        global = ConfinePointer(global);
        pixel = Image2->mapFromGlobal(global);
    }

    StatusBar2->SetPanelText(0, QString::asprintf("x = %5.2f y = %5.2f", double(frame.PixelToX(pixel.x())),
                                                  double(frame.PixelToY(pixel.y()))));

    const Qt::KeyboardModifiers keys = event->modifiers();
    const bool alt = keys.testFlag(Qt::AltModifier);
    const bool ctrl = keys.testFlag(Qt::ControlModifier);
    if (GuidesActive) {
        if (0 <= pixel.x() && pixel.x() <= Image2->width()) {
            if (alt) {
                const QPoint top = Image2->mapToGlobal(QPoint(Shape38->x() - Image2->x(), 0));
                m_pointerConfinement = QRect(top, QSize(1, Image2->height()));
            } else {
                Shape38->move(Image2->x() + pixel.x(), Shape38->y());
            }
        }
        if (0 <= pixel.y() && pixel.y() <= Image2->height()) {
            if (ctrl) {
                const QPoint left = Image2->mapToGlobal(QPoint(0, Shape37->y() - Image2->y()));
                m_pointerConfinement = QRect(left, QSize(Image2->width(), 1));
            } else {
                Shape37->move(Shape37->x(), Image2->y() + pixel.y());
            }
        }
    }
    if (!alt && !ctrl) m_pointerConfinement.reset();
    if (m_pointerConfinement) ConfinePointer(global);

    if (OriginDrag) {
        frame.SetOrigin(TPoint{pixel.x(), pixel.y()});
        ClearPicture();
    }
    if (event->buttons().testFlag(Qt::RightButton)) frame.Image().LineTo(pixel.x(), pixel.y());
    Image2->setCursor(NearOrigin(pixel) ? Qt::SizeAllCursor : Qt::CrossCursor);
}

void TForm1::Image2MouseUp(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        GuidesActive = false;
        Shape37->hide();
        Shape38->hide();
        // The pointer is not kept on a guide that is no longer shown.
        m_pointerConfinement.reset();
    }
    OriginDrag = false;
}
