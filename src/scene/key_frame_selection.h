// What is selected in the timeline's track window: span bars of figures,
// for moving, stretching and chaining figures in time, and key frames, for
// moving, deleting, copying and pasting them. It also owns the key-frame
// clipboard format "KEYFAME_FMT".
//
// A key is selected by its own flag; the key list is a cache of the
// selected keys of the visible rows, rebuilt from those flags before every
// use, so it never holds a key that a track has since destroyed. Span
// entries name their row by its id and find it again each time.
//
// "KEYFAME_FMT" holds an archive (little-endian):
//   int32 n, then n entries of
//     int32 row id, string row label, int32 L, L bytes: the key's record
//     written with the control points its track archives.
// The row id only means something inside the program run that copied: a
// paste puts each key on the visible track row of that id and label, at the
// current frame. The bytes come from outside: every count and length is
// checked against the bytes present, and an entry's key is always skipped
// by its recorded length.
#pragma once

#include "scene/timeline_tree.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class IClipboard;

inline constexpr const char* kKeyFrameClipboardFormat = "KEYFAME_FMT";

struct CKeyClipboardEntry {
    uint32_t rowId = 0;
    std::string label;
    std::vector<uint8_t> key; // the key's record
};

// False, with the reason, when the bytes do not read whole.
bool ReadKeyClipboard(const uint8_t* data, size_t size, std::vector<CKeyClipboardEntry>& entries,
                      std::string& error);
std::vector<uint8_t> WriteKeyClipboard(const std::vector<CKeyClipboardEntry>& entries);
// The fuzz entry of the reader; it must
// never crash, whatever the bytes.
void FuzzKeyFrameClipboard(const uint8_t* data, size_t size);

struct CSelectedKey {
    CTCItem* row;
    CKeyItem* key;
};

struct CSpanEntry {
    uint32_t rowId;
    int32_t x1; // content x of the part grabbed: start, start (bar) or end
    int32_t x2; // content x of the end, for the bar
};

class CKeyFrameSelection {
public:
    explicit CKeyFrameSelection(CTimelineTree& tree) : m_tree(tree) {}

    // --- Spans ---
    // Ctrl drops the row's entry when listed; otherwise the list is cleared
    // first. The row's drag zone becomes the hit's. When the row's figure
    // is not the current one it is selected alone; true then (the caller
    // tells the other observers).
    bool SelectSpan(bool ctrl, const CTrackHit& hit, int scale);
    // Every listed row's drag zone back to none.
    void ClearSpans();
    bool RemoveSpanEntry(const CTCItem& row);
    const std::vector<CSpanEntry>& Spans() const { return m_spans; }
    // The list index of every listed row's figure, in selection order; the
    // root row is left out.
    std::vector<int> GetSpanFigureIndices();
    // A span drag step: dx pixels added to every entry's positions (kept at
    // 40 or more), then each row's figure (or the project, for the root's
    // end) follows its grabbed part and shows the current frame.
    void DragSpans(int dx, int scale);
    // The span commands over the listed figures; c is the frame count.
    // Extend: end = c (start + 1 when start is not below c).
    void ExtendSelectedToEnd();
    // Stretch: the keys scaled by c / end, then as Extend.
    void StretchSelectedToEnd();
    // Join: each figure after the first starts where the one before ends,
    // its keys moving with it.
    void JoinSelected();

    // --- Keys ---
    // Selects the key at index on row's track (the row alone marked);
    // returns the key's content x.
    int AddSelectedKey(CTCItem& row, int index, int scale);
    void Rebuild();
    const std::vector<CSelectedKey>& Keys() const { return m_keys; }
    int CountSelectedKeys();
    void DeselectAllKeys();
    void ClearAll();
    // A figure's index once per selected key of it.
    std::vector<int> GetKeyFigureIndices();
    // Moves the selected keys of the visible rows by the frames between the
    // anchor's old and new x (anchor += dx); the figures then show the
    // current frame. A key landing on another replaces it, as the track
    // does; selected keys move out of each other's way first.
    void MoveSelectedKeys(int dx, int& anchorX, int scale);
    // Forgets the figure's entries and unselects its keys.
    void RemoveObject(const CGraph& figure);
    // The selected keys of every visible row go; the figures show the
    // current frame.
    void DeleteSelectedKeys();
    // Every marked visible track row gets a key at frame.
    void AddKeysToSelectedRows(int frame);
    // The timeline's add-key command: the marked rows of the selected
    // figures get a key at frame, one undo step over every figure keyed.
    void AddKeysAtFrame(int frame);
    // The current frame moves to the neighbouring key of the marked row;
    // false when there is none.
    bool GoToNeighbourKey(KeyDirection direction);
    // Selects the keys whose centre lies in the window rectangle; true when
    // a figure was selected because of it.
    bool RubberSelect(const RECT& rect, int scroll, int scale);

    // --- Clipboard ---
    // Writes the selected keys; false (clipboard untouched) without any or
    // when the clipboard cannot be opened. Other formats stay.
    bool CopyKeys(IClipboard& clipboard);
    // Pastes onto the rows at the current frame, the pasted keys then the
    // only selected ones; one undo pair over the figures found, recorded
    // even when nothing could be placed. False when the clipboard cannot be
    // opened or holds no keys, or its bytes do not read.
    bool PasteKeys(IClipboard& clipboard);
    bool HasClipboardKeys(IClipboard& clipboard) const;

private:
    // The rows of the listed spans by id, found in one walk of the rows.
    std::unordered_map<uint32_t, CTCItem*> FindSpanRows();
    // RemoveObject over several figures at once.
    void ForgetFigures(const std::vector<const CGraph*>& figures);
    bool SelectFigureOf(const CTCItem& row);

    CTimelineTree& m_tree;
    std::vector<CSelectedKey> m_keys;
    std::vector<CSpanEntry> m_spans;
};

// The before and after records of one timeline edit (a drag, a command):
// Begin records the "before" over the figures, End the "after" over the
// same figures. The pair always closes, so no "before" is ever left without
// its partner; destroying an open pair closes it.
class CTimelineUndoPair {
public:
    explicit CTimelineUndoPair(CSceneManager& scene) : m_scene(scene) {}
    ~CTimelineUndoPair() { End(); }
    CTimelineUndoPair(const CTimelineUndoPair&) = delete;
    CTimelineUndoPair& operator=(const CTimelineUndoPair&) = delete;

    void Begin(std::vector<int> indices);
    void End();
    bool IsOpen() const { return m_open; }
    // For a press that may change nothing (a click on a key or a bar): the
    // figures are kept, and the "before" is recorded by BeginPrepared, at
    // the first move that changes them. A press without one records nothing.
    void Prepare(std::vector<int> indices);
    void BeginPrepared();

private:
    CSceneManager& m_scene;
    std::vector<int> m_indices;
    bool m_open = false;
    bool m_prepared = false;
};
