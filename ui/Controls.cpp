// The small widgets the windows are built from: keypad buttons, edit boxes, status lines, shapes,
// the resize strip and the plot picture.
#include "ui/Controls.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QValidator>

#include <limits>

SpeedButton::SpeedButton(const QString& caption, QWidget* parent) : QToolButton(parent) {
    setText(caption);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void SpeedButton::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(this);
    QToolButton::mouseMoveEvent(event);
}

namespace {

// Refuses a text longer than the limit, so that the line edit undoes the whole edit. The line
// edit's own limit would cut a paste silently instead; it is set beyond ours.
class LengthLimit : public QValidator {
public:
    LengthLimit(EditBox* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int&) const override {
        if (input.size() <= EditBox::kMaxLength) return Acceptable;
        emit m_edit->tooLong();
        return Invalid;
    }

private:
    EditBox* m_edit;
};

}  // namespace

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new LengthLimit(this));
}

bool EditBox::Append(const QString& text) {
    if (this->text().size() + text.size() > kMaxLength) {
        emit tooLong();
        return false;
    }
    setText(this->text() + text);
    return true;
}

bool EditBox::event(QEvent* event) {
    // The window's Ctrl+U, Ctrl+I and Ctrl+R take precedence over the edit box's own key bindings
    // (with Unix key bindings a line edit claims Ctrl+U to delete the whole line).
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier &&
            (key->key() == Qt::Key_U || key->key() == Qt::Key_I || key->key() == Qt::Key_R)) {
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void EditBox::focusInEvent(QFocusEvent* event) {
    const int caret = cursorPosition();
    QLineEdit::focusInEvent(event);
    // QLineEdit selects everything when Tab or a shortcut brings the focus; these boxes keep the
    // caret where it was. A selection the box already had stays.
    const Qt::FocusReason reason = event->reason();
    const bool selectsAll =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (selectsAll && hasSelectedText()) {
        deselect();
        setCursorPosition(caret);
    }
    emit entered();
}

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setIndent(2);
    setTextFormat(Qt::PlainText);
}

PanelStatusBar::PanelStatusBar(const QVector<int>& widths, QWidget* parent) : QFrame(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < widths.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panel->setFixedWidth(widths[i]);
        layout->addWidget(panel);
        m_panels.append(panel);
    }
    layout->addStretch(1);
}

QString PanelStatusBar::PanelText(int index) const { return m_panels.at(index)->text(); }

void PanelStatusBar::SetPanelText(int index, const QString& text) { m_panels.at(index)->setText(text); }

ShapeLine::ShapeLine(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ShapeLine::SetPenColor(const QColor& color) {
    m_penColor = color;
    update();
}

void ShapeLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QPen pen(m_penColor, 1, Qt::DotLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    if (width() >= height()) {
        painter.drawLine(0, 0, width() - 1, 0);
    } else {
        painter.drawLine(0, 0, 0, height() - 1);
    }
}

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {}

void PictureControl::SetPicture(const QPixmap& picture) {
    m_picture = picture;
    update();
}

void PictureControl::paintEvent(QPaintEvent*) {
    if (m_picture.isNull()) return;
    QPainter painter(this);
    const QSize size = m_picture.deviceIndependentSize().toSize();
    painter.drawPixmap((width() - size.width()) / 2, (height() - size.height()) / 2, m_picture);
}

void PictureControl::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown) onMouseDown(event);
}

void PictureControl::mouseMoveEvent(QMouseEvent* event) {
    if (onMouseMove) onMouseMove(event);
}

void PictureControl::mouseReleaseEvent(QMouseEvent* event) {
    if (onMouseUp) onMouseUp(event);
}

void PictureControl::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt turns the second press of a double-click into this event alone; the handlers see the
    // double-click and then that press, as a held second click must still press.
    if (onDoubleClick) onDoubleClick(event);
    if (onMouseDown) onMouseDown(event);
}

PlotPicture::PlotPicture(int width, int height, QWidget* parent)
    : PictureControl(parent), m_canvas(std::make_unique<QImageCanvas>(width, height)) {
    setFixedSize(width, height);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_canvas->SetChangedCallback([this] { update(); });
    // The screen draws the record again when some screen is denser than the picture; a screen
    // that comes later finds the record begun late (ScreenReplay shows what it lacks scaled up).
    WantRecordAt(qGuiApp->devicePixelRatio());
}

void PlotPicture::WantRecordAt(qreal ratio) {
    if (ratio != 1.0) m_canvas->Record().SetWanted(CanvasRecord::Reader::Screen, true);
}

void PlotPicture::paintEvent(QPaintEvent*) {
    // The first paint makes the image (unless a drawing came first): the calculator layout shows
    // none of the picture, and start-up neither fills nor draws it.
    WantRecordAt(devicePixelRatioF());
    QPainter painter(this);
    // On a high-density screen the same drawings at the screen's resolution; the picture itself
    // (what the plot reads and the export saves) keeps its 512 × 358 pixels.
    painter.drawImage(QRect(0, 0, Image().width(), Image().height()),
                      m_canvas->DeviceImage(devicePixelRatioF()));
}

void PlotPicture::changeEvent(QEvent* event) {
    // The picture looks the same enabled or disabled: a plot job disables it only to keep the
    // mouse away, and repainting the whole picture twice per plot would take time from the plot.
    if (event->type() == QEvent::EnabledChange) return;
    PictureControl::changeEvent(event);
}

KeypadPanel::KeypadPanel(QPoint origin, int columns, int rows, int cellWidth, int cellHeight, QWidget* parent)
    : QFrame(parent),
      m_origin(origin),
      m_columns(columns),
      m_rows(rows),
      m_cellWidth(cellWidth),
      m_cellHeight(cellHeight) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

QPoint KeypadPanel::CellPosition(int column, int row) const {
    return m_origin + QPoint(1 + column * (m_cellWidth + 1), 1 + row * (m_cellHeight + 1));
}

void KeypadPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0, 128, 128));
    const int right = m_origin.x() + m_columns * (m_cellWidth + 1);
    const int bottom = m_origin.y() + m_rows * (m_cellHeight + 1);
    for (int column = 0; column <= m_columns; ++column) {
        const int x = m_origin.x() + column * (m_cellWidth + 1);
        painter.drawLine(x, m_origin.y(), x, bottom);
    }
    for (int row = 0; row <= m_rows; ++row) {
        const int y = m_origin.y() + row * (m_cellHeight + 1);
        painter.drawLine(m_origin.x(), y, right, y);
    }
}
