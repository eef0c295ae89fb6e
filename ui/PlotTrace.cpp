// The keyboard trace of the plot picture.
#include "ui/PlotTrace.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "plot/CurveColumns.h"
#include "plot/JCoordinate.h"
#include "ui/Boxes.h"

namespace {

constexpr int kLongStep = 10;
constexpr int kMarkRadius = 4;

// The mark: the traced column as a dotted line over the picture, and a ring round the chosen curve.
// The pointer passes through it to the picture.
class TraceMark : public QWidget {
public:
    explicit TraceMark(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("TraceMark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    void Show(int column, int row) {
        m_column = column;
        m_row = row;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QPen pen(QColor(Qt::red), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.drawLine(m_column, 0, m_column, height() - 1);
        if (m_row < 0) return;
        pen.setStyle(Qt::SolidLine);
        pen.setWidth(2);
        painter.setPen(pen);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawEllipse(QPointF(m_column + 0.5, m_row + 0.5), kMarkRadius, kMarkRadius);
    }

private:
    int m_column = 0;
    int m_row = -1;
};

}  // namespace

PlotTrace::PlotTrace(QWidget* picture, std::function<std::vector<CanvasCall>()> curves,
                     std::function<void(const QString&)> say, std::function<void()> leave)
    : QObject(picture),
      m_picture(picture),
      m_curves(std::move(curves)),
      m_say(std::move(say)),
      m_leave(std::move(leave)) {
    // The keyboard reaches the picture; a click still gives it no focus.
    picture->setFocusPolicy(Qt::TabFocus);
    m_mark = new TraceMark(picture->parentWidget());
    picture->installEventFilter(this);
}

PlotTrace::~PlotTrace() { delete m_mark.data(); }

CurveColumns PlotTrace::Curves() const {
    return CurveColumns(m_curves(), m_picture->width(), m_picture->height());
}

bool PlotTrace::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_picture) return false;
    bool used = false;
    ReportErrors([&] {
        switch (event->type()) {
            case QEvent::FocusIn:
                if (m_column < 0) {
                    const int origin = JCoordinate::Instance().GetOrigin().X;
                    m_column = origin >= 0 && origin < m_picture->width() ? origin : m_picture->width() / 2;
                }
                m_curve = 0;
                PlaceMark(true);
                SpeakColumn();
                break;
            case QEvent::FocusOut: PlaceMark(false); break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Hide: PlaceMark(m_picture->hasFocus() && m_picture->isVisible()); break;
            case QEvent::KeyPress: Key(static_cast<QKeyEvent&>(*event), used); break;
            default: break;
        }
    });
    return used;
}

void PlotTrace::Key(const QKeyEvent& event, bool& used) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) return;
    const int step = modifiers == Qt::ShiftModifier ? kLongStep : 1;
    used = true;
    switch (event.key()) {
        case Qt::Key_Left: MoveTo(m_column - step); break;
        case Qt::Key_Right: MoveTo(m_column + step); break;
        case Qt::Key_Home: MoveTo(0); break;
        case Qt::Key_End: MoveTo(m_picture->width() - 1); break;
        case Qt::Key_Up: ChooseCurve(-1); break;
        case Qt::Key_Down: ChooseCurve(1); break;
        case Qt::Key_Escape: m_leave(); break;
        default: used = false;
    }
}

void PlotTrace::MoveTo(int column) {
    m_column = std::clamp(column, 0, m_picture->width() - 1);
    m_curve = 0;
    PlaceMark(true);
    SpeakColumn();
}

void PlotTrace::ChooseCurve(int step) {
    const std::vector<int> rows = Curves().CurveRows(m_column);
    if (rows.empty()) {
        SpeakColumn();
        return;
    }
    m_curve = std::clamp(m_curve + step, 0, int(rows.size()) - 1);
    PlaceMark(true);
    const std::vector<int> chosen{rows[std::size_t(m_curve)]};
    m_say(QString::fromStdString(TraceText(JCoordinate::Instance(), m_column, chosen)) +
          QStringLiteral("，第 %1 条，共 %2 条").arg(m_curve + 1).arg(rows.size()));
}

void PlotTrace::SpeakColumn() {
    const std::vector<int> rows = Curves().CurveRows(m_column);
    m_say(QString::fromStdString(TraceText(JCoordinate::Instance(), m_column, rows)));
}

void PlotTrace::PlaceMark(bool shown) {
    if (!m_mark) return;
    if (!shown) {
        m_mark->hide();
        return;
    }
    const std::vector<int> rows = Curves().CurveRows(m_column);
    const int row = rows.empty() ? -1 : rows[std::size_t(std::clamp(m_curve, 0, int(rows.size()) - 1))];
    m_mark->setGeometry(m_picture->geometry());
    static_cast<TraceMark*>(m_mark.data())->Show(m_column, row);
    m_mark->show();
    m_mark->raise();
}
