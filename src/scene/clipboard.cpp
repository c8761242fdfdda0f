/*
 * Moves figures and pixels between the scene and a clipboard, and deletes what is selected. A copy
 * writes one of two records under the figure format: a count followed by that many figure
 * snapshots, or a mark followed by one Painter and its selection area. A paste reads the record
 * back whole before it touches the scene, then adds each figure on top through AddOnTop; a plain
 * picture is used when there is no figure data. Pixel selections go through a mask, which has to
 * be built before SelectedPixels or EraseSelection reads it. Changes to the scene are recorded for
 * undo around or after the edit, and observers are told last.
 */
#include "scene/clipboard.h"

#include "figures/kinds/painter_object.h"
#include "foundation/io/archive.h"
#include "foundation/io/report.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"
#include "scene/tween.h"
#include "scene/undo_command.h"
#include "scene/undo_commands.h"

#include <algorithm>
#include <climits>

// --- The memory clipboard ----------------------------------------------------

void CMemoryClipboard::Empty() {
    m_data.clear();
    m_picture.reset();
}

void CMemoryClipboard::SetData(const std::string& format, std::vector<uint8_t> bytes) {
    m_data[format] = std::move(bytes);
}

// Hands out a copy, so the clipboard can be read again. When the format is absent, bytes is left
// as it was.
bool CMemoryClipboard::GetData(const std::string& format, std::vector<uint8_t>& bytes) const {
    const auto found = m_data.find(format);
    if (found == m_data.end())
        return false;
    bytes = found->second;
    return true;
}

bool CMemoryClipboard::GetPicture(CArgbImage& picture) const {
    if (!m_picture)
        return false;
    picture = *m_picture;
    return true;
}

// --- Records -------------------------------------------------------------------

bool ReadFigureClipboard(const uint8_t* data, size_t size, CFigureClipboardRecord& record,
                         std::string& error) {
    // Reading is all or nothing: whatever the record held before is dropped here, and a failure
    // further down clears it again, so a caller sees either a complete record or an empty one.
    record = CFigureClipboardRecord{};
    const CProgramVersionScope version;
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    int32_t count = 0;
    ar >> count;
    // The first number is either the mark or a figure count. Any other value has to pass
    // CheckCount before the loop relies on it.
    record.painterSelection = ar.IsOk() && count == kPainterSelectionMark;
    if (record.painterSelection) {
        // PasteSelectedPixels and GetClipboardPictureSize cast this figure to a Painter without a
        // further check, so another kind has to fail here.
        std::unique_ptr<CGraph> figure = LoadFigureSnapshot(ar);
        if (figure && !dynamic_cast<CPainterObject*>(figure.get()))
            ar.Fail("selected pixels of a \"" + figure->GetTypeName() + "\" figure, not a Painter");
        if (ar.IsOk()) {
            // The selection area is checked here and kept as bytes.
            const uint64_t at = file.GetPosition();
            SkipPaintSelection(ar);
            // The bytes are taken only after the area was read without error, so both positions
            // lie within data.
            if (ar.IsOk())
                record.selection.assign(data + at, data + file.GetPosition());
            record.figures.push_back(std::move(figure));
        }
    } else if (ar.CheckCount(count, 1, "clipboard figures")) {
        for (int32_t i = 0; i < count && ar.IsOk(); ++i) {
            std::unique_ptr<CGraph> figure = LoadFigureSnapshot(ar);
            if (figure)
                record.figures.push_back(std::move(figure));
        }
    }
    if (ar.IsOk())
        return true;
    error = std::string(kFigureClipboardFormat) + ": " + ar.Error();
    record = CFigureClipboardRecord{};
    return false;
}

// Reads arbitrary bytes as a figure record and, when they are accepted, stores the figures again.
// The written bytes are dropped; the run itself is the test.
void FuzzFigureClipboard(const uint8_t* data, size_t size) {
    CFigureClipboardRecord record;
    std::string error;
    if (!ReadFigureClipboard(data, size, record, error))
        return;
    // What was read must be whole enough to be written again.
    const CProgramVersionScope version;
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    for (auto& figure : record.figures)
        StoreFigureSnapshot(ar, *figure);
}

