/*
 * Keeps what is chosen in the timeline, span handles on one side and keys on the other, and
 * carries out the edits made on that choice, up to the key clipboard and the undo pair around a
 * change. Spans are held by row id and their rows are looked up anew for each operation. Selected
 * keys are marked by a flag on the key itself; m_keys is a list made from those flags by Rebuild,
 * and its pointers last only as long as the rows and keys they name. Edits to keys and dragged
 * spans evaluate the figures again at the current frame, so that the canvas values follow the
 * changed tracks.
 */
#include "scene/key_frame_selection.h"

#include "figures/animation/key_track.h"
#include "foundation/io/archive.h"
#include "scene/clipboard.h"
#include "scene/scene_manager.h"
#include "scene/timeline_scale.h"
#include "scene/undo_commands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// int32 row id, a string of at least its length byte, int32 L.
constexpr size_t kMinEntryBytes = 4 + 1 + 4;

// Each figure's place in the scene's list, found by one pass over the list
// at the first question rather than by a search per key or row.
class CFigurePlaces {
public:
    explicit CFigurePlaces(const CSceneManager& scene) : m_scene(scene) {}

    // The figure's index, or -1 when it is not in the list.
    int Of(const CGraph* figure) {
        if (!m_built) {
            m_built = true;
            m_places.reserve(size_t(m_scene.GetObjectCount()));
            for (int i = 0; i < m_scene.GetObjectCount(); ++i)
                m_places.emplace(m_scene.GetObjectAt(i), i);
        }
        const auto it = m_places.find(figure);
        return it == m_places.end() ? -1 : it->second;
    }

private:
    const CSceneManager& m_scene;
    // Filled once and not refreshed, so an instance serves one operation, during which the scene's
    // list must keep its order.
    std::unordered_map<const CGraph*, int> m_places;
    bool m_built = false;
};

// Changed keys alone leave the figure's values as they were; evaluating the tracks brings them up
// to date. Null is accepted because a row may have no owner figure.
void ShowCurrentFrame(CSceneManager& scene, CGraph* figure) {
    if (figure)
        figure->ApplyKeys(scene.GetCurrentFrame(), KeyMode::Evaluate);
}

// Reads the layout WriteKeyClipboard writes: a count, then for each key its row id, row label,
// byte length and bytes. On false the list may be partly filled; ReadKeyClipboard empties it.
bool ReadEntries(CArchive& ar, std::vector<CKeyClipboardEntry>& entries) {
    int32_t n = 0;
    ar >> n;
    if (!ar.CheckCount(n, kMinEntryBytes, "key-frame clipboard: key count"))
        return false;
    entries.clear();
    for (int32_t i = 0; i < n && ar.IsOk(); ++i) {
        CKeyClipboardEntry entry;
        int32_t id = 0, length = 0;
        ar >> id;
        ar.ReadString(entry.label, 4096, "key-frame clipboard: row label");
        ar >> length;
        // The length is checked before resize turns it into an allocation.
        if (!ar.CheckCount(length, 1, "key-frame clipboard: key length"))
            return false;
        // Ids travel as int32 and come back unchanged from the upper half of the range too:
        // 0xFFFFFFFF is stored as -1 and converts back to 0xFFFFFFFF.
        entry.rowId = uint32_t(id);
        entry.key.resize(size_t(length));
        if (length > 0)
            ar.Read(entry.key.data(), entry.key.size());
        entries.push_back(std::move(entry));
    }
    return ar.IsOk();
}

CTCItem* RowOf(const std::unordered_map<uint32_t, CTCItem*>& rows, uint32_t id) {
    const auto it = rows.find(id);
    return it == rows.end() ? nullptr : it->second;
}

