/*
 * Draws a tone curve and lets the user edit it with the mouse and keyboard. The model holds the
 * curve in widget pixels with y growing downwards; SetCurve flips and scales values into that
 * space, and GetCurve undoes it. m_setValues runs parallel to the points and keeps the exact value
 * of those not moved since SetCurve, so a round trip loses nothing to scaling. The derived control
 * adds a vertical line that picks one of a number of sources, and shares the point dragging,
 * drawing and fitting of the base.
 */
#include "ui/curver_ctrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int kPointHalf = 4; // the hit test's 8 x 8 square
// Below this many pixels a curve rectangle cannot tell points apart.
constexpr int kSmallestCurveSide = 2;

// The alpha byte is forced to opaque, so 0x00FF0000 draws as solid red instead of vanishing.
QColor FromArgb(int32_t colour) {
    return QColor::fromRgb(QRgb(uint32_t(colour) | 0xFF000000u));
}

QFont ControlFont(int pixelHeight, QFont::Weight weight) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixelHeight);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

bool Usable(const RECT& r) {
    return r.right - r.left >= kSmallestCurveSide && r.bottom - r.top >= kSmallestCurveSide;
}

} // namespace

CCurverCtrl::CCurverCtrl(QWidget* parent, int id, uint32_t style, const QString& text)
    : CCustomControl(parent, id, style, text), m_captionFont(ControlFont(12, QFont::Medium)) {
    setFocusPolicy(Qt::ClickFocus);
    // Move events are needed without a button held, or the cursor would not change on hovering.
    setMouseTracking(true);
    m_setValues.assign(m_model.curve.points.size(), std::nullopt);
    // Must come before FitCurveToRect, which replaces the curve's ranges with pixel ranges;
    // GetCurve needs the original ones to scale back.
    m_valueRanges = m_model.curve;
    FitCurveToRect();
}

// Virtual, so the derived control can choose another area. A 200 x 100 widget gives 8, 18, 192, 92
// here.
RECT CCurverCtrl::CurveRect() const {
    // Room for the caption above.
    return RECT{8, 18, width() - 8, height() - 8};
}

void CCurverCtrl::FitCurveToRect() {
    const RECT r = CurveRect();
    if (!Usable(r))
        return;
    m_model.curve.Rescale(float(r.left), float(r.right), float(r.top), float(r.bottom));
    m_model.rect = r;
}

void CCurverCtrl::resizeEvent(QResizeEvent* event) {
    CCustomControl::resizeEvent(event);
    FitCurveToRect();
}

// Loads a curve without calling NotifyCurve, so setting it from code is not reported as an edit.
// The value ranges and exact points are saved first, since the flip and the fit overwrite them in
// the model.
void CCurverCtrl::SetCurve(const CToneCurve& curve) {
    m_valueRanges = curve;
    m_setValues.assign(curve.points.begin(), curve.points.end());
    m_model.curve = curve;
    m_model.curve.FlipVertical();
    m_model.selected = -1;
    m_dragging = false;
    FitCurveToRect();
    update();
}

void CCurverCtrl::GetCurve(CToneCurve* out) const {
    *out = m_model.curve;
    out->FlipVertical();
    out->Rescale(m_valueRanges.xMin, m_valueRanges.xMax, m_valueRanges.yMin, m_valueRanges.yMax);
    // Points with a stored value return exactly as given; inserted or dragged ones have none and
    // keep the value computed from pixels.
    for (size_t i = 0; i < out->points.size() && i < m_setValues.size(); ++i) {
        if (m_setValues[i])
            out->points[i] = *m_setValues[i];
    }
}

// Rounds to the nearest pixel, so 10.6 becomes 11. An index out of range throws from at().
QPoint CCurverCtrl::PointPosition(int index) const {
    const CFPoint& p = m_model.curve.points.at(size_t(index));
    return QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
}

// Erases the point and its stored value together; otherwise GetCurve would give later points their
// neighbours' values. The index must be valid, and the caller sees to selection, repaint and
// notification.
void CCurverCtrl::RemovePoint(int index) {
    m_model.curve.points.erase(m_model.curve.points.begin() + index);
    if (size_t(index) < m_setValues.size())
        m_setValues.erase(m_setValues.begin() + index);
}

