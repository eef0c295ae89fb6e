// TForm1, the main window's frame: construction, the layouts and the width rule, what each layout
// shows, the resize strip, the mode buttons and the focus rules. The other units of the window
// are listed in f1.h.
#include "ui/f1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <iterator>

#include "ui/DrawThread.h"
#include "ui/FormAbout.h"
#include "ui/FormVerInfo.h"
#include "ui/NamedControls.h"
#include "ui/Pictures.h"

namespace {

const QString kSongTi = QStringLiteral("宋体");

constexpr int kCalculatorWidth = 259;
constexpr int kFunctionWidth = 791;
constexpr int kFullHeight = 482;
constexpr int kMiniHeight = 110;
constexpr int kProgramMinWidth = 260;  // what the Min pair asks for; the width rule makes it 259
constexpr int kStripDoubleClickThreshold = 528;

}  // namespace

// In creation order: within a pair the button created second lies in front. The twins behind at
// start are 1, 4 and 5. What each does: outer height, outer width, always on top, the edit box made
// current, the caret to the end, the "x" and "y" keys (0, nullopt, nullptr: left as they are).
// clang-format off
const TForm1::ModeButton TForm1::kModeButtons[6] = {
    {&TForm1::BitBtn5, &TForm1::BitBtn6, &TForm1::BitBtn5Click, "BitBtn5", 107, "函数", "calc.png", nullptr, true,
     {0, kCalculatorWidth, std::nullopt, &TForm1::Edit1, true, false}},
    {&TForm1::BitBtn6, &TForm1::BitBtn5, &TForm1::BitBtn6Click, "BitBtn6", 107, "函数", "fun.png", "函数状态", false,
     {0, kFunctionWidth, std::nullopt, &TForm1::Edit2, true, true}},
    {&TForm1::BitBtn4, &TForm1::BitBtn3, &TForm1::BitBtn4Click, "BitBtn4", 152, "最上", "pin.png", nullptr, false,
     {0, 0, true, nullptr, false, std::nullopt}},
    {&TForm1::BitBtn3, &TForm1::BitBtn4, &TForm1::BitBtn3Click, "BitBtn3", 152, "最上", "pinned.png", "总在最上", true,
     {0, 0, false, nullptr, false, std::nullopt}},
    {&TForm1::BitBtn1, &TForm1::BitBtn2, &TForm1::BitBtn1Click, "BitBtn1", 197, "最小", "restore.png", nullptr, true,
     {kFullHeight, kProgramMinWidth, std::nullopt, nullptr, true, std::nullopt}},
    {&TForm1::BitBtn2, &TForm1::BitBtn1, &TForm1::BitBtn2Click, "BitBtn2", 197, "最小", "mini.png", "最小化", false,
     {kMiniHeight, kProgramMinWidth, std::nullopt, &TForm1::Edit1, true, std::nullopt}},
};
// clang-format on

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vextorin"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setWindowIcon(QIcon(LoadPicture(QStringLiteral("icon.png"))));
    setFont(DesignFont(kSongTi, 12));

    Image1 = Named(new PictureControl(this), "Image1");
    Image1->setMouseTracking(true);  // the first move after a double-click clears m_skipStripMove
    Image1->SetPicture(LoadPicture(QStringLiteral("grip.png")));
    Image1->onMouseDown = [this](QMouseEvent* event) { Image1MouseDown(event); };
    Image1->onMouseMove = [this](QMouseEvent* event) { Image1MouseMove(event); };
    Image1->onMouseUp = [this](QMouseEvent* event) { Image1MouseUp(event); };
    Image1->onDoubleClick = [this](QMouseEvent* event) { Image1DblClick(event); };
    CreateDigitPad();
    CreateModeButtons();
    CreatePages();
    CreateDisplay();

    FormCreate();
    CreateActions();
    DescribeForReaders();

    SetOuterSize(kCalculatorWidth, kFullHeight);
    move(10, 49);
    Edit1->setFocus();
    qApp->installEventFilter(this);
}

TForm1::~TForm1() { StopPlotJobs(); }

EditBox* TForm1::CurrentEdit() const { return m_currentEdit; }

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
    for (const ModeButton& mode : kModeButtons) {
        auto* button = Named(new QPushButton(QString::fromUtf8(mode.caption), Panel4), mode.name);
        button->setGeometry(QRect(QPoint(mode.left, 6), QSize(40, 20)));
        button->setIcon(PictureIcon(QString::fromLatin1(mode.picture)));
        button->setIconSize(QSize(10, 10));
        if (mode.hint != nullptr) button->setToolTip(QString::fromUtf8(mode.hint));
        connect(button, &QPushButton::clicked, this, mode.click);
        this->*mode.button = button;
    }
    // The twins behind at start.
    for (QPushButton* back : {BitBtn1, BitBtn4, BitBtn5}) back->hide();
}

void TForm1::FormCreate() {
    // Showing window contents while dragging is a window manager's own setting on Linux; there
    // is nothing to switch on here.
    RegisterScreenCursors();
    Image1->setCursor(ScreenCursor(1));
    m_currentEdit = Edit1;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Showing window contents while dragging was not switched on (see FormCreate): closing has
    // only the plot job to end.
    StopPlotJobs();
    QWidget::closeEvent(event);
}