// Removes one key of the track, keeping the selection of the others.
void RemoveKey(CKeyTrack& track, const CKeyItem* key) {
    // The track deletes by the selected flag, so the flag is borrowed: it is set on the doomed key
    // alone, and the others that had it are noted and get it back. The doomed key is kept out of
    // the list, since its pointer is dead after the removal.
    std::vector<CKeyItem*> selected;
    for (int i = 0; i < track.GetKeyCount(); ++i) {
        CKeyItem* k = track.GetKey(i);
        if (k->selected && k != key)
            selected.push_back(k);
        k->selected = k == key;
    }
    track.RemoveSelectedKeys();
    for (CKeyItem* k : selected)
        k->selected = 1;
}

} // namespace

// Either the whole list is read or entries comes back empty with the archive's message in error; a
// caller does not see half a list.
bool ReadKeyClipboard(const uint8_t* data, size_t size, std::vector<CKeyClipboardEntry>& entries,
                      std::string& error) {
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    if (!ReadEntries(ar, entries)) {
        error = ar.Error();
        entries.clear();
        return false;
    }
    return true;
}

// The order and widths of the fields must stay in step with ReadEntries.
std::vector<uint8_t> WriteKeyClipboard(const std::vector<CKeyClipboardEntry>& entries) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << int32_t(entries.size());
    for (const CKeyClipboardEntry& entry : entries) {
        ar << int32_t(entry.rowId) << entry.label << int32_t(entry.key.size());
        ar.Write(entry.key.data(), entry.key.size());
    }
    return file.Detach();
}

// Takes any bytes: a list that reads well is also written again, which runs both directions of the
// format. The result is dropped.
void FuzzKeyFrameClipboard(const uint8_t* data, size_t size) {
    std::vector<CKeyClipboardEntry> entries;
    std::string error;
    if (ReadKeyClipboard(data, size, entries, error))
        (void)WriteKeyClipboard(entries);
}

// --- Spans -------------------------------------------------------------------

std::unordered_map<uint32_t, CTCItem*> CKeyFrameSelection::FindSpanRows() {
    // Entries hold ids rather than row pointers, so each use asks the tree once for all of them.
    // An id whose row is gone gives null through RowOf, which callers must check.
    std::vector<uint32_t> ids;
    ids.reserve(m_spans.size());
    for (const CSpanEntry& entry : m_spans)
        ids.push_back(entry.rowId);
    return m_tree.FindRowsById(ids);
}

// True only when the selection changed: a row without a figure, or one whose figure is already the
// current one, leaves the scene alone.
bool CKeyFrameSelection::SelectFigureOf(const CTCItem& row) {
    CGraph* figure = m_tree.GetOwnerFigure(row);
    CSceneManager& scene = m_tree.Scene();
    if (!figure || scene.GetCurrentObject() == figure)
        return false;
    scene.SelectOnly(*figure);
    return true;
}

// With ctrl the other spans stay chosen and only this row's old entry goes, so a row has at most
// one entry; a second ctrl click on it takes the new handle rather than dropping the row.
bool CKeyFrameSelection::SelectSpan(bool ctrl, const CTrackHit& hit, int scale) {
    if (!hit.row)
        return false;
    if (ctrl)
        RemoveSpanEntry(*hit.row);
    else
        ClearSpans();
    int start = 0, end = 0;
    m_tree.GetSpan(*hit.row, start, end);
    // The handle is kept on the row, not in the entry; DragSpans reads it there. It is set after
    // ClearSpans, which would reset it.
    hit.row->dragZone = int32_t(hit.zone);
    CSpanEntry entry{hit.row->id, FrameToX(start, scale), FrameToX(end, scale)};
    // x1 is the edge DragSpans moves for every handle, so for the end handle it starts at the
    // span's end. x2 moves only when the whole bar is dragged.
    if (hit.zone == TrackZone::SpanEnd)
        entry.x1 = FrameToX(end, scale);
    m_spans.push_back(entry);
    return SelectFigureOf(*hit.row);
}

void CKeyFrameSelection::ClearSpans() {
    // The rows are found through m_spans, so this has to come before the list is emptied.
    const auto rows = FindSpanRows();
    for (const CSpanEntry& entry : m_spans) {
        if (CTCItem* row = RowOf(rows, entry.rowId))
            row->dragZone = kSpanZoneNone;
    }
    m_spans.clear();
}