void CCurverCtrl::DeleteSelectedPoint() {
    const int selected = m_model.selected;
    // End points stay, and the first test also covers -1, no selection. With four points, deleting
    // 2 leaves 2 selected, now the end point, so another Delete does nothing.
    if (selected <= 0 || selected >= PointCount() - 1)
        return;
    // The selection keeps its number: the next point is selected.
    RemovePoint(selected);
    update();
    NotifyCurve();
}

void CCurverCtrl::DrawCaption(QPainter& painter) const {
    painter.setFont(m_captionFont);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(m_captionFont);
    // drawText takes the baseline, so the ascent puts the top of the text at the widget's top
    // edge.
    painter.drawText(QPoint(8, metrics.ascent()), Text());
}

void CCurverCtrl::DrawGrid(QPainter& painter, int rows, int columns) const {
    const RECT r = CurveRect();
    // A grid needs its two edges; fewer lines would divide by zero.
    rows = std::max(rows, 2);
    columns = std::max(columns, 2);
    painter.setPen(QPen(QColor(160, 160, 160), 0));
    for (int i = 0; i < rows; ++i) {
        // Multiplying before dividing makes the last line land exactly on the edge: 4 rows over 8
        // to 98 give 8, 38, 68 and 98.
        const int y = r.top + i * (r.bottom - r.top) / (rows - 1);
        painter.drawLine(r.left, y, r.right, y);
    }
    for (int i = 0; i < columns; ++i) {
        const int x = r.left + i * (r.right - r.left) / (columns - 1);
        painter.drawLine(x, r.top, x, r.bottom);
    }
}

void CCurverCtrl::DrawCurve(QPainter& painter) const {
    const std::vector<CFPoint> line = m_model.curve.BuildPolyline();
    QPolygonF polyline;
    for (const CFPoint& p : line)
        polyline << QPointF(p.x, p.y);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(FromArgb(m_model.colour), 1));
    painter.drawPolyline(polyline);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 0));
    for (int i = 0; i < PointCount(); ++i) {
        const QPoint at = PointPosition(i);
        const QRect square(at.x() - kPointHalf, at.y() - kPointHalf, 2 * kPointHalf,
                           2 * kPointHalf);
        if (i == m_model.selected)
            painter.fillRect(square, Qt::black);
        else
            painter.fillRect(square.adjusted(1, 1, -1, -1), Qt::white);
        // Qt's one-pixel outline extends one pixel beyond the rectangle's width and height, so
        // shrinking by one keeps the marker at 8 x 8.
        painter.drawRect(square.adjusted(0, 0, -1, -1));
    }
}

void CCurverCtrl::DrawControl(QPainter& painter) {
    painter.fillRect(rect(), ButtonFaceColour());
    DrawCaption(painter);
    // Spacing follows the shorter side: 200 x 100 gives 6 lines each way, and DrawGrid raises very
    // small counts to 2.
    const int lines = std::min(width(), height()) / 16;
    DrawGrid(painter, lines, lines);
}

void CCurverCtrl::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    DrawControl(painter);
    DrawCurve(painter);
}

