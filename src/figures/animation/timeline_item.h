// A row of the timeline: a figure's row with its attribute rows below it,
// each attribute row bound to the key track it shows. A row owns the rows
// below it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKeyTrack;
class IKeyTrackOwner;

// Kind numbers of the rows of a figure's tracks; a figure's own row carries
// the figure's kind number.
enum : int32_t {
    kTimelineRowTrack = 3, // a row showing one key track
    kTimelineRowGroup = 4, // a row grouping track rows ("Transform")
    kTimelineRowRoot = 6,  // the project's row above every figure's
};

// Parts of a span bar a drag holds (dragZone); kSpanZoneNone when none.
enum : int32_t {
    kSpanZoneStart = 0,
    kSpanZoneBar = 1,
    kSpanZoneEnd = 2,
    kSpanZoneNone = 3,
};

class CTCItem {
public:
    // An unlabelled row with no track, parent or children.
    CTCItem() = default;
    // A row labelled label that shows track (null for a group row).
    // A labelled row starts expanded.
    CTCItem(std::string label, int32_t flag, CKeyTrack* track, int32_t kind)
        : label(std::move(label)), flag(flag), track(track), kind(kind), expanded(1) {}
    // Destroys the rows below it.
    ~CTCItem();
    CTCItem(const CTCItem&) = delete;
    CTCItem& operator=(const CTCItem&) = delete;

    // Makes rows, in order, the children of this row, destroying the
    // children it had. Returns the count; no rows change nothing.
    int SetChildren(std::vector<std::unique_ptr<CTCItem>> rows);
    int GetChildCount() const { return int(m_children.size()); }
    // Null when index is not a child's.
    CTCItem* GetChildAt(int index) const;
    // Unlinks the child; with deleteRow it is destroyed (and null returned),
    // otherwise handed to the caller.
    std::unique_ptr<CTCItem> RemoveChildAt(int index, bool deleteRow);
    std::unique_ptr<CTCItem> DetachChildAt(int index) { return RemoveChildAt(index, false); }
    // Links row (a row without a parent) as a child before index; -1 or an
    // index past the end appends. Returns the row.
    CTCItem* InsertChild(std::unique_ptr<CTCItem> row, int index);

    CTCItem* GetParent() const { return m_parent; }
    CTCItem* GetFirstChild() const { return GetChildAt(0); }
    CTCItem* GetPrevSibling() const;
    CTCItem* GetNextSibling() const;
    // -1 for a row without a parent.
    int GetIndexInParent() const;

    std::string label;
    int32_t flag = 0;
    CKeyTrack* track = nullptr; // not owned
    int32_t kind = 0;
    int32_t visible = 1;              // the row's switch: 1 shown
    IKeyTrackOwner* figure = nullptr; // the figure a figure's row stands for

    // Names the row in the key-frame clipboard: unique among the rows made
    // by this program run, never reused, so a stale record finds no row.
    const uint32_t id = NextId();
    // The timeline's view of the row: its place after layout (x the centre
    // of its first button, y its centre line), its selection mark, whether
    // its children are listed, the span part a drag holds, and the states
    // of the four key buttons of a track row (1 up, 0 pressed).
    int32_t x = 0;
    int32_t y = 0;
    int32_t selected = 0;
    int32_t expanded = 0;
    int32_t dragZone = kSpanZoneNone;
    int32_t buttonStates[4] = {1, 1, 1, 1};

private:
    static uint32_t NextId();

    CTCItem* m_parent = nullptr;
    std::vector<std::unique_ptr<CTCItem>> m_children;
};

// Destroys row and every row below it, unlinking it from its parent first.
void DeleteTCItemTree(CTCItem* row);
