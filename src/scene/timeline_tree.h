// The timeline's tree of rows as the timeline windows see it: the project's
// root row (owned here), below it each figure's row in z-order (owned by
// the figure) and below those the attribute rows of their key tracks. The
// tree lays the rows out in 18-pixel lines, answers where their buttons,
// labels, span bars and keys are, and runs the row walks of the key
// buttons. Rows of collapsed parents keep stale places and are neither
// walked, drawn nor hit.
#pragma once

#include "figures/animation/timeline_item.h"
#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CGraph;
class CKeyItem;
class CKeyTrack;
class CSceneManager;

// Click zones of the label side (HitTestLabel): the buttons' picture kinds,
// then the label and nothing.
enum class LabelZone : int32_t {
    Expand = 0,
    Show = 1,
    KeysShown = 2,
    PreviousKey = 3,
    NextKey = 4,
    AddKey = 5,
    DeleteKeys = 6,
    Label = 7,
    None = 8,
};

// Zones of the track side.
enum class TrackZone : int32_t {
    SpanStart = kSpanZoneStart,
    SpanBar = kSpanZoneBar,
    SpanEnd = kSpanZoneEnd,
    Key = 3,
    None = 4,
    Marker = 5,
};

struct CTrackHit {
    CTCItem* row = nullptr;
    int key = -1;
    TrackZone zone = TrackZone::None;
};

struct CLabelHit {
    CTCItem* row = nullptr;
    int button = -1;
    LabelZone zone = LabelZone::None;
};

// The width of a label in pixels as the window's font draws it.
using LabelWidthFn = std::function<int(const std::string& text)>;

// Which neighbouring key a key button or key asks for.
enum class KeyDirection { Previous, Next };

// The key after frame (the first later than it) or before it (the last
// earlier than it); -1 when there is none or the track is null.
int FindNeighbourKey(KeyDirection direction, const CKeyTrack* track, int frame);

class CTimelineTree {
public:
    explicit CTimelineTree(CSceneManager& scene);
    ~CTimelineTree();
    CTimelineTree(const CTimelineTree&) = delete;
    CTimelineTree& operator=(const CTimelineTree&) = delete;

    CSceneManager& Scene() const { return m_scene; }
    CTCItem& Root() { return *m_root; }
    // "Objects list [MM:SS:FF]" with the project's length.
    void UpdateRootLabel();

    // Rows listed under row: the figures' rows in z-order under the root,
    // the row's own children otherwise.
    int GetChildCount(const CTCItem& row) const;
    CTCItem* GetChild(const CTCItem& row, int index) const;
    // Depth first from the root through expanded rows; visit returns false
    // to stop.
    void ForEachVisibleRow(const std::function<bool(CTCItem&)>& visit);

    // The figure of a figure's row, or of the nearest one above the row;
    // null for the root and its own rows.
    CGraph* GetOwnerFigure(const CTCItem& row) const;
    // The span a row's bar shows, [start, end): the figure's, the project's
    // [0, frame count) for the root. False for rows without a bar.
    bool GetSpan(const CTCItem& row, int& start, int& end) const;

    // Places every visible row: the root at (x, y), each next row 18
    // pixels lower, each level below the figures' rows 32 pixels further
    // right. The y below the last row.
    int Layout(int x, int y);

    // --- Label side (the strip window) ---
    int GetButtonCount(const CTCItem& row) const;
    RECT GetButtonRect(const CTCItem& row, int index, const LabelWidthFn& width);
    POINT GetLabelOrigin(const CTCItem& row) const;
    RECT GetLabelRect(const CTCItem& row, const LabelWidthFn& width) const;
    RECT GetBounds(const CTCItem& row, const LabelWidthFn& width);
    // The union of the bounds of every visible row; 100 x 100 when empty.
    RECT GetRowsBounds(const LabelWidthFn& width);
    // The first visible row whose buttons or label hold the point.
    CLabelHit HitTestLabel(const POINT& point, const LabelWidthFn& width);

    // --- Track side ---
    // A key of a track row, a span part of a figure's or the root's row.
    CTrackHit HitTestTrack(const POINT& point, int scroll, int scale);
    // With the project's length locked, or fixed by its background movie
    // (CSceneManager::IsLengthFixedByMovie), the root's right handle cannot
    // be grabbed.
    void SetProjectLengthLocked(bool locked) { m_lengthLocked = locked; }

    // --- Row marks and walks ---
    void ClearRowSelection();
    // A track row is marked together with its figure; once the figure has
    // been deselected elsewhere (on the canvas, by its span bar) the mark
    // is no longer the user's choice and goes.
    void DropMarksOfDeselectedFigures();
    // The first marked visible row with a track.
    CTCItem* FindSelectedRow();
    // The visible row whose track holds key.
    CTCItem* FindRowOfKey(const CKeyItem* key);
    // The visible row with this id and a track, labelled label.
    CTCItem* FindRow(uint32_t id, const std::string& label);
    // Any row with this id, listed or not; null when none lives.
    CTCItem* FindRowById(uint32_t id);
    // FindRowById for each of the ids in one walk; ids without a row are
    // left out.
    std::unordered_map<uint32_t, CTCItem*> FindRowsById(const std::vector<uint32_t>& ids);
    // Hides the row's descendants too when it collapses.
    void ToggleExpanded(CTCItem& row);

    // The key button's walk: the frame of the neighbouring key of the first
    // marked track row around frame; frame itself when there is none.
    int NeighbourKeyFrame(KeyDirection direction, int frame);

private:
    void LayoutRow(CTCItem& row, int& y);
    bool Walk(CTCItem& row, const std::function<bool(CTCItem&)>& visit);
    // The right edge of the widest label among the rows of row's figure.
    int FigureLabelsRight(const CTCItem& row, const LabelWidthFn& width);

    CSceneManager& m_scene;
    std::unique_ptr<CTCItem> m_root;
    bool m_lengthLocked = false;
};