// Leaves the row's dragZone as it is; SelectSpan sets it anew right after.
bool CKeyFrameSelection::RemoveSpanEntry(const CTCItem& row) {
    return std::erase_if(m_spans, [&](const CSpanEntry& e) { return e.rowId == row.id; }) > 0;
}

// Follows the order in which the spans were chosen, which JoinSelected builds on. The root row is
// passed over, as it stands for the project and not for a figure.
std::vector<int> CKeyFrameSelection::GetSpanFigureIndices() {
    std::vector<int> indices;
    const auto rows = FindSpanRows();
    CFigurePlaces places(m_tree.Scene());
    for (const CSpanEntry& entry : m_spans) {
        CTCItem* row = RowOf(rows, entry.rowId);
        if (!row || row == &m_tree.Root())
            continue;
        if (CGraph* figure = m_tree.GetOwnerFigure(*row))
            indices.push_back(places.Of(figure));
    }
    return indices;
}

// Positions add up in pixels and are turned into frames only for use, so mouse steps smaller than
// a frame are not lost: several steps of one pixel count together.
void CKeyFrameSelection::DragSpans(int dx, int scale) {
    CSceneManager& scene = m_tree.Scene();
    const auto rows = FindSpanRows();
    for (CSpanEntry& entry : m_spans) {
        CTCItem* row = RowOf(rows, entry.rowId);
        if (!row)
            continue;
        entry.x1 = std::max(entry.x1 + dx, kTimelineMargin);
        if (row->dragZone == kSpanZoneBar)
            entry.x2 = std::max(entry.x2 + dx, kTimelineMargin);
        const int f1 = XToFrame(entry.x1, scale);
        // The root row's end is the project's length, and only its end handle acts. The length
        // stays at 1 frame or more.
        if (row == &m_tree.Root()) {
            // A handle chosen before a sounding background movie came
            // leaves the length the movie fixes.
            if (row->dragZone == kSpanZoneEnd && !scene.IsLengthFixedByMovie())
                scene.SetFrameRange(0, std::max(f1, 1));
            continue;
        }
        CGraph* figure = m_tree.GetOwnerFigure(*row);
        if (!figure)
            continue;
        const int start = figure->GetStartFrame();
        const int end = figure->GetEndFrame();
        switch (row->dragZone) {
        case kSpanZoneStart:
            // The span keeps at least one frame: with the end at 10, a start dragged to 12 becomes
            // 9.
            figure->SetSpan(f1 < end ? f1 : end - 1, end);
            break;
        case kSpanZoneBar: {
            const int f2 = XToFrame(entry.x2, scale);
            // The keys move by as much as the start, so they keep their places within the span: a
            // start going from 5 to 8 shifts them by 3.
            figure->GetKeyTracks().ShiftKeys(f1 - start);
            figure->SetSpan(f1, f2 > f1 ? f2 : f1 + 1);
            break;
        }
        case kSpanZoneEnd:
            // With the start at 5, an end dragged back to 3 becomes 6.
            figure->SetSpan(start, f1 > start ? f1 : start + 1);
            break;
        default:
            break;
        }
        ShowCurrentFrame(scene, figure);
    }
    scene.SetModified(1);
}

// Moves the ends only; the keys keep their times. A figure that starts at or after the project's
// end gets a span of one frame: start 12 in a project of 10 frames ends at 13.
void CKeyFrameSelection::ExtendSelectedToEnd() {
    CSceneManager& scene = m_tree.Scene();
    const int c = scene.GetFrameCount();
    for (int index : GetSpanFigureIndices()) {
        CGraph* figure = scene.GetObjectAt(index);
        const int start = figure->GetStartFrame();
        figure->SetSpan(start, start < c ? c : start + 1);
    }
    scene.SetModified(1);
}

