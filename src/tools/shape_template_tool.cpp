/*
 * Turns a drag into a new figure shaped like the chosen template. A press loads the template into
 * m_template, each move stretches it afresh into m_path, which also serves as the preview, and the
 * release takes that path from canvas to scene coordinates and commits it. Nothing reaches the
 * scene's figures before the release, so cancelling only has to drop the path.
 */
#include "tools/shape_template_tool.h"

#include "figures/editing/tool_ids.h"
#include "foundation/geometry/transform.h"
#include "tools/shape_templates.h"

#include <algorithm>
#include <cstdlib>

CSpecialGraphicTool::CSpecialGraphicTool(CToolSite& site)
    : CCreationTool(site, kToolSpecialGraph, "SPECIAL_GRAPH", "Special Graphics",
                    "Create Special Graphics Object") {}

void CSpecialGraphicTool::SetSelectedShape(int index) {
    if (index >= 0 && index < kSpecialGraphicCount)
        m_selected = index;
}

// The output is cleared before the shape is read, so the two must be different objects.
void CSpecialGraphicTool::StretchTemplate(const CBezierPath& shape, const POINT& press,
                                          const POINT& corner, CBezierPath& out) {
    out.Reset();
    out.SetClosed(1);
    if (shape.nodes.empty())
        return;
    float left = shape.nodes.front().anchor.x, right = left;
    float top = shape.nodes.front().anchor.y, bottom = top;
    // Handles count towards the bounds as well as anchors, so a curve whose handles reach outside
    // it is drawn smaller within the rectangle.
    for (const CBezierNode& n : shape.nodes)
        for (const CFPoint& p : {n.anchor, n.inHandle, n.outHandle}) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    // The margin also keeps both sides at 16 or more, so the divisions below never meet a zero. A
    // shape from 0 to 100 measures 116; a drag from 0 to 232 scales it by 2 and places it from 16
    // to 216.
    left -= 8, top -= 8, right += 8, bottom += 8;
    const CFPoint centre((left + right) / 2, (top + bottom) / 2);
    // The subtraction is done in double so that distant points cannot overflow an int. The sign is
    // kept, which is what mirrors the shape.
    const float sx = float(double(corner.x) - press.x) / (right - left);
    const float sy = float(double(corner.y) - press.y) / (bottom - top);
    const CFPoint to(float((double(press.x) + corner.x) / 2),
                     float((double(press.y) + corner.y) / 2));
    auto map = [&](const CFPoint& p) {
        return CFPoint((p.x - centre.x) * sx + to.x, (p.y - centre.y) * sy + to.y);
    };
    out.nodes = shape.nodes;
    for (CBezierNode& n : out.nodes) {
        n.anchor = map(n.anchor);
        n.inHandle = map(n.inHandle);
        n.outHandle = map(n.outHandle);
    }
}

bool CSpecialGraphicTool::OnButtonDown(const CToolEvent& event) {
    std::string error;
    // The template is read again at each press, so a newly chosen shape or a changed file takes
    // effect with the next drag.
    if (!LoadSpecialGraphicTemplate(SpecialGraphicName(m_selected), m_template, error)) {
        // Without its template the press still selects, as a click does.
        m_site.ShowStatusText(SpecialGraphicName(m_selected) + ": " + error);
        SelectFigureAtPoint(m_site, event);
        return true;
    }
    m_dragging = true;
    m_press = m_last = POINT{event.x, event.y};
    StretchTemplate(m_template, m_press, m_last, m_path);
    m_site.Redraw();
    return true;
}

bool CSpecialGraphicTool::OnMouseMove(const CToolEvent& event) {
    if (!m_dragging)
        return false;
    m_last = DragCorner(m_press, POINT{event.x, event.y}, (event.flags & CToolEvent::kShift) != 0);
    StretchTemplate(m_template, m_press, m_last, m_path);
    m_site.Redraw();
    return true;
}

bool CSpecialGraphicTool::OnButtonUp(const CToolEvent& event) {
    if (!m_dragging)
        return false;
    // Takes in the release point, and must run while m_dragging is still set, as the move handler
    // ignores events otherwise.
    OnMouseMove(event);
    m_dragging = false;
    const bool click = std::llabs(int64_t(m_last.x) - m_press.x) <= 1 &&
                       std::llabs(int64_t(m_last.y) - m_press.y) <= 1;
    if (click) {
        m_path.Reset();
        SelectFigureAtPoint(m_site, event);
        return true;
    }
    CMatrix3 inverse;
    event.view.BuildInverseMatrix(inverse);
    m_path.Transform(inverse);
    m_site.ShowStatusText("Create objects!");
    CommitCurverFigure(m_site, m_path);
    m_site.ShowStatusText("");
    m_path.Reset();
    return true;
}

bool CSpecialGraphicTool::OnCancel() {
    if (!m_dragging)
        return false;
    m_dragging = false;
    m_path.Reset();
    m_site.Redraw();
    return true;
}

const CBezierPath* CSpecialGraphicTool::PreviewPath() const {
    return m_dragging ? &m_path : nullptr;
}