// Hit kind 0 is an existing point, which moves only vertically; kind 1 is a place where a press
// inserts a point; other kinds are neither.
Qt::CursorShape CCurverCtrl::CursorFor(const QPoint& p) const {
    switch (m_model.HitTest(POINT{p.x(), p.y()}).kind) {
    case 0:
        return Qt::SizeVerCursor;
    case 1:
        return Qt::CrossCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void CCurverCtrl::UpdateCursor(const QPoint& p) {
    setCursor(CursorFor(p));
}

// Selects the point under p, or inserts one on the curve, and starts a drag. False means that
// nothing was hit or the insertion was refused, leaving the press free for other use. Only an
// insertion notifies, since selecting does not change the curve.
bool CCurverCtrl::BeginPointDrag(const QPoint& p) {
    const HitTestResult hit = m_model.HitTest(POINT{p.x(), p.y()});
    if (hit.kind == 0) {
        m_model.selected = hit.index;
    } else if (hit.kind == 1) {
        const int index = m_model.curve.InsertPoint(CFPoint(hit.x, hit.y));
        if (index < 0)
            return false;
        // The new point gets an empty entry at the same index, keeping both lists in step;
        // GetCurve will compute its value.
        m_setValues.insert(m_setValues.begin() +
                               std::min<ptrdiff_t>(index, ptrdiff_t(m_setValues.size())),
                           std::nullopt);
        m_model.selected = index;
        NotifyCurve();
    } else {
        return false;
    }
    m_dragging = true;
    m_last = p;
    update();
    return true;
}

void CCurverCtrl::DragPointTo(const QPoint& p) {
    // The point follows the pointer where it is now, not where the event
    // before left it.
    m_model.DragSelectedPoint(float(p.y()));
    // The stored value no longer matches the moved point, so it is dropped. A selection of -1
    // casts to a huge size_t and fails the test.
    if (size_t(m_model.selected) < m_setValues.size())
        m_setValues[size_t(m_model.selected)].reset();
    m_last = p;
    update();
    NotifyCurve();
}

void CCurverCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        CCustomControl::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    BeginPointDrag(event->position().toPoint());
}

void CCurverCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (!m_dragging) {
        UpdateCursor(p);
        return;
    }
    const RECT r = m_model.rect;
    const bool outside = p.x() < r.left - kDragOutMargin || p.x() > r.right + kDragOutMargin ||
                         p.y() < r.top - kDragOutMargin || p.y() > r.bottom + kDragOutMargin;
    if (outside) {
        // Dragged off the area: an inner point goes, an end point stays.
        m_dragging = false;
        const int selected = m_model.selected;
        if (selected > 0 && selected < PointCount() - 1) {
            RemovePoint(selected);
            m_model.selected = -1;
            update();
            NotifyCurve();
        }
        return;
    }
    // A press without movement thus leaves the point's exact stored value alone.
    if (p != m_last)
        DragPointTo(p);
}

void CCurverCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    CCustomControl::mouseReleaseEvent(event);
}

void CCurverCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        DeleteSelectedPoint();
        return;
    }
    CCustomControl::keyPressEvent(event);
}

// --- CTLCurverCtrl ------------------------------------------------------------

CTLCurverCtrl::CTLCurverCtrl(QWidget* parent, int id, uint32_t style, const QString& text)
    : CCurverCtrl(parent, id, style, text), m_labelFont(ControlFont(16, QFont::Normal)) {
    // During the base constructor virtual calls do not reach this class, so the curve was fitted
    // to the base's area; it is fitted again here, before the line is placed within it.
    FitCurveToRect();
    PlaceLineFromIndex();
}

RECT CTLCurverCtrl::CurveRect() const {
    const int left = 8, top = 8;
    // The strip on the right leaves room for the source count. The minimum of 16 x 16 keeps the
    // area usable at any size: a width of 300 gives a right edge of 268, a width of 20 gives 24.
    return RECT{left, top, std::max(width() - 32, left + 16), std::max(height() - 8, top + 16)};
}

void CTLCurverCtrl::SetBackground(const QColor& colour) {
    m_background = colour;
    update();
}

// The count is raised to at least 1 before it bounds the index, so a count of 0 becomes source 0
// of 1. Nothing is notified.
void CTLCurverCtrl::SetSource(int index, int count) {
    m_sourceCount = std::max(count, 1);
    m_sourceIndex = std::clamp(index, 0, m_sourceCount - 1);
    PlaceLineFromIndex();
    update();
}

// Maps the first source to the left edge and the last to one pixel inside the right. With an area
// from 8 to 268 and 27 sources, index 13 gives 8 + 259 * 13 / 26 = 137. A single source sits at
// the left, avoiding a division by zero.
void CTLCurverCtrl::PlaceLineFromIndex() {
    const RECT r = m_model.rect;
    m_lineX = r.left;
    if (m_sourceCount > 1)
        m_lineX += (r.right - r.left - 1) * m_sourceIndex / (m_sourceCount - 1);
}