void CKeyFrameSelection::StretchSelectedToEnd() {
    CSceneManager& scene = m_tree.Scene();
    const int c = scene.GetFrameCount();
    for (int index : GetSpanFigureIndices()) {
        CGraph* figure = scene.GetObjectAt(index);
        // The end is the divisor below, so a figure ending at 0 or earlier is left alone.
        if (figure->GetEndFrame() <= 0)
            continue;
        // The factor needs the old end, so the keys are scaled before SetSpan changes it. A figure
        // ending at 30 in a project of 60 frames has its keys scaled by 2.
        figure->GetKeyTracks().ScaleKeys(float(c) / float(figure->GetEndFrame()));
        const int start = figure->GetStartFrame();
        figure->SetSpan(start, start < c ? c : start + 1);
    }
    scene.SetModified(1);
}

// Puts the figures end to end in the order they were chosen; the first stays where it is. Spans 0
// to 10 and 20 to 25 give p = 10, so the second moves by -10, keys included, to 10 to 15.
void CKeyFrameSelection::JoinSelected() {
    CSceneManager& scene = m_tree.Scene();
    bool first = true;
    int p = 0;
    for (int index : GetSpanFigureIndices()) {
        CGraph* figure = scene.GetObjectAt(index);
        const int s = figure->GetStartFrame();
        const int e = figure->GetEndFrame();
        if (!first) {
            figure->GetKeyTracks().ShiftKeys(p - s);
            const int end = e + (p - s);
            figure->SetSpan(p, end > p ? end : p + 1);
        }
        first = false;
        // Read after SetSpan, so the next figure follows the place this one has now.
        p = figure->GetEndFrame();
    }
    scene.SetModified(1);
}

// --- Keys --------------------------------------------------------------------

int CKeyFrameSelection::AddSelectedKey(CTCItem& row, int index, int scale) {
    // The key joins those already selected, while the row becomes the only selected one. Returns
    // the key's x in the timeline, or the margin when the row has no such key.
    CKeyItem* key = row.track ? row.track->GetKey(index) : nullptr;
    if (!key)
        return kTimelineMargin;
    key->selected = 1;
    m_tree.ClearRowSelection();
    row.selected = 1;
    Rebuild();
    m_tree.Scene().SetModified(1);
    return FrameToX(key->GetTime(), scale);
}

// The flags are the truth and this list only their copy, in the order of the rows. Keys in rows
// the walk does not visit keep their flag but are not listed, so operations that go through m_keys
// pass them by.
void CKeyFrameSelection::Rebuild() {
    m_keys.clear();
    m_tree.ForEachVisibleRow([this](CTCItem& row) {
        if (!row.track)
            return true;
        for (int i = 0; i < row.track->GetKeyCount(); ++i) {
            if (row.track->GetKey(i)->selected)
                m_keys.push_back({&row, row.track->GetKey(i)});
        }
        return true;
    });
}

int CKeyFrameSelection::CountSelectedKeys() {
    Rebuild();
    return int(m_keys.size());
}

void CKeyFrameSelection::DeselectAllKeys() {
    // The list is made anew first, so that keys flagged since the last rebuild are cleared as
    // well.
    Rebuild();
    for (const CSelectedKey& entry : m_keys)
        entry.key->selected = 0;
    m_keys.clear();
    m_tree.Scene().SetModified(1);
}

// Touches no row and no key, so it can be called when those listed are already gone. The flags
// stay set: the next Rebuild lists any key that still carries one.
void CKeyFrameSelection::ClearAll() {
    m_keys.clear();
    m_spans.clear();
}

// Gives one index per selected key, so a figure with three of them is there three times.
std::vector<int> CKeyFrameSelection::GetKeyFigureIndices() {
    Rebuild();
    std::vector<int> indices;
    CFigurePlaces places(m_tree.Scene());
    for (const CSelectedKey& entry : m_keys) {
        if (CGraph* figure = m_tree.GetOwnerFigure(*entry.row))
            indices.push_back(places.Of(figure));
    }
    return indices;
}

