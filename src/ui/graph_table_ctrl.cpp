/*
 * Draws a curve over a grid with axes and lets the user edit it with the mouse, the Delete key and
 * a context menu. The curve object holds the points, the selection, the origin and the zoom; the
 * control converts between window pixels and curve values and passes the edits on. What a press
 * hits decides what the moves after it do: drag the selected point, or pan the graph when neither
 * a point nor the curve was hit. Edits are followed by NotifyChanged, panning is not.
 */
#include "ui/graph_table_ctrl.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace {

const QColor kGridColour(200, 200, 200);
const QColor kAxisColour(255, 0, 0);
constexpr int kPointHalf = 3; // the point squares are 7 x 7

} // namespace

CGraphTableCtrl::CGraphTableCtrl(QWidget* parent, int id, uint32_t style, const QString& text)
    : CCustomControl(parent, id, style, text) {
    m_font.setFamily(QStringLiteral("MS Sans Serif"));
    m_font.setPixelSize(16);
    m_font.setWeight(QFont::Medium);
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on hover.
    setMouseTracking(true);
    m_curve.SetOrigin(24, height() - 32);
}

void CGraphTableCtrl::resizeEvent(QResizeEvent* event) {
    CCustomControl::resizeEvent(event);
    // The default origin follows the bottom edge, leaving room for the labels; once SetCurve has
    // brought a curve, its own origin stays.
    if (!m_curveSet)
        m_curve.SetOrigin(24, height() - 32);
}

void CGraphTableCtrl::SetCurve(const CCurve& curve) {
    m_curve = curve;
    m_curveSet = true;
    // The curve arrives with an origin of its own, which may have been chosen for another window
    // size.
    ClampToClient();
    update();
}

void CGraphTableCtrl::ClampToClient() {
    m_curve.ClampOrigin(RECT{0, 0, width(), height()});
}

// Only shifts the point; y still grows downwards, unlike curve values. With the origin at (24,
// 168), the window point (30, 160) becomes (6, -8).
POINT CGraphTableCtrl::FromOrigin(const QPoint& p) const {
    const CFPoint origin = m_curve.GetOrigin();
    return POINT{p.x() - int(origin.x), p.y() - int(origin.y)};
}

QPoint CGraphTableCtrl::ValueToWindow(const CFPoint& value) const {
    int grid[2];
    m_curve.GetGridStep(grid);
    const CFPoint scale = m_curve.GetPixelScale();
    // The pixel scale is the size of one grid step, so dividing by the step gives pixels per unit.
    // With a step of 10, a scale of 20 and the origin at (24, 168), the value (15, 5) lands at (24
    // + 30, 168 - 10) = (54, 158).
    const float px = scale.x / float(grid[0]), py = scale.y / float(grid[1]);
    const CFPoint origin = m_curve.GetOrigin();
    return QPoint(int(value.x * px) + int(origin.x), int(origin.y) - int(value.y * py));
}

void CGraphTableCtrl::RunCommand(int command) {
    switch (command) {
    case kCommandDelete:
        m_curve.DeleteSelected();
        break;
    case kCommandReset:
        m_curve.Reset();
        break;
    case kCommandZoomOutX:
        m_curve.ZoomX(false);
        break;
    case kCommandZoomOutY:
        m_curve.ZoomY(false);
        break;
    case kCommandZoomInX:
        m_curve.ZoomX(true);
        break;
    case kCommandZoomInY:
        m_curve.ZoomY(true);
        break;
    default:
        // "Normal Scale" and unknown commands change nothing.
        return;
    }
    // Zooming counts as a change as well, and the notice goes out whether or not the command
    // altered anything.
    NotifyChanged();
    update();
}

