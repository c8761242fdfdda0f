/*
 * Clips a polygon against the four sides of a rectangle in one pass, without building a polygon
 * between the stages. Each point is fed to the first stage, and what a stage lets through goes
 * straight on to the next, the last one collecting the output. The stages share no polygon, only
 * their own first and last point, which are needed to find crossings and to close the outline at
 * the end.
 */
#include "foundation/mesh/rect_clipper.h"

#include "foundation/mesh/triangulator.h"

bool CRectClipper::Inside(int stage, const CFPoint& p) const {
    // Written as "not outside" so that NaN coordinates count as inside.
    switch (stage) {
    case 0:
        return !(p.x < m_rect.left);
    case 1:
        return !(p.x > m_rect.right);
    case 2:
        return !(p.y < m_rect.top);
    default:
        return !(p.y > m_rect.bottom);
    }
}

CFPoint CRectClipper::Crossing(int stage, const CFPoint& from, const CFPoint& to) const {
    // One end is inside and the other outside, so the segment is not
    // parallel to the stage's line and the slope below is finite.
    if (stage < 2) {
        const float line = stage == 0 ? m_rect.left : m_rect.right;
        const float k = (to.y - from.y) / (to.x - from.x);
        // With the line at x = 10, from (0, 0) and to (20, 40), k is 2 and y is 2 * (10 - 20) + 40
        // = 20.
        return CFPoint(line, k * (line - to.x) + to.y);
    }
    const float line = stage == 2 ? m_rect.top : m_rect.bottom;
    if (from.x == to.x)
        return CFPoint(to.x, line);
    const float k = (to.y - from.y) / (to.x - from.x);
    return CFPoint((line - to.y) / k + to.x, line);
}

void CRectClipper::Emit(int stage, const CFPoint& p) {
    if (stage == 3) {
        m_output.push_back(p);
        return;
    }
    Feed(stage + 1, p);
}

void CRectClipper::Feed(int stage, const CFPoint& p) {
    if (!m_hasFirst[stage]) {
        m_hasFirst[stage] = true;
        m_first[stage] = p;
    } else if (Inside(stage, m_last[stage]) != Inside(stage, p)) {
        // The crossing goes out before the point itself, which keeps the output in outline order.
        Emit(stage, Crossing(stage, m_last[stage], p));
    }
    m_last[stage] = p;
    if (Inside(stage, p))
        Emit(stage, p);
}

int CRectClipper::Clip() {
    m_output.clear();
    for (bool& has : m_hasFirst)
        has = false;
    for (const CFPoint& p : m_source.points)
        Feed(0, p);
    // Closing must run from stage 0 upwards: a closing crossing is fed to the later stages and can
    // change their last point.
    for (int stage = 0; stage < 4; ++stage) {
        if (!m_hasFirst[stage])
            continue;
        if (Inside(stage, m_last[stage]) != Inside(stage, m_first[stage]))
            Emit(stage, Crossing(stage, m_last[stage], m_first[stage]));
    }
    if (m_output.empty())
        return 0;
    m_destination.points = m_output;
    return int(m_output.size());
}

void ClipTriangleToRect(const CFPoint& a, const CFPoint& b, const CFPoint& c, const CFRect& rect,
                        std::vector<CClipPolygon>& out) {
    const CClipPolygon triangle({a, c, b});
    CClipPolygon clipped;
    CRectClipper clipper(triangle, clipped);
    clipper.SetRect(rect);
    if (clipper.Clip() == 0)
        return;
    TriangulatePolygons({clipped}, out);
}