// The step is the difference between the anchor's frames before and after dx, not dx turned into
// frames. Small moves change only the anchor, which the caller hands in again, until it crosses
// into another frame.
void CKeyFrameSelection::MoveSelectedKeys(int dx, int& anchorX, int scale) {
    const int c = XToFrame(anchorX, scale);
    anchorX += dx;
    const int delta = XToFrame(anchorX, scale) - c;
    CSceneManager& scene = m_tree.Scene();
    std::vector<CGraph*> figures;
    if (delta != 0) {
        m_tree.ForEachVisibleRow([&](CTCItem& row) {
            if (!row.track)
                return true;
            bool any = false;
            for (int i = 0; i < row.track->GetKeyCount() && !any; ++i)
                any = row.track->GetKey(i)->selected != 0;
            if (!any)
                return true;
            row.track->MoveSelectedKeys(delta);
            figures.push_back(m_tree.GetOwnerFigure(row));
            return true;
        });
    }
    Rebuild();
    // Evaluated once all tracks have moved, so a figure with keys in several tracks does not show
    // a mix of old and new times.
    for (CGraph* figure : figures)
        ShowCurrentFrame(scene, figure);
    scene.SetModified(1);
}

void CKeyFrameSelection::RemoveObject(const CGraph& figure) {
    ForgetFigures({&figure});
}

// Drops the figures' entries from both lists but leaves the key flags alone, so a figure that
// still exists has its selected keys listed again by the next Rebuild. The pointers given are only
// compared.
void CKeyFrameSelection::ForgetFigures(const std::vector<const CGraph*>& figures) {
    if (figures.empty())
        return;
    const std::unordered_set<const CGraph*> gone(figures.begin(), figures.end());
    const auto rows = FindSpanRows();
    std::erase_if(m_spans, [&](const CSpanEntry& entry) {
        CTCItem* row = RowOf(rows, entry.rowId);
        // An entry whose row no longer exists goes too, whichever figure it belonged to.
        return !row || gone.count(m_tree.GetOwnerFigure(*row)) > 0;
    });
    // The cache may name rows of figures deleted since it was made.
    Rebuild();
    std::erase_if(m_keys, [&](const CSelectedKey& entry) {
        return gone.count(m_tree.GetOwnerFigure(*entry.row)) > 0;
    });
}

void CKeyFrameSelection::DeleteSelectedKeys() {
    CSceneManager& scene = m_tree.Scene();
    // The figures are forgotten once at the end: each forgetting walks every
    // row, which row by row would grow with the square of the rows.
    std::vector<const CGraph*> figures;
    m_tree.ForEachVisibleRow([&](CTCItem& row) {
        if (!row.track)
            return true;
        row.track->RemoveSelectedKeys();
        if (CGraph* figure = m_tree.GetOwnerFigure(row)) {
            ShowCurrentFrame(scene, figure);
            // Each visited row with a track lists its figure, whether or not it lost a key, so the
            // span entries of those figures are dropped as well.
            figures.push_back(figure);
        }
        return true;
    });
    // Until this call m_keys may still point at keys just deleted; the rebuild inside replaces
    // them.
    ForgetFigures(figures);
    scene.SetModified(1);
}

// Records no undo step itself; AddKeysAtFrame opens one around it.
void CKeyFrameSelection::AddKeysToSelectedRows(int frame) {
    std::vector<const CGraph*> figures;
    m_tree.ForEachVisibleRow([&](CTCItem& row) {
        if (!row.selected || !row.track)
            return true;
        row.track->AddKeyAt(frame);
        if (CGraph* figure = m_tree.GetOwnerFigure(row))
            figures.push_back(figure);
        return true;
    });
    ForgetFigures(figures);
}

