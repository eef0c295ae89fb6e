// TForm1, the main window: display, mode buttons, keypad pages, digit pad, plot panel and strip.
#pragma once

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

#include "plot/Canvas.h"

class EditBox;
class PlotPanelHost;
class QAction;
class QFileDialog;
class KeypadPanel;
class PanelStatusBar;
class PictureControl;
class PlotPicture;
class QFrame;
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

    /// The width rule: below 270 becomes 259, above 770 becomes 791; the height is untouched.
    static bool FormCanResize(int& newWidth, int& newHeight);

    /// Asks every running plot job to stop and waits for it; the window closes or goes away.
    void StopPlotJobs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void FormKeyDown(Qt::KeyboardModifiers shift);
    void FormKeyUp(Qt::KeyboardModifiers shift);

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

    void PageControl1Change();
    void EditEnter(EditBox* edit);
    void EditTooLong();
    void N1Click();
    void N3Click();

    void SpeedButtonClick(SpeedButton* sender);
    void SpeedButton30Click();
    void SpeedButton45Click();
    void Edit1KeyPress(int key);
    void SpeedButtonMouseMove(SpeedButton* sender);

    // The plot panel.
    void Button1Click();
    void Button2Click();
    void Blue1Click(QAction* sender);
    void N2Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void ToolButton7Click();
    void ToolButton8Click();
    void G1Click();
    void Action1Execute();
    void Action2Execute();
    void Action3Execute();
    void Image2MouseDown(QMouseEvent* event);
    void Image2MouseMove(QMouseEvent* event);
    void Image2MouseUp(QMouseEvent* event);

    bool FilterEvent(QObject* watched, QEvent* event);
    void ExportPicture();
    void CreateDisplay();
    void CreateModeButtons();
    void CreatePages();
    void CreateDigitPad();
    void CreatePlotPanel();
    void CreateToolBars();
    void ApplyClientSize(int outerWidth, int outerHeight);
    void LayoutRightAligned();
    void FocusCurrentEdit(bool caretToEnd);
    void SetAlwaysOnTop(bool onTop);
    void CreateActions();
    void ClearPicture();
    void SavePicture(const QString& path);
    bool NearOrigin(QPoint pixel) const;
    QPoint ConfinePointer(QPoint global);

    // Controls, by their design names.
    PictureControl* Image1 = nullptr;
    QFrame* Panel5 = nullptr;
    QFrame* ControlBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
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
    KeypadPanel* Panel3 = nullptr;
    StatusLine* StatusBar1 = nullptr;
    QFrame* Panel4 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QFrame* Panel2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QFrame* Panel1 = nullptr;
    EditBox* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    SpeedButton* SpeedButton29 = nullptr;
    SpeedButton* SpeedButton45 = nullptr;
    SpeedButton* SpeedButton46 = nullptr;
    QMenu* F1 = nullptr;
    QMenu* G1 = nullptr;
    QMenu* H1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QToolButton* ToolButton7 = nullptr;
    QToolButton* ToolButton8 = nullptr;
    QAction* N2 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QAction* N6 = nullptr;
    QAction* Action1 = nullptr;
    QAction* Action2 = nullptr;
    QAction* Action3 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;  // created on the first export

    QPointer<TForm2> m_about;
    QPointer<TFormVersionInfo> m_versionInfo;

    // Shared state of the handlers.
    QPointer<EditBox> m_currentEdit;
    bool m_stripDragging = false;
    bool m_skipStripMove = false;
    int m_stripGrabOffset = 0;

    // The plot panel's shared state. CurveColor is read by the plot job's thread.
    std::atomic<TColor> CurveColor = kBlue;
    bool GuidesActive = false;
    bool OriginDrag = false;
    std::optional<QRect> m_pointerConfinement;  // screen rectangle the pointer is kept in
    bool m_plotJobStarted = false;              // from the draw click until the job enables the commands
    std::unique_ptr<PlotPanelHost> m_plotHost;
};