void CGraphTableCtrl::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setFont(m_font);
    int grid[2];
    m_curve.GetGridStep(grid);
    const RECT bounds = m_curve.GetBounds();
    const CFPoint scale = m_curve.GetPixelScale();
    const float px = scale.x / float(grid[0]), py = scale.y / float(grid[1]);
    const CFPoint origin = m_curve.GetOrigin();
    const auto wx = [&](float x) { return qreal(x * px + origin.x); };
    const auto wy = [&](float y) { return qreal(origin.y - y * py); };
    const QFontMetrics metrics(m_font);

    // The step must be positive or the loop would not end. The red axis appears only if the steps
    // land on 0: from -100 a step of 25 does, while a step of 30 goes from -10 to 20.
    for (int x = bounds.left; x <= bounds.right; x += grid[0]) {
        painter.setPen(QPen(x == 0 ? kAxisColour : kGridColour, 0));
        painter.drawLine(QPointF(wx(float(x)), wy(float(bounds.top))),
                         QPointF(wx(float(x)), wy(float(bounds.bottom))));
        const QString label = QString::number(x);
        const int w = metrics.horizontalAdvance(label);
        painter.setPen(Qt::blue);
        // drawText takes the baseline, so adding the ascent puts the top of the label at the
        // origin's height.
        painter.drawText(QPointF(wx(float(x)) - w / 2.0, origin.y + metrics.ascent()), label);
    }
    // Bounds are in curve values, so top is the smallest y and gives the lowest line on screen.
    for (int y = bounds.top; y <= bounds.bottom; y += grid[1]) {
        painter.setPen(QPen(y == 0 ? kAxisColour : kGridColour, 0));
        painter.drawLine(QPointF(wx(float(bounds.left)), wy(float(y))),
                         QPointF(wx(float(bounds.right)), wy(float(y))));
        // The loop over x has already written the 0 at the origin.
        if (y == 0)
            continue;
        const QString label = QString::number(y);
        const int w = metrics.horizontalAdvance(label);
        painter.setPen(Qt::blue);
        // Left of the axis; a label wider than the graph's left margin goes
        // just right of it instead, where it is not cut off.
        const qreal left = origin.x - 1 - w >= 0 ? origin.x - 1 - w : origin.x + 3;
        painter.drawText(QPointF(left, wy(float(y)) - 8 + metrics.ascent()), label);
    }

    const std::vector<CFPoint>& points = m_curve.GetPoints();
    QPolygon line;
    // The line runs level from the left bound to the first point and from the last point to the
    // right bound. front and back need at least one point.
    line << QPoint(int(wx(float(bounds.left))), ValueToWindow(points.front()).y());
    for (const CFPoint& p : points)
        line << ValueToWindow(p);
    line << QPoint(int(wx(float(bounds.right))), ValueToWindow(points.back()).y());
    painter.setPen(QPen(Qt::black, 0));
    painter.drawPolyline(line);
    for (size_t i = 0; i < points.size(); ++i) {
        const QPoint at = ValueToWindow(points[i]);
        const QRect square(at.x() - kPointHalf, at.y() - kPointHalf, 2 * kPointHalf + 1,
                           2 * kPointHalf + 1);
        // drawRect's outline reaches one pixel past the given width and height, so the rectangle
        // is shrunk by one to cover the same 7 x 7 pixels as the filled square.
        if (int(i) == m_curve.GetSelected())
            painter.fillRect(square, Qt::red);
        else
            painter.drawRect(square.adjusted(0, 0, -1, -1));
    }
}

void CGraphTableCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        CCustomControl::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    const POINT m = FromOrigin(p);
    m_dragging = false;
    // A hit also selects the point, which is what DragSelected moves later.
    if (m_curve.HitTest(m.x, m.y) >= 0) {
        m_dragging = true;
    } else if (m_curve.InsertPointAt(m)) {
        update();
        NotifyChanged();
        setCursor(Qt::CrossCursor);
        m_dragging = true;
    }
    // Pressed without dragging means that the moves pan the graph.
    m_pressed = true;
    m_last = p;
}

void CGraphTableCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (!m_pressed) {
        UpdateCursor(p);
        return;
    }
    if (p == m_last)
        return;
    if (m_dragging) {
        m_curve.DragSelected(p.y() - m_last.y());
        // Past the top or the bottom the graph scrolls with the drag.
        const CFPoint origin = m_curve.GetOrigin();
        // The origin shifts by twice the overshoot: with the mouse 5 pixels above the top it moves
        // down 10, bringing higher values into view. This happens per mouse move, so a still mouse
        // does not scroll.
        int oy = int(origin.y);
        if (p.y() < 0)
            oy += 2 * (0 - p.y());
        else if (p.y() > height())
            oy += 2 * (height() - p.y());
        m_curve.SetOrigin(int(origin.x), oy);
        ClampToClient();
        NotifyChanged();
    } else {
        const CFPoint origin = m_curve.GetOrigin();
        m_curve.SetOrigin(int(origin.x) + p.x() - m_last.x(), int(origin.y) + p.y() - m_last.y());
        ClampToClient();
    }
    // Both branches work with the distance since the last move, so this has to follow them.
    m_last = p;
    update();
}

void CGraphTableCtrl::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button leaves a running drag alone.
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        m_dragging = false;
    }
}

void CGraphTableCtrl::keyPressEvent(QKeyEvent* event) {
    // Other keys go to the base class, which lets them travel on to the parent.
    if (event->key() != Qt::Key_Delete) {
        CCustomControl::keyPressEvent(event);
        return;
    }
    m_curve.DeleteSelected();
    NotifyChanged();
    update();
}

void CGraphTableCtrl::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const std::pair<const char*, int> items[] = {
        {"Delete", kCommandDelete},
        {"Reset", kCommandReset},
        {"Zoom Out X Value", kCommandZoomOutX},
        {"Zoom Out Y Value", kCommandZoomOutY},
        {"Normal Scale", kCommandNormalScale},
        {"Zoom In X Value", kCommandZoomInX},
        {"Zoom In Y Value", kCommandZoomInY},
    };
    for (const auto& [name, command] : items) {
        // A lambda cannot capture a structured binding before C++20, hence the plain copy.
        const int id = command;
        connect(menu.addAction(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, id] { RunCommand(id); });
    }
    // exec returns only when the menu has closed, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

// Tests in the same order as a press, so the cursor shows what a press would do: drag, insert or
// pan. Points lie on the curve, so they must be tested first.
void CGraphTableCtrl::UpdateCursor(const QPoint& p) {
    const POINT m = FromOrigin(p);
    // The hit test selects the point under the cursor, as a press would.
    if (m_curve.HitTest(m.x, m.y) >= 0)
        setCursor(Qt::SizeVerCursor);
    else if (m_curve.IsOverCurve(m))
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}