void CKeyFrameSelection::AddKeysAtFrame(int frame) {
    // Comes before the rows are read, because their selected marks decide which figures are
    // recorded and which tracks get a key.
    m_tree.DropMarksOfDeselectedFigures();
    CSceneManager& scene = m_tree.Scene();
    std::vector<int> indices;
    CFigurePlaces places(scene);
    std::unordered_set<int> listed;
    m_tree.ForEachVisibleRow([&](CTCItem& row) {
        CGraph* figure = row.selected && row.track ? m_tree.GetOwnerFigure(row) : nullptr;
        const int index = figure ? places.Of(figure) : -1;
        // Several selected rows may belong to one figure; the set lets its index in once.
        if (index >= 0 && listed.insert(index).second)
            indices.push_back(index);
        return true;
    });
    std::sort(indices.begin(), indices.end());
    CTimelineUndoPair undo(scene);
    // The state before must be recorded while the tracks are still untouched. Without a figure to
    // change no pair is opened.
    if (!indices.empty())
        undo.Begin(indices);
    AddKeysToSelectedRows(frame);
}

// Steps within the one row FindSelectedRow gives. False, with the current frame unchanged, when no
// row is selected or no key lies in that direction.
bool CKeyFrameSelection::GoToNeighbourKey(KeyDirection direction) {
    CSceneManager& scene = m_tree.Scene();
    const int frame = scene.GetCurrentFrame();
    CTCItem* row = m_tree.FindSelectedRow();
    if (!row)
        return false;
    const int index = FindNeighbourKey(direction, row->track, frame);
    if (index < 0)
        return false;
    scene.SetCurrentFrame(row->track->GetKey(index)->GetTime(), true);
    return true;
}

// Adds the keys in the band to those already selected. The result tells whether the figure
// selection changed, not whether a key was hit: a band over keys of the current figure alone
// returns false.
bool CKeyFrameSelection::RubberSelect(const RECT& rect, int scroll, int scale) {
    // Each figure with a key in the band is selected alone in turn, as a
    // click on the key would (SelectFigureOf), so the last one stays. Only
    // the first change walks the figures (for the current one, and to
    // deselect the rest): after it the one selected figure is the current
    // one, and the next change deselects just that one.
    CSceneManager& scene = m_tree.Scene();
    CGraph* alone = nullptr;
    // Asked for at most once. The optional keeps "not asked yet" apart from "no current figure",
    // which is a null inside it.
    std::optional<const CGraph*> current;
    // A figure just selected for a key of it is selected alone already, so
    // its other keys leave it be.
    const CGraph* lastSelected = nullptr;
    m_tree.ForEachVisibleRow([&](CTCItem& row) {
        if (!row.track || !row.flag)
            return true;
        for (int i = 0; i < row.track->GetKeyCount(); ++i) {
            CKeyItem* key = row.track->GetKey(i);
            // Scrolling applies to x only. The left and top edges are inside the band, the right
            // and bottom ones outside: a key at 250 with a scroll of 100 lies at 150, so a band
            // from 150 to 200 takes it and one from 100 to 150 does not.
            const int x = FrameToX(key->GetTime(), scale) - scroll;
            if (x < rect.left || x >= rect.right || row.y < rect.top || row.y >= rect.bottom)
                continue;
            key->selected = 1;
            CGraph* figure = m_tree.GetOwnerFigure(row);
            if (figure && figure == lastSelected)
                continue;
            lastSelected = figure;
            if (!figure)
                continue;
            if (!alone) {
                // Nothing changed yet: the current figure is as it was.
                if (!current)
                    current = std::optional<const CGraph*>(scene.GetCurrentObject());
                if (*current == figure)
                    continue;
                scene.SelectOnly(*figure);
            } else {
                if (figure == alone)
                    continue;
                // For keys of B and then C while A is current, B is selected through SelectOnly,
                // then B is deselected and C selected here.
                alone->SetSelected(0);
                figure->SetSelected(1);
            }
            alone = figure;
        }
        return true;
    });
    Rebuild();
    return alone != nullptr;
}

// --- Clipboard ---------------------------------------------------------------

