/*
 * Turns pointer presses, moves and releases on the timeline into one drag at a time: of the
 * marker, keys, spans or the view. Press picks the drag from what was hit and prepares undo, Move
 * applies each step, and Release applies the last one, sets the current frame and returns to idle.
 * The returned bits tell the caller what to refresh; 0 means the event was ignored. The scene owns
 * the current frame, and SyncFrame copies it into the session.
 */
#include "scene/timeline_track_session.h"

#include "figures/animation/key_track.h"
#include "scene/scene_manager.h"

#include <algorithm>

CTimelineTrackSession::CTimelineTrackSession(CTimelineTree& tree, CKeyFrameSelection& selection)
    : m_tree(tree), m_selection(selection), m_undo(tree.Scene()) {
    SyncFrame();
}

// The marker x is compared as well as the frame, because a new scale moves the marker while the
// frame stays the same.
bool CTimelineTrackSession::SyncFrame() {
    const int frame = m_tree.Scene().GetCurrentFrame();
    const int x = FrameToX(frame, m_scale);
    if (frame == m_frame && x == m_markerX)
        return false;
    m_frame = frame;
    m_markerX = x;
    return true;
}

CTrackHit CTimelineTrackSession::HitTest(const POINT& point) {
    // The marker is tested before the tree, so it wins where both lie under the pointer. Its hit
    // carries a null row and key -1, so code handling it must not use the row.
    const RECT marker = RulerMarkerRect(FrameToX(m_frame, m_scale), m_scroll, 0);
    if (point.x >= marker.left && point.x < marker.right && point.y >= marker.top &&
        point.y < marker.bottom)
        return CTrackHit{nullptr, -1, TrackZone::Marker};
    return m_tree.HitTestTrack(point, m_scroll, m_scale);
}

uint32_t CTimelineTrackSession::Press(const POINT& point, bool ctrl) {
    if (m_drag != TrackDrag::Idle)
        return 0;
    m_last = point;
    const CTrackHit hit = HitTest(point);
    uint32_t effect = kTrackRedraw;
    switch (hit.zone) {
    case TrackZone::Key: {
        m_drag = TrackDrag::Keys;
        if (!ctrl)
            m_selection.DeselectAllKeys();
        // The returned x becomes the anchor from which Move counts whole frames. The key's time is
        // stored separately, because Release needs it even if the key has since been replaced.
        m_anchorX = m_selection.AddSelectedKey(*hit.row, hit.key, m_scale);
        m_keyRow = hit.row;
        m_keyTime = hit.row->track->GetKey(hit.key)->GetTime();
        m_keyDelta = 0;
        CGraph* figure = m_tree.GetOwnerFigure(*hit.row);
        if (figure && m_tree.Scene().GetCurrentObject() != figure) {
            m_tree.Scene().SelectOnly(*figure);
            effect |= kTrackFiguresChanged;
        }
        // Undo is only prepared here; Move begins it once the drag crosses into another frame.
        m_undo.Prepare(m_selection.GetKeyFigureIndices());
        break;
    }
    case TrackZone::None:
        m_selection.DeselectAllKeys();
        m_selection.ClearSpans();
        // Returning before m_drag is set leaves the session idle, so later Move and Release calls
        // do nothing while the caller runs the rubber band.
        if (ctrl)
            return effect | kTrackStartRubberBand;
        m_drag = TrackDrag::Pan;
        break;
    case TrackZone::Marker:
        m_drag = TrackDrag::Marker;
        m_markerX = FrameToX(m_frame, m_scale);
        break;
    case TrackZone::SpanStart:
    case TrackZone::SpanBar:
    case TrackZone::SpanEnd:
        m_drag = TrackDrag::Spans;
        m_spanRowId = hit.row->id;
        if (m_selection.SelectSpan(ctrl, hit, m_scale))
            effect |= kTrackFiguresChanged;
        m_undo.Prepare(m_selection.GetSpanFigureIndices());
        break;
    }
    return effect;
}

