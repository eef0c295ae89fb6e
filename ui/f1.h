// TForm1, the main window: display, mode buttons, keypad pages, digit pad, plot panel and strip.
// One class in seven units, one concern each: f1.cpp (the frame), f1_keypad.cpp (the keypad),
// f1_plot.cpp (the plot panel and its commands), f1_pointer.cpp (the mouse on the plot picture),
// f1_export.cpp (the export), f1_keyboard.cpp (the keyboard paths) and f1_accessibility.cpp (what a
// screen reader hears), with f1_reader_keys.cpp (the keys that let a screen reader's user do without
// the pointer, the picture traced and heard). ui/README.md maps each behaviour of the window to its unit.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

#include "plot/Canvas.h"

class EditBox;
class KeypadPanel;
class LineRecordingCanvas;
class PanelStatusBar;
class PictureControl;
class PlotPanelHost;
class PlotSound;
class PlotTrace;
class PlotPicture;
class ReaderNotice;
class QAction;
class QFileDialog;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QMouseEvent;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class ShapeLine;
class SpeedButton;
class StatusLine;
class TForm2;
class TFormVersionInfo;
struct KeyDefinition;

/// The main window. Sizes the program sets are outer sizes of a frame that adds 8 pixels to the
/// width and 26 to the height; the client area is always the outer size less that frame.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 26;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    /// The about and version windows that N1Click and N3Click show.
    void SetHelpWindows(TForm2* about, TFormVersionInfo* versionInfo);

    /// Requests an outer size; the width passes the width rule first.
    void SetOuterSize(int outerWidth, int outerHeight);
    int OuterWidth() const { return width() + kFrameWidth; }
    int OuterHeight() const { return height() + kFrameHeight; }
    bool IsAlwaysOnTop() const;

    /// The edit box that keypad keys type into.
    EditBox* CurrentEdit() const;

    /// The width rule every outer width passes: below 270 becomes 259, above 770 becomes 791.
    static int WidthRule(int requestedWidth);

    /// Asks every running plot job to stop and waits for it; the window closes or goes away.
    void StopPlotJobs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int kStripWidth = 7;
    static constexpr int kPlotPanelWidth = 531;

    // The frame (f1.cpp).
    void FormCreate();
    void CreateDisplay();
    void CreateModeButtons();
    void ApplyClientSize(int outerWidth, int outerHeight);
    void LayoutRightAligned();
    /// Hides the controls the current layout does not show (the plot panel's in the calculator
    /// layout, those wholly behind the calculator column or outside the window), and shows them
    /// again once it does: neither the Tab key nor a screen reader reaches a control nobody sees.
    void HideWhatTheLayoutHides(bool plotPanelShows);
    void SetAlwaysOnTop(bool onTop);
    void FocusCurrentEdit(bool caretToEnd);
    void Image1MouseDown(QMouseEvent* event);
    void Image1MouseMove(QMouseEvent* event);
    void Image1MouseUp(QMouseEvent* event);
    void Image1DblClick(QMouseEvent* event);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    /// The one body of the six mode buttons' handlers: does what the clicked button's row says.
    void ModeButtonClick(QPushButton* clicked);
    void PageControl1Change();
    void EditEnter(EditBox* edit);
    void EditTooLong();
    void N1Click();
    void N3Click();
    void SendBehindTwin(QPushButton* clicked, QPushButton* twin);

    /// What a mode button does, in this order: the outer height, then the outer width (0: kept),
    /// the always-on-top state, the edit box made current, the focus (with the caret at the end or
    /// not) and the "x" and "y" keys.
    struct ModeSwitch {
        int height = 0;
        int width = 0;
        std::optional<bool> onTop;
        EditBox* TForm1::*currentEdit = nullptr;
        bool caretToEnd = false;
        std::optional<bool> variableKeys;
    };
    /// One button of the three twin pairs, Min (1, 2), Top (3, 4) and Fun (5, 6): the twins of a
    /// pair lie at one place, and a click sends the clicked one behind its twin.
    struct ModeButton {
        QPushButton* TForm1::*button;
        QPushButton* TForm1::*twin;
        void (TForm1::*click)();
        const char* name;
        int left;  ///< in Panel4, at the top 6
        const char* caption;
        const char* picture;
        const char* hint;  ///< nullptr: none
        bool readsOn;      ///< what a screen reader hears while it is in front: on, or off
        ModeSwitch to;
    };
    /// The mode buttons' one table: the frame creates them and their handlers act from it, the
    /// screen reader's names read it.
    static const ModeButton kModeButtons[6];

    // The keyboard paths (f1_keyboard.cpp).
    void CreateActions();
    bool FilterEvent(QObject* watched, QEvent* event);
    void Action1Execute();
    void Action2Execute();
    void Action3Execute();
    /// Builds the plot panel if need be, then clicks the button if it is enabled.
    void ClickWhenEnabled(QToolButton* TForm1::*button);
    /// The tool bars' buttons a keyboard user walks with the arrow keys: the enabled ones the
    /// layout shows, left to right.
    QList<QToolButton*> ToolBarKeyStops() const;
    /// The keys of the tool bars: F10 enters them, arrows move, Space, Enter or Down presses or opens
    /// the menu, Escape goes back to the edit box. True when the key was used.
    bool ToolBarKey(QWidget* focused, int key);
    /// Highlights the menu's first item once it has opened, as a menu opened from the keyboard
    /// does: a reader then speaks the item (a menu opened without one is silent).
    void SelectFirstItemOnceShown(QMenu* menu);

    // What a screen reader hears (f1_accessibility.cpp).
    void DescribeForReaders();
    void DescribePlotPanelForReaders();
    /// Tells a screen reader that another page shows, and speaks its name.
    void PageChangedForReaders();
    /// Speaks how a plot job ended that no error ended: stopped at a question, drawn, or nothing
    /// in the picture.
    void PlotEndedForReaders(bool declined, bool drewLine);
    /// Speaks the text through a screen reader once, wherever the focus is.
    void Announce(const QString& text);
    /// A closed menu leaves the focus where it was before it opened, and Qt tells a reader nothing:
    /// the reader is told again where the focus is, or it would go on reading the closed menu.
    void FocusBackForReaders();

    // The keys of a screen reader's user (f1_reader_keys.cpp).
    /// The keys that reach what the pointer reaches: the page keys (Ctrl+Tab, Ctrl+PageDown and
    /// back), the keypad's arrows, Enter and Escape, the result again (F2), the picture's trace
    /// (Ctrl+T) and tone (Ctrl+P, Escape stops it), and Alt with a letter that no menu takes, which
    /// types nothing. True when the key was used.
    bool ReaderKey(QWidget* focused, const QKeyEvent& event);
    /// Speaks the result line again: "结果" and its value.
    void SpeakResult();
    void CreateTraceAndSound();
    /// Plays the picture as a tone, left to right, its pitch following the curve.
    void PlayPicture();

    // The keypad (f1_keypad.cpp).
    void CreatePages();
    void CreateDigitPad();
    SpeedButton* CreateKey(const KeyDefinition& definition);
    void SetVariableKeysEnabled(bool enabled);
    void SpeedButtonClick(SpeedButton* sender);
    void SpeedButton30Click();
    void SpeedButton45Click();
    void Edit1KeyPress(int key);
    void SpeedButtonMouseMove(SpeedButton* sender);

    // The plot panel (f1_plot.cpp). It lies hidden in the calculator layout, so it is built after
    // the window's first paint, or before that once something needs it.
    void EnsurePlotPanel();
    void PlacePlotPanel();
    void CreatePlotPanel();
    void CreateToolBars();
    void Button1Click();
    void Button2Click();
    void Blue1Click(QAction* sender);
    void ToolButton5Click();
    void ToolButton6Click();
    /// Changes the scale by step pixels per unit and redraws the axes.
    void Zoom(int step);
    void ToolButton7Click();
    void ToolButton8Click();
    void G1Click();
    void ClearPicture();

    // The plot pointer (f1_pointer.cpp).
    void FormKeyDown(Qt::KeyboardModifiers shift);
    void FormKeyUp(Qt::KeyboardModifiers shift);
    bool NearOrigin(QPoint pixel) const;
    QPoint ConfinePointer(QPoint global);
    void Image2MouseDown(QMouseEvent* event);
    void Image2MouseMove(QMouseEvent* event);
    void Image2MouseUp(QMouseEvent* event);

    // The export (f1_export.cpp).
    void N2Click();
    void ExportPicture();
    void SavePicture(const QString& path);

    // Controls, by their design names.
    // The display: the input line and the result line.
    QFrame* Panel1 = nullptr;
    EditBox* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    // The mode buttons, in twin pairs (kModeButtons).
    QFrame* Panel4 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    // The keypad: three pages, the digit pad with its "=" key, and the status line below it.
    QFrame* Panel2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    KeypadPanel* Panel3 = nullptr;
    SpeedButton* SpeedButton45 = nullptr;
    StatusLine* StatusBar1 = nullptr;
    // The resize strip at the right edge.
    PictureControl* Image1 = nullptr;
    // The plot panel: tool bars and menus, the equation, the picture and its guide lines, the
    // coordinates and the progress bar.
    QFrame* Panel5 = nullptr;  // null until EnsurePlotPanel
    QFrame* ControlBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QToolButton* ToolButton7 = nullptr;
    QToolButton* ToolButton8 = nullptr;
    QMenu* F1 = nullptr;
    QMenu* G1 = nullptr;
    QMenu* H1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QAction* N6 = nullptr;
    QAction* Action1 = nullptr;
    QAction* Action2 = nullptr;
    QAction* Action3 = nullptr;
    QAction* ExportAction = nullptr;  // Ctrl+S: the 导出 item's command in every layout
    EditBox* Edit2 = nullptr;
    QLabel* Label6 = nullptr;
    EditBox* Edit3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    PlotPicture* Image2 = nullptr;
    ShapeLine* Shape37 = nullptr;
    ShapeLine* Shape38 = nullptr;
    PanelStatusBar* StatusBar2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;  // created on the first export

    ReaderNotice* m_notice = nullptr;  // what a screen reader speaks without a focus change

    QPointer<TForm2> m_about;
    QPointer<TFormVersionInfo> m_versionInfo;
    QList<SpeedButton*> m_variableKeys;  // "x" and "y", enabled by the function layout

    // State the frame's and the keypad's handlers share.
    QPointer<EditBox> m_currentEdit;
    bool m_stripDragging = false;
    bool m_skipStripMove = false;
    int m_stripGrabOffset = 0;

    // State the plot panel's handlers share. The curve colour is read by the plot job's thread.
    std::atomic<TColor> m_curveColor = kBlue;
    bool m_plotJobStarted = false;   // from the draw click until the job enables the commands
    bool m_plotPanelQueued = false;  // the first paint has asked for the panel
    std::unique_ptr<PlotPanelHost> m_plotHost;
    std::unique_ptr<LineRecordingCanvas> m_jobPicture;  // the picture as the plot jobs draw on it
    std::size_t m_axesDrawings = 0;  // the picture's recorded calls up to the end of its axes: no curves
    PlotTrace* m_trace = nullptr;    // owned by the picture
    PlotSound* m_sound = nullptr;    // owned by the window

    // State the plot pointer's handlers share.
    bool m_guidesActive = false;
    bool m_originDrag = false;
    std::optional<QRect> m_pointerConfinement;  // screen rectangle the pointer is kept in
};