bool CKeyFrameSelection::CopyKeys(IClipboard& clipboard) {
    // Always from the flags: a figure deleted since the last rebuild took
    // its keys with it.
    Rebuild();
    // Returns before the clipboard is opened, so copying nothing leaves its content in place.
    if (m_keys.empty())
        return false;
    std::vector<CKeyClipboardEntry> entries;
    for (const CSelectedKey& selected : m_keys) {
        CKeyItem& key = *selected.key;
        const int32_t saved = key.hasControlPoints;
        // The key is written in the form its track uses, because PasteKeys sets the same flag from
        // the target track before reading. The key's own value is put back right after.
        key.hasControlPoints = selected.row->track->HasControlPoints();
        CMemFile scratch;
        CArchive ar(&scratch, CArchive::store);
        key.Serialize(ar);
        key.hasControlPoints = saved;
        entries.push_back({selected.row->id, selected.row->label, scratch.Detach()});
    }
    if (!clipboard.Open())
        return false;
    clipboard.SetData(kKeyFrameClipboardFormat, WriteKeyClipboard(entries));
    clipboard.Close();
    return true;
}

// Tells only that the format is there; the bytes are not parsed, so PasteKeys may still refuse
// them.
bool CKeyFrameSelection::HasClipboardKeys(IClipboard& clipboard) const {
    if (!clipboard.Open())
        return false;
    std::vector<uint8_t> bytes;
    const bool has = clipboard.GetData(kKeyFrameClipboardFormat, bytes);
    clipboard.Close();
    return has;
}

// Puts each key into the row with the same id and label, all at the current frame, whatever their
// old times. An unreadable list changes nothing and returns false; entries without a matching row,
// or with a bad record, are skipped and the rest still go in.
bool CKeyFrameSelection::PasteKeys(IClipboard& clipboard) {
    if (!clipboard.Open())
        return false;
    std::vector<uint8_t> bytes;
    const bool has = clipboard.GetData(kKeyFrameClipboardFormat, bytes);
    clipboard.Close();
    std::vector<CKeyClipboardEntry> entries;
    std::string error;
    if (!has || !ReadKeyClipboard(bytes.data(), bytes.size(), entries, error))
        return false;

    // The visible track rows by id, each id's rows in the tree's order, so
    // that every entry finds its row as FindRow would without a walk.
    std::unordered_map<uint32_t, std::vector<CTCItem*>> rowsById;
    m_tree.ForEachVisibleRow([&](CTCItem& row) {
        if (row.track)
            rowsById[row.id].push_back(&row);
        return true;
    });
    // Both id and label must match; among equal rows the first in the tree's order is taken.
    auto findRow = [&](const CKeyClipboardEntry& entry) -> CTCItem* {
        const auto it = rowsById.find(entry.rowId);
        if (it == rowsById.end())
            return nullptr;
        for (CTCItem* row : it->second) {
            if (row->label == entry.label)
                return row;
        }
        return nullptr;
    };

    CSceneManager& scene = m_tree.Scene();
    CFigurePlaces places(scene);
    std::vector<int> indices;
    // This first pass changes nothing: it only gathers the figures, which the undo pair must know
    // before a track is touched.
    for (const CKeyClipboardEntry& entry : entries) {
        if (CTCItem* row = findRow(entry)) {
            if (CGraph* figure = m_tree.GetOwnerFigure(*row))
                indices.push_back(places.Of(figure));
        }
    }
    CTimelineUndoPair undo(scene);
    undo.Begin(indices);
    const int frame = scene.GetCurrentFrame();
    // The pasted keys wait per row and go into each track at once, so that
    // a track (and a motion path) is put in order once, not key by key.
    struct CPendingKeys {
        CTCItem* row = nullptr;
        std::vector<std::unique_ptr<CKeyItem>> keys;
    };
    std::vector<CPendingKeys> pending;
    std::unordered_map<const CTCItem*, size_t> pendingOf;
    std::vector<CGraph*> pastedFigures; // per key, in paste order
    bool first = true;
    for (const CKeyClipboardEntry& entry : entries) {
        CTCItem* row = findRow(entry);
        if (!row)
            continue;
        CKeyTrack& track = *row->track;
        // The size is taken before the push below, so a new row's slot is the index its element is
        // about to get: 0 for the first row, 1 for the second. A row met again keeps its slot.
        // Indices are used since growing the vector moves its elements.
        const auto [slot, added] = pendingOf.try_emplace(row, pending.size());
        if (added)
            pending.push_back({row, {}});
        std::vector<std::unique_ptr<CKeyItem>>& waiting = pending[slot->second].keys;
        // A key of the track's kind to read into: a copy of its first key
        // (a waiting key once it would have taken that place), else a new
        // one at the frame, taken back if the record is bad.
        CKeyItem* made = nullptr;
        std::unique_ptr<CKeyItem> key;
        // A waiting key would be the track's first when the track is empty or the paste frame is
        // not after its first key: at frame 5 with a first key at 10, the waiting one is copied.
        if (!waiting.empty() && (track.GetKeyCount() == 0 || frame <= track.GetKey(0)->GetTime())) {
            key = waiting.back()->Clone();
        } else if (track.GetKeyCount() > 0) {
            key = track.GetKey(0)->Clone();
        } else {
            made = track.AddKeyAt(frame);
            if (!made)
                continue;
            key = made->Clone();
        }
        // Set before Serialize, which has to read the same form CopyKeys wrote.
        key->hasControlPoints = track.HasControlPoints();
        CMemFile file(entry.key.data(), entry.key.size());
        CArchive ar(&file, CArchive::load);
        key->Serialize(ar);
        if (!ar.IsOk()) {
            // Only a key added for this record is taken back; key is a copy of its own and
            // outlives it.
            if (made)
                RemoveKey(track, made);
            continue;
        }
        // Moves the key to the paste frame: read at 12 and pasted at 30, it shifts by 18.
        key->ShiftTime(frame - key->GetTime());
        // The old selection is given up only once a record has proved good, so a paste in which
        // all of them fail keeps it.
        if (first)
            DeselectAllKeys();
        first = false;
        key->selected = 1;
        waiting.push_back(std::move(key));
        pastedFigures.push_back(m_tree.GetOwnerFigure(*row));
    }
    for (CPendingKeys& keys : pending) {
        if (!keys.keys.empty())
            keys.row->track->InsertKeys(std::move(keys.keys));
    }
    // Each figure shows the current frame once, in the order of the last key
    // pasted into it.
    std::unordered_map<const CGraph*, size_t> lastPaste;
    // A later index overwrites an earlier one: for pastes into A, B, A the map holds A = 2 and B =
    // 1, so B is shown first and then A.
    for (size_t i = 0; i < pastedFigures.size(); ++i)
        lastPaste[pastedFigures[i]] = i;
    for (size_t i = 0; i < pastedFigures.size(); ++i) {
        if (lastPaste[pastedFigures[i]] == i)
            ShowCurrentFrame(scene, pastedFigures[i]);
    }
    Rebuild();
    scene.SetModified(1);
    return true;
}