uint32_t CTimelineTrackSession::Move(const POINT& point) {
    const int dx = point.x - m_last.x;
    uint32_t effect = kTrackRedraw;
    CSceneManager& scene = m_tree.Scene();
    switch (m_drag) {
    case TrackDrag::Marker: {
        // The position is kept in pixels so that small steps add up: at scale 1 a frame is 20
        // pixels wide, and single-pixel moves would otherwise never reach the next one. The lower
        // bound is the margin, which is frame 0.
        m_markerX = std::max(m_markerX + dx, kTimelineMargin);
        m_frame = XToFrame(m_markerX, m_scale);
        const int count = scene.GetFrameCount();
        if (m_frame >= count) {
            m_frame = std::max(count - 1, 0);
            m_markerX = FrameToX(m_frame, m_scale);
        }
        scene.SetCurrentFrame(m_frame, true);
        effect |= kTrackFrameChanged;
        break;
    }
    case TrackDrag::Keys: {
        // The anchor's frame must be read before MoveSelectedKeys, as the difference afterwards is
        // what the keys moved. At scale 32, an anchor going from x 46 to 51 goes from frame 9 to
        // 17 and adds 8 to m_keyDelta.
        const int before = XToFrame(m_anchorX, m_scale);
        if (XToFrame(m_anchorX + dx, m_scale) != before)
            m_undo.BeginPrepared();
        m_selection.MoveSelectedKeys(dx, m_anchorX, m_scale);
        m_keyDelta += XToFrame(m_anchorX, m_scale) - before;
        break;
    }
    case TrackDrag::Pan:
        SetScroll(m_scroll - dx);
        effect |= kTrackScrolled;
        break;
    case TrackDrag::Spans:
        // Without a step sideways nothing moves: the frame at a span's
        // drawn x can lie a frame before its own when a pixel is not a
        // whole number of frames.
        if (dx == 0)
            break;
        m_undo.BeginPrepared();
        m_selection.DragSpans(dx, m_scale);
        m_tree.UpdateRootLabel();
        break;
    case TrackDrag::Idle:
        return 0;
    }
    // Each Move handles only the distance since the one before, so the point is stored even when a
    // span drag had no sideways step.
    m_last = point;
    return effect;
}

uint32_t CTimelineTrackSession::Release(const POINT& point) {
    if (m_drag == TrackDrag::Idle)
        return 0;
    // The release point may differ from the last move, so it is applied as a final step before the
    // results are read.
    uint32_t effect = Move(point) | kTrackRedraw;
    CSceneManager& scene = m_tree.Scene();
    switch (m_drag) {
    case TrackDrag::Marker:
        scene.SetCurrentFrame(m_frame, true);
        effect |= kTrackFrameChanged;
        break;
    case TrackDrag::Keys: {
        // The pressed key, where the drag left it, becomes the current
        // frame; a key another one replaced on the way is gone.
        const int time = std::max(m_keyTime + m_keyDelta, 0);
        CKeyTrack* track = m_keyRow ? m_keyRow->track : nullptr;
        for (int i = 0; track && i < track->GetKeyCount(); ++i) {
            if (track->GetKey(i)->GetTime() == time) {
                scene.SetCurrentFrame(time, true);
                break;
            }
        }
        m_undo.End();
        effect |= kTrackFrameChanged;
        break;
    }
    case TrackDrag::Spans:
        // If the row is no longer found, the current frame stays as it is, but the undo pair is
        // still ended below.
        if (CTCItem* row = m_tree.FindRowById(m_spanRowId)) {
            // The root's right handle set the project's length: its last
            // frame becomes current, as a figure's does below, so a shorter
            // project keeps no current frame past its end.
            if (row == &m_tree.Root()) {
                if (row->dragZone == kSpanZoneEnd)
                    scene.SetCurrentFrame(scene.GetFrameCount() - 1, true);
            } else if (CGraph* figure = m_tree.GetOwnerFigure(*row)) {
                if (row->dragZone == kSpanZoneStart)
                    scene.SetCurrentFrame(figure->GetStartFrame(), true);
                else if (row->dragZone == kSpanZoneEnd)
                    scene.SetCurrentFrame(figure->GetEndFrame() - 1, true);
            }
        }
        m_undo.End();
        effect |= kTrackFrameChanged;
        break;
    case TrackDrag::Pan:
    case TrackDrag::Idle:
        break;
    }
    // The drag state is cleared first, then SyncFrame picks up the frame chosen above, so the
    // marker follows a released key or span edge.
    m_drag = TrackDrag::Idle;
    m_keyRow = nullptr;
    SyncFrame();
    return effect;
}

// Serves the rubber band that Press asked for. It changes only the selection, with no drag state
// or undo involved.
uint32_t CTimelineTrackSession::RubberSelect(const RECT& rect) {
    uint32_t effect = kTrackRedraw;
    if (m_selection.RubberSelect(rect, m_scroll, m_scale))
        effect |= kTrackFiguresChanged;
    return effect | kTrackFiguresChanged;
}
