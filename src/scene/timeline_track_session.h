// The mouse on the timeline's track window as a drag session: a press
// chooses what the drag does by what it hits (the current-time marker, a
// key, a span part, empty space), moves carry it on and the release ends
// it. Edits of keys and spans are one undo pair each, opened at the press
// and closed at the release. The window routes its events here and redraws
// and notifies as the returned flags say.
#pragma once

#include "scene/key_frame_selection.h"
#include "scene/timeline_scale.h"

#include <cstdint>

enum class TrackDrag : int32_t {
    Marker = 0,
    Keys = 1,
    Pan = 2,
    Spans = 3,
    Idle = 7,
};

// What the window must do after an event.
enum TrackEffect : uint32_t {
    kTrackRedraw = 1,          // draw again
    kTrackFiguresChanged = 2,  // tell the other observers (hint 4)
    kTrackFrameChanged = 4,    // tell the other observers (hint 0)
    kTrackScrolled = 8,        // the horizontal scroll moved
    kTrackStartRubberBand = 16 // Ctrl on empty space: track a rubber band
};

class CTimelineTrackSession {
public:
    CTimelineTrackSession(CTimelineTree& tree, CKeyFrameSelection& selection);

    // [1, 256]; 0 and below become 1.
    void SetScale(int scale) { m_scale = ClampTimeScale(scale); }
    int GetScale() const { return m_scale; }
    int GetScroll() const { return m_scroll; }
    void SetScroll(int scroll) { m_scroll = scroll < 0 ? 0 : scroll; }
    // The frame the marker shows (the scene's, or the marker drag's).
    int GetMarkerFrame() const { return m_frame; }
    int GetMarkerX() const { return m_markerX; }
    // Takes the scene's current frame when it moved; true then.
    bool SyncFrame();
    TrackDrag GetDrag() const { return m_drag; }

    // Window coordinates; the rows must be laid out.
    CTrackHit HitTest(const POINT& point);
    uint32_t Press(const POINT& point, bool ctrl);
    uint32_t Move(const POINT& point);
    uint32_t Release(const POINT& point);
    // Ends a drag where the last move left it, as a release there would.
    uint32_t EndDrag() { return Release(m_last); }
    // The rubber band that a Ctrl press on empty space started, ended.
    uint32_t RubberSelect(const RECT& rect);

private:
    CTimelineTree& m_tree;
    CKeyFrameSelection& m_selection;
    CTimelineUndoPair m_undo;
    int m_scale = kTimeScaleDefault;
    int m_scroll = 0;
    int m_frame = 0;
    int m_markerX = kTimelineMargin;
    TrackDrag m_drag = TrackDrag::Idle;
    POINT m_last{0, 0};
    int m_anchorX = 0;
    uint32_t m_spanRowId = 0; // the span row pressed
    // The pressed key's track and its time before and after the drag.
    CTCItem* m_keyRow = nullptr;
    int m_keyTime = 0;
    int m_keyDelta = 0;
};