// --- Undo pair ---------------------------------------------------------------

void CTimelineUndoPair::Begin(std::vector<int> indices) {
    // Closes a pair still open while m_indices names its figures; its second half would otherwise
    // be recorded for the new ones.
    End();
    m_indices = std::move(indices);
    // Nothing more is called on the command: making it records this half. False marks the state
    // before, true in End the state after.
    CTimelineChangeCmd before(m_scene, m_indices, false);
    m_open = true;
}

// Only notes the figures; nothing is recorded until BeginPrepared, so an action that never gets
// that far leaves no undo step.
void CTimelineUndoPair::Prepare(std::vector<int> indices) {
    End();
    m_indices = std::move(indices);
    m_prepared = true;
}

void CTimelineUndoPair::BeginPrepared() {
    if (!m_prepared)
        return;
    // Cleared first, so that further calls do nothing until the next Prepare and the pair is
    // opened once.
    m_prepared = false;
    Begin(std::move(m_indices));
}

// Can be called at any time: it forgets a prepared pair, and records the state after only when one
// is open. A second call finds m_open cleared and records nothing.
void CTimelineUndoPair::End() {
    m_prepared = false;
    if (!m_open)
        return;
    m_open = false;
    CTimelineChangeCmd after(m_scene, m_indices, true);
}