namespace {

// The Painter's selected pixels: the box of its selection mask, pixels
// outside the selection transparent. Every pixel is selected when the scene
// has no selection area.
std::unique_ptr<CArgbImage> SelectedPixels(CPainterObject& painter) {
    // The mask is indexed with the block's width and height, so it has to be of the block's size.
    const CArgbImage* block = painter.GetBlock();
    const CByteMask* mask = painter.GetSelectionMask();
    if (!block || !block->HasPixels() || !mask || !mask->HasData())
        return nullptr;
    const int w = block->Width(), h = block->Height();
    // The box starts inside out, so the first selected pixel sets all four sides. Selected pixels
    // at (3, 5) and (6, 5) give left 3, top 5, right 7, bottom 6: a picture of 4 x 1. With nothing
    // selected, right stays 0 and the test below returns null.
    RECT box{w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (mask->Data()[size_t(y) * size_t(w) + size_t(x)] == 0)
                continue;
            box = RECT{std::min<int>(box.left, x), std::min<int>(box.top, y),
                       std::max<int>(box.right, x + 1), std::max<int>(box.bottom, y + 1)};
        }
    }
    if (box.right <= box.left)
        return nullptr;
    auto selected =
        std::make_unique<CArgbImage>(RECT{0, 0, box.right - box.left, box.bottom - box.top});
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const bool in = mask->Data()[size_t(y) * size_t(w) + size_t(x)] != 0;
            // A partly covered pixel is taken with its full colour and alpha; only coverage 0
            // leaves it out.
            selected->Row(y - box.top)[x - box.left] = in ? block->Row(y)[x] : 0;
        }
    }
    return selected;
}

// Clears the alpha of the selected pixels by their coverage.
void EraseSelection(CPainterObject& painter) {
    CArgbImage* block = painter.GetBlock();
    const CByteMask* mask = painter.GetSelectionMask();
    if (!block || !block->HasPixels() || !mask || !mask->HasData())
        return;
    uint32_t* p = block->Pixels();
    for (size_t i = 0, n = block->PixelCount(); i < n; ++i) {
        // Coverage 255 leaves alpha 0 and coverage 0 leaves it unchanged. In between it is scaled
        // and rounded down: alpha 200 under coverage 55 keeps 200 * 200 / 255 = 156. The colour
        // bits stay as they are.
        const uint32_t keep = 255u - mask->Data()[i];
        p[i] = (p[i] & 0x00FFFFFFu) | ((p[i] >> 24) * keep / 255u) << 24;
    }
    painter.SetTextureModified(1);
}

// The first figure that is a Painter, selected and visible at the current
// frame, while the scene has a selection area.
CPainterObject* SelectedPainter(CSceneManager& scene) {
    if (!scene.HasPaintSelection())
        return nullptr;
    for (int i = 0; i < scene.GetObjectCount(); ++i) {
        auto* painter = dynamic_cast<CPainterObject*>(scene.GetObjectAt(i));
        if (painter && painter->IsSelected() && scene.IsObjectVisible(painter))
            return painter;
    }
    return nullptr;
}

// A figure shorter than 2 frames moves to the current frame.
void Retime(CSceneManager& scene, CGraph& figure) {
    const int c = scene.GetCurrentFrame();
    // The length is kept: at current frame 25 a figure from 10 to 11 goes to 25 to 26, while one
    // from 10 to 12 stays where it is. The arithmetic is in 64 bits so that extreme frame numbers
    // cannot overflow before the clamp.
    const int64_t length = int64_t(figure.GetEndFrame()) - figure.GetStartFrame();
    if (length < 2 && figure.GetStartFrame() != c)
        figure.SetSpan(c, int32_t(std::clamp<int64_t>(c + length, INT32_MIN, INT32_MAX)));
}

// Selected alone, on top of the z-order, recorded as an added figure.
CGraph& AddOnTop(CSceneManager& scene, std::unique_ptr<CGraph> figure, bool recordUndo) {
    // The reference is taken before the pointer is moved into the scene, which owns the figure
    // from then on. When several figures are added in turn, each call deselects the one before, so
    // the last one ends up selected alone.
    CGraph& added = *figure;
    scene.DeselectAll();
    added.SetSelected(1);
    scene.AddObject(std::move(figure));
    if (recordUndo)
        CObjectListCmd(scene, added);
    return added;
}

// Null when the Painter does not accept the pixels; callers have to check.
std::unique_ptr<CPainterObject> PainterOfPixels(const CArgbImage& pixels) {
    auto painter = std::make_unique<CPainterObject>();
    if (!painter->SetPixels(pixels.Pixels(), pixels.Width(), pixels.Height()))
        return nullptr;
    return painter;
}

