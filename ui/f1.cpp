// TForm1, the main window's frame: construction, the layouts and the width rule, the resize strip,
// the mode buttons, the focus rules and the window-wide keys. The keypad lives in f1_keypad.cpp,
// the plot panel in f1_plot.cpp.
#include "ui/f1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "plot/JCoordinate.h"
#include "ui/Boxes.h"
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

QPushButton* NewModeButton(QWidget* parent, const char* name, QPoint position, const QString& caption,
                           const char* picture, const QString& hint) {
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setGeometry(QRect(position, QSize(40, 20)));
    button->setIcon(PictureIcon(QString::fromLatin1(picture)));
    button->setIconSize(QSize(10, 10));
    if (!hint.isEmpty()) button->setToolTip(hint);
    return button;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vextorin"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setWindowIcon(QIcon(LoadPicture(QStringLiteral("icon.png"))));
    setFont(DesignFont(kSongTi, 12));

    Image1 = Named(new PictureControl(this), "Image1");
    Image1->setMouseTracking(true);  // the first move after a double-click clears SkipStripMove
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
    // Maximized for a moment on Wayland (see InstallFixedSizeWindowGuard), the window takes the
    // compositor's size until it is restored.
    constexpr Qt::WindowStates kTakesTheScreen = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (windowHandle() != nullptr && (windowHandle()->windowStates() & kTakesTheScreen)) return;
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

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    bool consumed = false;
    ReportErrors([&] { consumed = FilterEvent(watched, event); });
    return consumed;
}

bool TForm1::FilterEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The menus drop down from the text buttons only while the plot panel shows them: their access
    // keys do nothing while the calculator column covers the buttons.
    if (type == QEvent::Shortcut && ToolBar1 != nullptr && watched->parent() == ToolBar1) {
        if (auto* button = qobject_cast<QToolButton*>(watched)) {
            const bool covered = button->mapTo(this, QPoint(button->width(), 0)).x() <= Panel1->width();
            if (!covered && button->menu() != nullptr) SelectFirstItemOnceShown(button->menu());
            return covered;
        }
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress && keyEvent->modifiers() == Qt::NoModifier &&
        ToolBarKey(widget, keyEvent->key()))
        return true;
    if (type == QEvent::KeyPress) {
        FormKeyDown(keyEvent->modifiers());
        if (ReaderKey(widget, *keyEvent)) return true;
        if (watched == Edit1) Edit1KeyPress(keyEvent->key());
    } else {
        FormKeyUp(keyEvent->modifiers());
    }
    // Every other key goes on to the focused control unchanged.
    return false;
}

void TForm1::FormKeyDown(Qt::KeyboardModifiers shift) {
    if (Panel5 == nullptr) return;  // built with black guide lines
    const QColor buttonFace = palette().color(QPalette::Button);
    if (shift.testFlag(Qt::AltModifier)) Shape38->SetPenColor(buttonFace);
    if (shift.testFlag(Qt::ControlModifier)) Shape37->SetPenColor(buttonFace);
}

void TForm1::FormKeyUp(Qt::KeyboardModifiers shift) {
    if (Panel5 == nullptr) return;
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
    SendBehindTwin(BitBtn1, BitBtn2);
    FocusCurrentEdit(true);
}

void TForm1::BitBtn2Click() {
    SetOuterSize(OuterWidth(), kMiniHeight);
    SetOuterSize(kProgramMinWidth, OuterHeight());
    SendBehindTwin(BitBtn2, BitBtn1);
    m_currentEdit = Edit1;
    FocusCurrentEdit(true);
}

void TForm1::BitBtn3Click() {
    SetAlwaysOnTop(false);
    SendBehindTwin(BitBtn3, BitBtn4);
    FocusCurrentEdit(false);
}

void TForm1::BitBtn4Click() {
    SetAlwaysOnTop(true);
    SendBehindTwin(BitBtn4, BitBtn3);
    FocusCurrentEdit(false);
}

void TForm1::BitBtn5Click() {
    SetOuterSize(kCalculatorWidth, OuterHeight());
    SendBehindTwin(BitBtn5, BitBtn6);
    m_currentEdit = Edit1;
    FocusCurrentEdit(true);
    SetVariableKeysEnabled(false);
}

void TForm1::BitBtn6Click() {
    SetOuterSize(kFunctionWidth, OuterHeight());
    SendBehindTwin(BitBtn6, BitBtn5);
    m_currentEdit = Edit2;
    FocusCurrentEdit(true);
    SetVariableKeysEnabled(true);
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
