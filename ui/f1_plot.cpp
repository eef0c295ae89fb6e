// TForm1's plot panel: building it with its tool bars and menus, and its commands: draw and clear,
// the curve colour, zoom and restore, the inverse function, starting and stopping plot jobs.
#include "ui/f1.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "plot/JCoordinate.h"
#include "ui/DrawThread.h"
#include "ui/NamedControls.h"
#include "ui/Pictures.h"

namespace {

const QString kSongTi = QStringLiteral("宋体");

// The colour menu: each item's caption, its swatch in the image list, and the curve colour.
struct CurveColorItem {
    const char* caption;
    int image;
    TColor color;
};
constexpr CurveColorItem kCurveColorItems[] = {
    {"Blue", 0, 0xFF0000},    {"Black", 1, 0x000000}, {"Teal", 2, 0x808000}, {"Green", 3, 0x008000},
    {"Maroon", 4, 0x000080},  {"Red", 5, 0x0000FF},   {"Lime", 6, 0x00FF00}, {"Yellow", 7, 0x00FFFF},
    {"Fuchsia", 8, 0xFF00FF}, {"Aqua", 9, 0xFFFF00},
};

// The zoom step in pixels per unit.
constexpr int kScaleStep = 10;
}  // namespace

void TForm1::EnsurePlotPanel() {
    if (Panel5 != nullptr) return;
    CreatePlotPanel();
    // Behind the calculator column, where it lay when it was built before the digit pad. Built last,
    // its controls follow the input line in the focus chain: the Tab key goes round the same cycle.
    Panel5->stackUnder(Panel3);
    JCoordinate::Instance().Bind(Image2->Canvas());
    // The axes are drawn when the picture is first shown or drawn on.
    Image2->Canvas().SetFirstDrawing([this] {
        JCoordinate::Instance().DrawAxes(true);
        m_axesDrawings = Image2->Canvas().Record().Calls().size();
    });
    DescribePlotPanelForReaders();
    CreateTraceAndSound();
    Panel5->show();
    LayoutRightAligned();  // places the panel and hides what the layout hides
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
    m_jobPicture = std::make_unique<LineRecordingCanvas>(Image2->Canvas());
}

void TForm1::CreateToolBars() {
    ControlBar1 = NewPanel(Panel5, "ControlBar1", QRect(3, 1, 518, 30));

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    for (const CurveColorItem& colour : kCurveColorItems) {
        QAction* item =
            PopupMenu1->addAction(ImageListIcon(colour.image), QString::fromLatin1(colour.caption));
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
    Image2->Canvas().EnsureImage();  // here, not in the job's thread
    // The job disables the draw button: the user goes on from the equation, not from wherever Qt
    // would send the focus of a disabled button (round the window to its first control).
    if (Button1->hasFocus()) Edit3->setFocus(Qt::OtherFocusReason);
    PlotWindow window;
    window.form = this;
    window.commands = {Button1, Button2, ToolButton4, ToolButton5, ToolButton6, ToolButton7, Image2};
    window.left = Edit2;
    window.right = Edit3;
    m_jobPicture->Forget();
    m_plotHost->ForgetAnswers();
    window.picture = m_jobPicture.get();
    window.host = m_plotHost.get();
    window.curveColor = &m_curveColor;
    window.commandsEnabled = [this](bool failed) {
        m_plotJobStarted = false;
        // The progress the bar still has to show goes before the end is spoken, not after it.
        m_plotHost->ShowProgressNow();
        if (!failed) PlotEndedForReaders(m_plotHost->Declined(), m_jobPicture->DrewLine());
    };
    auto* job = new DrawThread(std::move(window), this);
    connect(job, &QThread::finished, job, &QObject::deleteLater);
    job->start();
}

void TForm1::ClearPicture() {
    JCoordinate& frame = JCoordinate::Instance();
    frame.Clear();
    frame.DrawAxes(true);
    m_axesDrawings = Image2->Canvas().Record().Calls().size();
}

void TForm1::Button2Click() {
    ClearPicture();
    Announce(QStringLiteral("曲线已清除"));
}

void TForm1::Blue1Click(QAction* sender) {
    if (!ToolButton4->isEnabled()) return;  // chosen from a menu opened before a job started
    ToolButton4->setIcon(ImageListIcon(sender->data().toInt()));
    for (const CurveColorItem& colour : kCurveColorItems) {
        if (sender->text() == QLatin1String(colour.caption)) {
            m_curveColor = colour.color;
            Announce(QStringLiteral("颜色 ") + sender->text());
            break;
        }
    }
}

void TForm1::ToolButton5Click() { Zoom(-kScaleStep); }

void TForm1::ToolButton6Click() { Zoom(kScaleStep); }

void TForm1::Zoom(int step) {
    JCoordinate& frame = JCoordinate::Instance();
    // Zooming out stops at the smallest scale, its button disabled until a zoom in succeeds.
    const bool changed = frame.SetScale(frame.GetScale() + step);
    if (step < 0 && !changed) ToolButton5->setEnabled(false);
    if (step > 0 && changed) ToolButton5->setEnabled(true);
    ClearPicture();
    if (step > 0) {
        Announce(QStringLiteral("放大，曲线已清除"));
    } else {
        Announce(changed ? QStringLiteral("缩小，曲线已清除") : QStringLiteral("已缩到最小，曲线已清除"));
    }
}

void TForm1::ToolButton7Click() {
    JCoordinate& frame = JCoordinate::Instance();
    frame.SetOrigin(TPoint{Image2->width() / 2, Image2->height() / 2});
    ClearPicture();
    Announce(QStringLiteral("恢复缺省状态，曲线已清除"));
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