// The selected figures visible at the current frame; the first of them is
// put in first.
std::vector<uint8_t> FigureListRecord(CSceneManager& scene, CGraph*& first) {
    const CProgramVersionScope version;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // The count is written ahead of the figures, so CountVisibleSelected has to agree with the
    // test in the loop below; the reader expects exactly that many snapshots.
    ar << int32_t(scene.CountVisibleSelected());
    first = nullptr;
    for (int i = 0; i < scene.GetObjectCount(); ++i) {
        CGraph* figure = scene.GetObjectAt(i);
        if (!figure->IsSelected() || !scene.IsObjectVisible(figure))
            continue;
        if (!first)
            first = figure;
        StoreFigureSnapshot(ar, *figure);
    }
    return file.Detach();
}

std::vector<uint8_t> PainterSelectionRecord(CSceneManager& scene, CPainterObject& painter) {
    const CProgramVersionScope version;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // The mark stands where a figure list has its count. The order of mark, Painter and area is
    // the one ReadFigureClipboard expects.
    ar << kPainterSelectionMark;
    StoreFigureSnapshot(ar, painter);
    SerializePaintSelection(ar, scene.GetPaintSelectionArea());
    return file.Detach();
}

// The pasted Painter's selected pixels as a new figure.
void PasteSelectedPixels(CSceneManager& scene, CFigureClipboardRecord& record) {
    // A record with painterSelection set holds exactly one figure, so front() exists.
    auto* pasted = dynamic_cast<CPainterObject*>(record.figures.front().get());
    {
        // The pasted selection replaces the scene's.
        CMemFile file(record.selection.data(), record.selection.size());
        CArchive ar(&file, CArchive::load);
        SerializePaintSelection(ar, scene.GetPaintSelectionArea());
    }
    pasted->BuildSelectionMask();
    const std::unique_ptr<CArgbImage> pixels = SelectedPixels(*pasted);
    std::unique_ptr<CPainterObject> painter = pixels ? PainterOfPixels(*pixels) : nullptr;
    if (!painter)
        return;
    // The new figure takes over the copied Painter's span before Retime decides whether it moves
    // to the current frame.
    painter->SetSpan(pasted->GetStartFrame(), pasted->GetEndFrame());
    Retime(scene, *painter);
    // Not recorded yet, because the position may still change below; the record at the end then
    // holds the final place.
    CGraph& added = AddOnTop(scene, std::move(painter), false);
    if (scene.GetObjectCount() == 1) {
        // Alone, it goes to the canvas's left and top edges.
        const RECT r = static_cast<CPainterObject&>(added).GetBlockRect();
        added.GetTransform().position = CFPoint{float(-r.left), float(-r.top)};
    }
    CObjectListCmd(scene, added);
}

} // namespace

// --- Operations ------------------------------------------------------------------

bool CopyObjects(CSceneManager& scene, IClipboard& clipboard, bool cut, bool asBitmap,
                 bool figuresOnly) {
    if (!scene.GetCurrentObject()) {
        ReportMessage(kSelectOneObjectText);
        return false;
    }
    CPainterObject* painter = figuresOnly ? nullptr : SelectedPainter(scene);
    // asBitmap matters only with a selected Painter and a selection area; otherwise the figures
    // are copied as a list.
    if (painter && asBitmap) {
        painter->BuildSelectionMask();
        const std::unique_ptr<CArgbImage> pixels = SelectedPixels(*painter);
        if (pixels && clipboard.Open()) {
            clipboard.Empty();
            clipboard.SetPicture(*pixels);
            clipboard.Close();
        }
        return true;
    }
    if (painter) {
        // Taken before a cut erases the pixels, or the clipboard would receive the erased ones.
        std::vector<uint8_t> bytes = PainterSelectionRecord(scene, *painter);
        if (cut) {
            // The two records, before (0) and after (1), have to enclose the erasing so that undo
            // and redo have both states.
            scene.RecordObjectChange(*painter, 0, 0);
            painter->BuildSelectionMask();
            EraseSelection(*painter);
            scene.RecordObjectChange(*painter, 1, 0);
            scene.SetModified(1);
            scene.NotifyObservers(nullptr, kHintProject);
        }
        if (clipboard.Open()) {
            clipboard.Empty();
            clipboard.SetData(kFigureClipboardFormat, std::move(bytes));
            clipboard.Close();
        }
        return true;
    }
    // A selected figure the canvas does not show at this frame is not
    // copied: with no other, the clipboard keeps what it holds.
    if (scene.CountVisibleSelected() == 0) {
        ReportMessage(kSelectOneObjectText);
        return false;
    }
    CGraph* first = nullptr;
    // The snapshots have to be made before a cut removes the figures. For the same reason only a
    // copy tags first for a tween: after a cut it is no longer in the scene.
    std::vector<uint8_t> bytes = FigureListRecord(scene, first);
    // A copied figure and its pasted copy, moved to a later frame, make a
    // tween without tagging either by hand.
    if (!cut && first && !HasTweenFigure(0))
        SetTweenFigure(scene, first, 0);
    if (clipboard.Open()) {
        clipboard.Empty();
        clipboard.SetData(kFigureClipboardFormat, std::move(bytes));
        clipboard.Close();
    }
    if (cut) {
        scene.RemoveSelectedObjects();
        scene.NotifyObservers(nullptr, kHintProject);
    }
    return true;
}