int TForm1::WidthRule(int requestedWidth) {
    if (requestedWidth < 270) return 259;
    if (requestedWidth > 770) return 791;
    return requestedWidth;
}

void TForm1::SetOuterSize(int outerWidth, int outerHeight) {
    ApplyClientSize(WidthRule(outerWidth), outerHeight);
}

void TForm1::ApplyClientSize(int outerWidth, int outerHeight) {
    setFixedSize(outerWidth - kFrameWidth, outerHeight - kFrameHeight);
    LayoutRightAligned();
}

void TForm1::LayoutRightAligned() {
    Image1->setGeometry(width() - kStripWidth, 0, kStripWidth, height());
    // Wider than the calculator layout, the plot panel shows.
    const bool plotPanelShows = OuterWidth() > kCalculatorWidth;
    if (plotPanelShows) EnsurePlotPanel();
    if (Panel5 != nullptr) PlacePlotPanel();
    HideWhatTheLayoutHides(plotPanelShows);
}

void TForm1::HideWhatTheLayoutHides(bool plotPanelShows) {
    const QRect client = rect();
    // A control is shown while part of it lies inside the window and, on the plot panel, right of
    // the calculator column that covers the panel's left part. In the calculator layout only the
    // panel's edge shows beside the column, none of its controls.
    const auto shown = [&](QWidget* control, bool behindColumn) {
        QRect area(control->mapTo(this, QPoint(0, 0)), control->size());
        if (behindColumn) area.setLeft(std::max(area.left(), Panel1->width()));
        return area.isValid() && area.intersects(client) && (!behindColumn || plotPanelShows);
    };
    for (QWidget* control : std::initializer_list<QWidget*>{Panel2, Panel3})
        control->setVisible(shown(control, false));
    if (Panel5 == nullptr) return;
    const std::initializer_list<QWidget*> plotControls = {
        ControlBar1, Edit2, Label6, Edit3, Button1, Button2, Image2, StatusBar2, ProgressBar1};
    for (QWidget* control : plotControls) {
        control->setVisible(shown(control, true));
    }
}

void TForm1::PlacePlotPanel() {
    Panel5->setGeometry(width() - kStripWidth - kPlotPanelWidth, 0, kPlotPanelWidth, height());
}

void TForm1::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The plot panel is built as soon as the window has shown the calculator, not before it.
    if (Panel5 == nullptr && !m_plotPanelQueued) {
        m_plotPanelQueued = true;
        QTimer::singleShot(0, this, &TForm1::EnsurePlotPanel);
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutRightAligned();
    // A size that the window manager imposed passes the width rule as well.
    const int outerWidth = WidthRule(OuterWidth());
    if (outerWidth != OuterWidth()) ApplyClientSize(outerWidth, OuterHeight());
}

bool TForm1::IsAlwaysOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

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

void TForm1::EditEnter(EditBox* edit) { m_currentEdit = edit; }

void TForm1::EditTooLong() {
    StatusBar1->setText(QStringLiteral("文本超过%1个字符，未被接受").arg(EditBox::kMaxLength));
    Announce(StatusBar1->text());
}

void TForm1::PageControl1Change() {
    // Pages chosen on the tab bar with the arrow keys leave the focus there, for the next arrow.
    if (!PageControl1->tabBar()->hasFocus()) FocusCurrentEdit(false);
    PageChangedForReaders();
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

void TForm1::BitBtn1Click() { ModeButtonClick(BitBtn1); }

void TForm1::BitBtn2Click() { ModeButtonClick(BitBtn2); }

void TForm1::BitBtn3Click() { ModeButtonClick(BitBtn3); }

void TForm1::BitBtn4Click() { ModeButtonClick(BitBtn4); }

void TForm1::BitBtn5Click() { ModeButtonClick(BitBtn5); }

void TForm1::BitBtn6Click() { ModeButtonClick(BitBtn6); }

void TForm1::ModeButtonClick(QPushButton* clicked) {
    const auto* mode = std::find_if(std::begin(kModeButtons), std::end(kModeButtons),
                                    [&](const ModeButton& row) { return this->*row.button == clicked; });
    const ModeSwitch& to = mode->to;
    if (to.height != 0) SetOuterSize(OuterWidth(), to.height);
    if (to.width != 0) SetOuterSize(to.width, OuterHeight());
    if (to.onTop) SetAlwaysOnTop(*to.onTop);
    SendBehindTwin(clicked, this->*mode->twin);
    if (to.currentEdit != nullptr) m_currentEdit = this->*to.currentEdit;
    FocusCurrentEdit(to.caretToEnd);
    if (to.variableKeys) SetVariableKeysEnabled(*to.variableKeys);
}

void TForm1::SendBehindTwin(QPushButton* clicked, QPushButton* twin) {
    // The twin behind is also hidden, so that neither the Tab key nor a screen reader finds it.
    clicked->lower();
    twin->show();
    clicked->hide();
}

void TForm1::N1Click() {
    if (m_about) m_about->exec();
}

void TForm1::N3Click() {
    if (m_versionInfo) m_versionInfo->exec();
}