void CTLCurverCtrl::MoveSource(int index) {
    index = std::clamp(index, 0, m_sourceCount - 1);
    // After clamping, a step past either end equals the current index and is not reported.
    if (index == m_sourceIndex)
        return;
    m_sourceIndex = index;
    PlaceLineFromIndex();
    update();
    SendNotify(kNotifySourceMoved);
    emit SourceMoved(m_sourceIndex);
}

void CTLCurverCtrl::resizeEvent(QResizeEvent* event) {
    CCurverCtrl::resizeEvent(event);
    // Has to follow the base call, which updates the rectangle the line is placed in.
    PlaceLineFromIndex();
}

void CTLCurverCtrl::DrawControl(QPainter& painter) {
    painter.fillRect(rect(), m_background);
    DrawCaption(painter);
    DrawGrid(painter, 4, 8);
}

void CTLCurverCtrl::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    DrawControl(painter);
    DrawCurve(painter);
    const RECT r = m_model.rect;
    painter.setPen(QPen(QColor(0, 255, 0), 0));
    painter.drawLine(m_lineX, r.top, m_lineX, r.bottom);
    painter.setFont(m_labelFont);
    painter.setPen(QColor(0, 0, 255));
    const QFontMetrics metrics(m_labelFont);
    const auto label = [&](int x, int top, const QString& text) {
        painter.drawText(QPoint(x, top + metrics.ascent()), text);
    };
    label(r.left, r.bottom - 16, QStringLiteral("Source"));
    label(r.left, r.top, QStringLiteral("Target"));
    label(width() - 30, r.bottom - 16, QString::number(m_sourceCount));
    label(m_lineX + 2, r.bottom / 2, QString::number(m_sourceIndex));
}

Qt::CursorShape CTLCurverCtrl::CursorFor(const QPoint& p) const {
    // Points and curve take precedence over the line, in the same order as mousePressEvent tries
    // them.
    if (m_model.HitTest(POINT{p.x(), p.y()}).kind != 2)
        return Qt::CrossCursor;
    if (std::abs(p.x() - m_lineX) <= kLineGrab)
        return Qt::SizeHorCursor;
    return Qt::ArrowCursor;
}

void CTLCurverCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        CCustomControl::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    if (BeginPointDrag(p))
        return;
    // Only the horizontal distance counts, so the line can be grabbed at any height where no point
    // drag begins.
    if (std::abs(p.x() - m_lineX) <= kLineGrab) {
        m_lineDragging = true;
        m_last = p;
    }
}

void CTLCurverCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (!m_dragging && !m_lineDragging) {
        UpdateCursor(p);
        return;
    }
    if (p == m_last)
        return;
    if (m_dragging) {
        // No drag-out here: the source line's control keeps its points.
        DragPointTo(p);
        return;
    }
    const RECT r = m_model.rect;
    // The line moves by the pointer's step, not to the pointer, so grabbing it slightly off centre
    // causes no jump.
    m_lineX = std::clamp(m_lineX + p.x() - m_last.x(), int(r.left), int(r.right) - 1);
    const int span = r.right - r.left - 1;
    // Inverse of PlaceLineFromIndex, rounded down: at x 267 in an area from 8 to 268, 259 * 26 /
    // 259 picks 26, the last of 27. The line stays at its pixel rather than snapping to the
    // source.
    m_sourceIndex = span > 0 ? (m_lineX - r.left) * (m_sourceCount - 1) / span : 0;
    m_last = p;
    update();
    // Sent for each pointer move of the line drag, even when the index stays the same.
    SendNotify(kNotifySourceMoved);
    emit SourceMoved(m_sourceIndex);
}

void CTLCurverCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_lineDragging = false;
    // The base ends a point drag, so both kinds of drag stop on the same release.
    CCurverCtrl::mouseReleaseEvent(event);
}

void CTLCurverCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) {
        MoveSource(m_sourceIndex - 1);
        return;
    }
    if (event->key() == Qt::Key_Right) {
        MoveSource(m_sourceIndex + 1);
        return;
    }
    // Other keys go to the base, which keeps Delete working for the selected point.
    CCurverCtrl::keyPressEvent(event);
}
