// The window from the keyboard alone, for a screen reader's user: the keys that reach what the
// pointer reaches, the result spoken again, and the plot picture traced and heard.
#include "ui/f1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>

#include "plot/PictureTone.h"
#include "ui/Controls.h"
#include "ui/KeypadFocus.h"
#include "ui/PlotSound.h"
#include "ui/PlotTrace.h"
#include "ui/QImageCanvas.h"

void TForm1::CreateTraceAndSound() {
    auto say = [this](const QString& text) { Announce(text); };
    // The trace reads the picture's record from the end of its axes: what was drawn since.
    Image2->Canvas().Record().SetWanted(CanvasRecord::Reader::KeyboardTrace, true);
    const auto curves = [this] {
        const std::vector<CanvasCall>& calls = Image2->Canvas().Record().Calls();
        return std::vector<CanvasCall>(calls.begin() + std::ptrdiff_t(std::min(m_axesDrawings, calls.size())),
                                       calls.end());
    };
    m_trace = new PlotTrace(Image2, curves, say, [this] { FocusCurrentEdit(false); });
    m_sound = new PlotSound(MakeAudioOutput, say, this);
}

void TForm1::PlayPicture() {
    const ToneShape shape;
    const std::vector<double> pitches = ColumnPitches(m_trace->Curves(), shape);
    if (std::all_of(pitches.begin(), pitches.end(), [](double pitch) { return pitch <= 0.0; })) {
        Announce(QStringLiteral("图象中没有曲线"));
        return;
    }
    m_sound->Play(ToneSamples(pitches, shape), shape.sampleRate);
}

void TForm1::SpeakResult() {
    Announce(Label1->text().isEmpty() ? QStringLiteral("没有结果")
                                      : QStringLiteral("结果 ") + Label1->text());
}

bool TForm1::ReaderKey(QWidget* focused, const QKeyEvent& event) {
    const int key = event.key();
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // The pages, from wherever the focus is: Ctrl+Tab and Ctrl+PageDown forward, with Shift or
    // Ctrl+PageUp back, round from the last page to the first.
    const bool ctrl =
        modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if (ctrl && Panel2->isVisible()) {
        int step = 0;
        if (key == Qt::Key_Tab || key == Qt::Key_PageDown) step = 1;
        if (key == Qt::Key_Backtab || key == Qt::Key_PageUp) step = -1;
        if (key == Qt::Key_Tab && modifiers.testFlag(Qt::ShiftModifier)) step = -1;
        if (step != 0) {
            const int count = PageControl1->count();
            PageControl1->setCurrentIndex((PageControl1->currentIndex() + step + count) % count);
            return true;
        }
    }
    if (modifiers == Qt::NoModifier && key == Qt::Key_F2) {
        SpeakResult();
        return true;
    }
    if (modifiers == Qt::NoModifier && key == Qt::Key_Escape && m_sound != nullptr && m_sound->Stop())
        return true;
    // The picture, traced or heard, while it shows.
    if (modifiers == Qt::ControlModifier && (key == Qt::Key_T || key == Qt::Key_P) && Panel5 != nullptr &&
        Image2->isVisible()) {
        if (key == Qt::Key_T) {
            Image2->setFocus(Qt::ShortcutFocusReason);
        } else {
            PlayPicture();
        }
        return true;
    }
    // Alt with a letter that no menu's access key took: nothing, where an edit box would type it.
    if (modifiers == Qt::AltModifier && qobject_cast<QLineEdit*>(focused) && !event.text().isEmpty())
        return true;
    auto* keypadKey = qobject_cast<SpeedButton*>(focused);
    if (keypadKey == nullptr || modifiers != Qt::NoModifier) return false;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: keypadKey->click(); return true;
        case Qt::Key_Escape: FocusCurrentEdit(false); return true;
        default: return MoveAmongKeys(keypadKey, key);
    }
}
