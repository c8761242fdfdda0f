/*
 * Turns the scene's figures and their attribute rows into one tree of lines, and answers where
 * things lie in it and which row a point, key or id belongs to. GetChildCount and GetChild read
 * the root's children live from the scene and other rows' children from the row itself. Walk
 * descends through expanded rows, for what the user can see; the recursive lambdas ignore
 * expansion, so marks and ids under collapsed rows are reached too. Layout writes x and y into the
 * rows, and the rectangles and hit tests read them back, so it must run again after rows are
 * added, removed, expanded or collapsed.
 */
#include "scene/timeline_tree.h"

#include "figures/animation/key_track.h"
#include "figures/animation/time_code.h"
#include "scene/row_stripes.h"
#include "scene/scene_manager.h"
#include "scene/timeline_scale.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr int kButtonSize = 18;
constexpr int kIndent = 32;

// Left and top edges are inside, right and bottom outside, so touching rectangles never both claim
// a point and one of zero width holds none.
bool Contains(const RECT& r, const POINT& p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT Union(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool IsSpanRow(const CTCItem& row) {
    return row.kind != kTimelineRowTrack && row.kind != kTimelineRowGroup;
}

// The picture kind of a row's button: expand, show, then the five of a
// track row from "keys shown" on.
int ButtonPicture(const CTCItem& row, int index) {
    // Button 3 of a track row becomes 2 + 3 = 5, LabelZone::AddKey; on other rows the index is the
    // zone itself. The order of LabelZone's values must therefore match the order of the buttons.
    if (row.kind == kTimelineRowTrack)
        return int(LabelZone::KeysShown) + index;
    return index;
}

} // namespace

// Takes the first match by index, which is the nearest key only while the track holds its keys in
// ascending time. The comparison is strict, so a key on frame itself is skipped: with keys at 0,
// 10 and 20 and frame 10, Next gives index 2 and Previous index 0.
int FindNeighbourKey(KeyDirection direction, const CKeyTrack* track, int frame) {
    if (!track)
        return -1;
    const int count = track->GetKeyCount();
    if (direction == KeyDirection::Next) {
        for (int i = 0; i < count; ++i) {
            if (track->GetKey(i)->GetTime() > frame)
                return i;
        }
        return -1;
    }
    for (int i = count - 1; i >= 0; --i) {
        if (track->GetKey(i)->GetTime() < frame)
            return i;
    }
    return -1;
}

CTimelineTree::CTimelineTree(CSceneManager& scene)
    : m_scene(scene),
      m_root(std::make_unique<CTCItem>(std::string(), 0, nullptr, kTimelineRowRoot)) {
    UpdateRootLabel();
}

CTimelineTree::~CTimelineTree() = default;

// The label is a snapshot of frame rate and frame count, so it has to be built again when either
// changes.
void CTimelineTree::UpdateRootLabel() {
    const CTimeCode length(m_scene.GetProjectSettings()[ProjectWord::FrameRate],
                           m_scene.GetFrameCount());
    m_root->label = "Objects list [" + length.Format() + "]";
}

int CTimelineTree::GetChildCount(const CTCItem& row) const {
    if (&row == m_root.get())
        return m_scene.GetObjectCount();
    return row.GetChildCount();
}

// Null under the root when the scene has no figure at that index, so the walks check each child
// before using it.
CTCItem* CTimelineTree::GetChild(const CTCItem& row, int index) const {
    if (&row != m_root.get())
        return row.GetChildAt(index);
    CGraph* figure = m_scene.GetObjectAt(index);
    return figure ? figure->GetTimelineItem() : nullptr;
}

// Visits a row before its children. False means the visitor asked to stop and is passed up through
// every level; a collapsed row is visited itself and then returns true, so its siblings are still
// reached.
bool CTimelineTree::Walk(CTCItem& row, const std::function<bool(CTCItem&)>& visit) {
    if (!visit(row))
        return false;
    if (!row.expanded)
        return true;
    const int count = GetChildCount(row);
    for (int i = 0; i < count; ++i) {
        CTCItem* child = GetChild(row, i);
        if (child && !Walk(*child, visit))
            return false;
    }
    return true;
}

void CTimelineTree::ForEachVisibleRow(const std::function<bool(CTCItem&)>& visit) {
    Walk(*m_root, visit);
}

CGraph* CTimelineTree::GetOwnerFigure(const CTCItem& row) const {
    // The nearest row with a figure decides: if that figure is not a CGraph the result is null,
    // and the search goes no higher.
    for (const CTCItem* r = &row; r; r = r->GetParent()) {
        if (r->figure)
            return dynamic_cast<CGraph*>(r->figure);
    }
    return nullptr;
}

bool CTimelineTree::GetSpan(const CTCItem& row, int& start, int& end) const {
    if (&row == m_root.get()) {
        start = 0;
        end = m_scene.GetFrameCount();
        return true;
    }
    // The row must carry a figure itself; GetOwnerFigure alone would also accept rows that merely
    // lie below one.
    if (!IsSpanRow(row) || !row.figure)
        return false;
    CGraph* figure = GetOwnerFigure(row);
    if (!figure)
        return false;
    start = figure->GetStartFrame();
    end = figure->GetEndFrame();
    return true;
}

// y comes in as this row's line and goes out as the line of the last row placed under it, so the
// next sibling starts below the whole subtree.
void CTimelineTree::LayoutRow(CTCItem& row, int& y) {
    row.y = y;
    if (!row.expanded)
        return;
    // Figure rows share the root's x and only deeper levels are indented: with the root at 10,
    // figures stand at 10, their children at 42 and the next level at 74.
    const int x = &row == m_root.get() ? row.x : row.x + kIndent;
    const int count = GetChildCount(row);
    for (int i = 0; i < count; ++i) {
        CTCItem* child = GetChild(row, i);
        if (!child)
            continue;
        child->x = x;
        y += kTimelineRowHeight;
        LayoutRow(*child, y);
    }
}

int CTimelineTree::Layout(int x, int y) {
    m_root->x = x;
    LayoutRow(*m_root, y);
    // y is now the last row's line: an expanded root at 9 with two collapsed figures puts rows at
    // 9, 27 and 45, and 63 is returned.
    return y + kTimelineRowHeight;
}

int CTimelineTree::GetButtonCount(const CTCItem& row) const {
    if (row.kind == kTimelineRowTrack)
        return 5;
    if (row.kind == kTimelineRowGroup || row.kind == kTimelineRowRoot)
        return 1;
    return 2;
}

POINT CTimelineTree::GetLabelOrigin(const CTCItem& row) const {
    if (row.kind == kTimelineRowTrack)
        return POINT{row.x + kButtonSize / 2, row.y};
    // row.x is the centre of the first button, hence the half button taken off: two buttons end at
    // x + 36 - 9 = x + 27, where the label starts.
    return POINT{row.x + kButtonSize * GetButtonCount(row) - kButtonSize / 2, row.y};
}

RECT CTimelineTree::GetLabelRect(const CTCItem& row, const LabelWidthFn& width) const {
    const POINT o = GetLabelOrigin(row);
    return RECT{o.x, o.y - kButtonSize / 2, o.x + width(row.label), o.y + kButtonSize / 2};
}

// Climbs to the figure's row and measures its whole subtree, expanded or not, so the key buttons
// of all its track rows line up in one column. Each call measures every label again.
int CTimelineTree::FigureLabelsRight(const CTCItem& row, const LabelWidthFn& width) {
    const CTCItem* top = &row;
    while (top->GetParent() && !top->figure)
        top = top->GetParent();
    int right = 0;
    const std::function<void(const CTCItem&)> each = [&](const CTCItem& r) {
        right = std::max(right, GetLabelRect(r, width).right);
        for (int i = 0; i < r.GetChildCount(); ++i)
            each(*r.GetChildAt(i));
    };
    each(*top);
    return right;
}

RECT CTimelineTree::GetButtonRect(const CTCItem& row, int index, const LabelWidthFn& width) {
    int cx = row.x + kButtonSize * index;
    // Buttons 1 to 4 of a track row stand right of the figure's widest label. If that ends at 200,
    // button 1 is centred at 218 and spans 209 to 227.
    if (row.kind == kTimelineRowTrack && index >= 1)
        cx = FigureLabelsRight(row, width) + kButtonSize * index;
    return RECT{cx - kButtonSize / 2, row.y - kButtonSize / 2, cx + kButtonSize / 2,
                row.y + kButtonSize / 2};
}

RECT CTimelineTree::GetBounds(const CTCItem& row, const LabelWidthFn& width) {
    RECT bounds = GetLabelRect(row, width);
    for (int i = 0; i < GetButtonCount(row); ++i)
        bounds = Union(bounds, GetButtonRect(row, i, width));
    return bounds;
}

RECT CTimelineTree::GetRowsBounds(const LabelWidthFn& width) {
    bool any = false;
    RECT bounds{0, 0, 100, 100};
    ForEachVisibleRow([&](CTCItem& row) {
        const RECT b = GetBounds(row, width);
        // The first row replaces the 100 x 100 default; joined with it, the bounds would always
        // take in that square.
        bounds = any ? Union(bounds, b) : b;
        any = true;
        return true;
    });
    return bounds;
}

CLabelHit CTimelineTree::HitTestLabel(const POINT& point, const LabelWidthFn& width) {
    CLabelHit hit;
    ForEachVisibleRow([&](CTCItem& row) {
        for (int i = 0; i < GetButtonCount(row); ++i) {
            RECT r = GetButtonRect(row, i, width);
            // Only the inner 14 of the 18 pixels react, which leaves a 4-pixel gap between
            // neighbouring buttons.
            r = RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
            if (Contains(r, point)) {
                hit = {&row, i, LabelZone(ButtonPicture(row, i))};
                return false;
            }
        }
        if (Contains(GetLabelRect(row, width), point)) {
            hit = {&row, -1, LabelZone::Label};
            return false;
        }
        return true;
    });
    return hit;
}

CTrackHit CTimelineTree::HitTestTrack(const POINT& point, int scroll, int scale) {
    CTrackHit hit;
    ForEachVisibleRow([&](CTCItem& row) {
        const int y = row.y;
        if (row.kind == kTimelineRowTrack) {
            if (!row.track || !row.flag)
                return true;
            for (int i = 0; i < row.track->GetKeyCount(); ++i) {
                const int x = FrameToX(row.track->GetKey(i)->GetTime(), scale) - scroll;
                // Covers x - 3 to x + 2; where keys of a row overlap, the one with the lower index
                // wins.
                if (Contains(RECT{x - 3, y - 3, x + 3, y + 3}, point)) {
                    hit = {&row, i, TrackZone::Key};
                    return false;
                }
            }
            return true;
        }
        int start = 0, end = 0;
        if (!GetSpan(row, start, end))
            return true;
        const int a = FrameToX(start, scale) - scroll;
        // end is exclusive, so the bar stops at the last frame: a span [10, 20) runs from frame
        // 10's x to frame 19's. A one-frame span has a == b and an empty bar, which leaves just
        // the 12-pixel handles outside it.
        const int b = FrameToX(end - 1, scale) - scroll;
        // The project starts at frame 0 and cannot be shifted, so the root offers no start handle
        // and no bar, just its end.
        const bool root = &row == m_root.get();
        if (!root && Contains(RECT{a - 12, y - 6, a, y + 6}, point))
            hit = {&row, -1, TrackZone::SpanStart};
        else if (!root && Contains(RECT{a, y - 6, b, y + 6}, point))
            hit = {&row, -1, TrackZone::SpanBar};
        else if (!(root && (m_lengthLocked || m_scene.IsLengthFixedByMovie())) &&
                 Contains(RECT{b, y - 6, b + 12, y + 6}, point))
            hit = {&row, -1, TrackZone::SpanEnd};
        return hit.row == nullptr;
    });
    return hit;
}

void CTimelineTree::ClearRowSelection() {
    // Enters collapsed rows as well; a mark left there would count again for FindSelectedRow once
    // the row is expanded.
    const std::function<void(CTCItem&)> clear = [&](CTCItem& row) {
        row.selected = 0;
        for (int i = 0; i < GetChildCount(row); ++i) {
            if (CTCItem* child = GetChild(row, i))
                clear(*child);
        }
    };
    clear(*m_root);
}

void CTimelineTree::DropMarksOfDeselectedFigures() {
    const std::function<void(CTCItem&)> drop = [&](CTCItem& row) {
        // Marks on rows without a track, or without an owner figure, stay as they are.
        if (row.selected && row.track) {
            const CGraph* figure = GetOwnerFigure(row);
            if (figure && !figure->IsSelected())
                row.selected = 0;
        }
        for (int i = 0; i < GetChildCount(row); ++i) {
            if (CTCItem* child = GetChild(row, i))
                drop(*child);
        }
    };
    drop(*m_root);
}

CTCItem* CTimelineTree::FindSelectedRow() {
    CTCItem* found = nullptr;
    ForEachVisibleRow([&](CTCItem& row) {
        if (row.selected && row.track)
            found = &row;
        return found == nullptr;
    });
    return found;
}

// Compares addresses, so key must be the track's own item and not a copy. Keys under collapsed
// rows are not found.
CTCItem* CTimelineTree::FindRowOfKey(const CKeyItem* key) {
    CTCItem* found = nullptr;
    ForEachVisibleRow([&](CTCItem& row) {
        if (row.track) {
            for (int i = 0; i < row.track->GetKeyCount() && !found; ++i) {
                if (row.track->GetKey(i) == key)
                    found = &row;
            }
        }
        return found == nullptr;
    });
    return found;
}

CTCItem* CTimelineTree::FindRow(uint32_t id, const std::string& label) {
    CTCItem* found = nullptr;
    ForEachVisibleRow([&](CTCItem& row) {
        if (row.id == id && row.track && row.label == label)
            found = &row;
        return found == nullptr;
    });
    return found;
}

CTCItem* CTimelineTree::FindRowById(uint32_t id) {
    // The root itself can match, and when rows share an id the first in tree order is returned.
    const std::function<CTCItem*(CTCItem&)> find = [&](CTCItem& row) -> CTCItem* {
        if (row.id == id)
            return &row;
        for (int i = 0; i < GetChildCount(row); ++i) {
            CTCItem* child = GetChild(row, i);
            if (CTCItem* found = child ? find(*child) : nullptr)
                return found;
        }
        return nullptr;
    };
    return find(*m_root);
}

std::unordered_map<uint32_t, CTCItem*>
CTimelineTree::FindRowsById(const std::vector<uint32_t>& ids) {
    std::unordered_map<uint32_t, CTCItem*> found;
    if (ids.empty())
        return found;
    // The set drops repeated ids, which the size test below relies on: for 5, 5, 7 the walk ends
    // once two rows are found. An id that no row has makes it cover the whole tree.
    const std::unordered_set<uint32_t> wanted(ids.begin(), ids.end());
    // True means stop here, the reverse of a ForEachVisibleRow visitor.
    const std::function<bool(CTCItem&)> find = [&](CTCItem& row) {
        if (wanted.count(row.id) > 0)
            found.try_emplace(row.id, &row);
        if (found.size() == wanted.size())
            return true;
        for (int i = 0; i < GetChildCount(row); ++i) {
            CTCItem* child = GetChild(row, i);
            if (child && find(*child))
                return true;
        }
        return false;
    };
    find(*m_root);
    return found;
}

void CTimelineTree::ToggleExpanded(CTCItem& row) {
    row.expanded = row.expanded ? 0 : 1;
    if (row.expanded)
        return;
    // With the descendants closed too, opening the row later shows just one level.
    const std::function<void(CTCItem&)> collapse = [&](CTCItem& r) {
        for (int i = 0; i < GetChildCount(r); ++i) {
            if (CTCItem* child = GetChild(r, i)) {
                child->expanded = 0;
                collapse(*child);
            }
        }
    };
    collapse(row);
}

int CTimelineTree::NeighbourKeyFrame(KeyDirection direction, int frame) {
    CTCItem* row = FindSelectedRow();
    if (!row)
        return frame;
    const int index = FindNeighbourKey(direction, row->track, frame);
    // An unchanged frame tells the caller there is no such key; a found key's time never equals
    // frame, because the search is strict.
    return index < 0 ? frame : row->track->GetKey(index)->GetTime();
}