// Returns 0 only when the clipboard cannot be opened, so 1 does not mean that something was
// pasted. Figure data takes precedence: if it is there but does not read, the picture is not
// tried. Each path after Open reaches Close.
int PasteObjects(CSceneManager& scene, IClipboard& clipboard) {
    if (!clipboard.Open())
        return 0;
    std::vector<uint8_t> bytes;
    CArgbImage picture;
    if (clipboard.GetData(kFigureClipboardFormat, bytes)) {
        CFigureClipboardRecord record;
        std::string error;
        // Data that does not read whole pastes nothing.
        if (ReadFigureClipboard(bytes.data(), bytes.size(), record, error)) {
            if (record.painterSelection) {
                PasteSelectedPixels(scene, record);
            } else {
                for (auto& figure : record.figures) {
                    Retime(scene, *figure);
                    CGraph& added = AddOnTop(scene, std::move(figure), true);
                    // The first pasted figure becomes the tween's second one, unless one is
                    // already set.
                    if (!HasTweenFigure(1))
                        SetTweenFigure(scene, &added, 1);
                }
            }
            scene.NotifyObservers(nullptr, kHintProject);
        }
    } else if (clipboard.GetPicture(picture)) {
        CreatePainterFromBitmap(scene, picture, true, nullptr, 0);
    }
    clipboard.Close();
    return 1;
}

bool DeleteSelected(CSceneManager& scene, bool figuresOnly) {
    // With a selection area and a Painter as the current object, only the selected pixels go and
    // the figure stays. In other cases the selected figures visible at this frame are removed, and
    // false means there were none.
    auto* painter = dynamic_cast<CPainterObject*>(scene.GetCurrentObject());
    if (!figuresOnly && painter && scene.HasPaintSelection()) {
        scene.RecordObjectChange(*painter, 0, 0);
        painter->BuildSelectionMask();
        EraseSelection(*painter);
        scene.RecordObjectChange(*painter, 1, 0);
        scene.SetModified(1);
        scene.NotifyObservers(nullptr, kHintProject);
        return true;
    }
    if (scene.CountVisibleSelected() == 0)
        return false;
    scene.RemoveSelectedObjects();
    scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

bool ClipboardHoldsContent(IClipboard& clipboard) {
    if (!clipboard.Open())
        return false;
    std::vector<uint8_t> bytes;
    CArgbImage picture;
    // Figure data counts as content by its presence alone and is not parsed here. The picture is
    // fetched only when there is none.
    const bool holds = (clipboard.GetData(kFigureClipboardFormat, bytes) && !bytes.empty()) ||
                       (clipboard.GetPicture(picture) && picture.HasPixels());
    clipboard.Close();
    return holds;
}

// The size stays 0 x 0 when the clipboard cannot be opened, holds nothing usable or its record
// does not read.
POINT GetClipboardPictureSize(CSceneManager& scene, IClipboard& clipboard) {
    POINT size{0, 0};
    if (!clipboard.Open())
        return size;
    std::vector<uint8_t> bytes;
    CArgbImage picture;
    if (clipboard.GetData(kFigureClipboardFormat, bytes)) {
        CFigureClipboardRecord record;
        std::string error;
        if (ReadFigureClipboard(bytes.data(), bytes.size(), record, error) &&
            !record.figures.empty()) {
            CGraph& first = *record.figures.front();
            if (record.painterSelection) {
                auto& painter = static_cast<CPainterObject&>(first);
                CMemFile file(record.selection.data(), record.selection.size());
                CArchive ar(&file, CArchive::load);
                // The record's area is read into the scene's own selection area, as a paste does,
                // before the mask is built and the selected box measured.
                SerializePaintSelection(ar, scene.GetPaintSelectionArea());
                painter.BuildSelectionMask();
                if (const auto pixels = SelectedPixels(painter))
                    size = POINT{pixels->Width(), pixels->Height()};
            } else {
                // A figure just read has to be rendered at the current request before its picture
                // can give a size.
                first.RenderImageIfModified(PictureRequest(scene));
                if (first.picture)
                    size = POINT{first.picture->Width(), first.picture->Height()};
            }
        }
    } else if (clipboard.GetPicture(picture)) {
        size = POINT{picture.Width(), picture.Height()};
    }
    clipboard.Close();
    return size;
}

CPainterObject* CreatePainterFromBitmap(CSceneManager& scene, const CArgbImage& picture,
                                        bool recordUndo, CGraph* previous, int delay) {
    // The caller's picture is const, so the alpha is forced to 255 on a copy. A picture with alpha
    // 0 throughout would otherwise give an invisible Painter.
    CArgbImage opaque(picture);
    if (opaque.HasPixels()) {
        uint32_t* p = opaque.Pixels();
        for (size_t i = 0, n = opaque.PixelCount(); i < n; ++i)
            p[i] |= 0xFF000000u;
    }
    std::unique_ptr<CPainterObject> painter = PainterOfPixels(opaque);
    if (!painter)
        return nullptr;
    if (previous) {
        // An image equal to the previous one adds nothing: the previous figure is returned
        // instead, or null if it is not a Painter.
        if (ObjectImagesEqual(*painter, *previous, PictureRequest(scene)))
            return dynamic_cast<CPainterObject*>(previous);
        const int64_t fps = scene.GetProjectSettings()[ProjectWord::FrameRate];
        const int64_t start = painter->GetStartFrame();
        // The delay counts in hundredths of a second: at 25 frames per second a delay of 20 is 5
        // frames, so after a previous end of 40 the new Painter spans 40 to 45, if its own start
        // is lower. With delay 0 last is 40 and the span 39 to 40, as the start is kept at least
        // one frame before the end. The lower clamp of INT32_MIN + 1 keeps last - 1 from
        // overflowing.
        const int64_t end = std::max(previous->GetEndFrame() + fps * delay / 100, start + 1);
        const int32_t last = int32_t(std::clamp<int64_t>(end, INT32_MIN + 1, INT32_MAX));
        painter->SetSpan(std::min(previous->GetEndFrame(), last - 1), last);
        scene.EnsureFrameCount(last);
    }
    auto& added = static_cast<CPainterObject&>(AddOnTop(scene, std::move(painter), recordUndo));
    if (recordUndo)
        scene.NotifyObservers(nullptr, kHintProject);
    return &added;
}

void AddPainterFrames(CSceneManager& scene, const std::vector<const uint32_t*>& buffers, int width,
                      int height, float scale, int hold) {
    const int c = scene.GetCurrentFrame();
    // Buffer i becomes a Painter starting at the current frame + i, and a null buffer ends the
    // list. Each buffer has to hold width x height pixels.
    for (size_t i = 0; i < buffers.size() && buffers[i]; ++i) {
        CArgbImage source(RECT{0, 0, width, height});
        if (source.HasPixels())
            std::copy(buffers[i], buffers[i] + source.PixelCount(), source.Pixels());
        // The scaled size is rounded down: 101 pixels at 0.5 become 50. At scale 1 the source is
        // used directly, without resampling.
        CArgbImage scaled(RECT{0, 0, int(float(width) * scale), int(float(height) * scale)});
        if (scale != 1.0f)
            source.ScaleInto(scaled);
        std::unique_ptr<CPainterObject> painter = PainterOfPixels(scale == 1.0f ? source : scaled);
        if (!painter)
            return;
        const int start = c + int(i);
        // At start 10 a hold of 3 gives the span 10 to 14 and a hold of 0 gives 10 to 11; a
        // negative hold counts as 0.
        painter->SetSpan(start, start + std::max(hold, 0) + 1);
        scene.EnsureFrameCount(painter->GetEndFrame());
        AddOnTop(scene, std::move(painter), true);
    }
    scene.NotifyObservers(nullptr, kHintProject);
}

// Both figures are rendered first, so the comparison does not use outdated pictures. A figure
// without a picture or pixels equals nothing, not even another such figure. The sizes are compared
// before the pixels, so ComparePixels only meets pictures of equal size.
bool ObjectImagesEqual(CGraph& a, CGraph& b, const CFrameRequest& frame) {
    a.RenderImageIfModified(frame);
    b.RenderImageIfModified(frame);
    if (!a.HoldPicturePixels() || !b.HoldPicturePixels() || !a.picture || !b.picture)
        return false;
    return a.picture->Width() == b.picture->Width() && a.picture->Height() == b.picture->Height() &&
           a.picture->ComparePixels(*b.picture) == 1;
}
