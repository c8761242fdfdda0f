// The figure clipboard through an in-memory clipboard: the two layouts of
// "GRAPH2D_FMT", pasting, cutting and deleting as undo steps, damaged data,
// and pictures becoming Painter figures.
#include "figures/kinds/painter_object.h"
#include "record_bytes.h"
#include "scene/clipboard.h"
#include "scene/tween.h"
#include "undo_fixture.h"

#include <cstring>

namespace {

// Reads the leading int32 of a record, which tells the two layouts apart: a copy of one figure
// starts with 1, a copy of selected pixels with kPainterSelectionMark. Data shorter than four
// bytes gives 0.
int32_t FirstInt(const std::vector<uint8_t>& bytes) {
    int32_t v = 0;
    if (bytes.size() >= 4)
        std::memcpy(&v, bytes.data(), 4);
    return v;
}

// Makes an opaque painter whose neighbouring pixels differ, so that a shifted row or column fails
// a comparison. The shift binds tighter than the or: the top 24 bits of the product become the
// colour and alpha stays 0xFF. With seed 1, pixel 1 is 0xFF9E3779.
std::unique_ptr<CPainterObject> PainterOf(int w, int h, uint32_t seed) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u + seed) >> 8;
    auto painter = std::make_unique<CPainterObject>();
    EXPECT_TRUE(painter->SetPixels(pixels.data(), w, h));
    return painter;
}

// A selection area of one canvas rectangle.
class CRectSelection : public IPaintSelectionArea {
public:
    explicit CRectSelection(const RECT& r) : m_rect(r) { BuildMask(); }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            // One polygon of four points, followed by the corners clockwise from the top left.
            // Loading depends on this order.
            ar << int32_t(1) << int32_t(4);
            for (const auto& p : {CFPoint{float(m_rect.left), float(m_rect.top)},
                                  CFPoint{float(m_rect.right), float(m_rect.top)},
                                  CFPoint{float(m_rect.right), float(m_rect.bottom)},
                                  CFPoint{float(m_rect.left), float(m_rect.bottom)}})
                ar << p.x << p.y;
            return;
        }
        // The polygon count is not used, but it has to be read to bring the archive to the point
        // count.
        int32_t polygons = 0, points = 0;
        ar >> polygons >> points;
        float x[4] = {}, y[4] = {};
        for (int i = 0; i < 4 && i < points; ++i)
            ar >> x[i] >> y[i];
        // Points 0 and 2 are opposite corners, top left and bottom right, so they are enough to
        // give the rectangle back. The mask is derived from it and has to be built again
        // afterwards.
        m_rect = RECT{int(x[0]), int(y[0]), int(x[2]), int(y[2])};
        BuildMask();
    }
    bool IsEmpty() const override { return m_rect.right <= m_rect.left; }
    const CByteMask* GetMask() override { return &m_mask; }

private:
    void BuildMask() {
        // The mask has the rectangle's own canvas coordinates and is 255 throughout, so every
        // pixel inside counts as fully selected.
        m_mask = CByteMask(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
        m_mask.Fill(255);
    }
    RECT m_rect;
    CByteMask m_mask;
};

class Clipboard : public UndoScene {
protected:
    // Returns the bytes held in the figure format and fails the test when there are none, so it
    // also checks that a copy put figures there.
    std::vector<uint8_t> Data() {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(clipboard.GetData(kFigureClipboardFormat, bytes));
        return bytes;
    }
    CMemoryClipboard clipboard;
};

} // namespace

TEST_F(Clipboard, CopyTakesTheSelectedFiguresVisibleAtTheCurrentFrame) {
    scene->AddObject(TaggedStar(0.1f, 0, 10));
    scene->AddObject(TaggedStar(0.2f, 20, 30));
    // Both stars are selected, but the second spans frames 20 to 30 and is not visible at the
    // current frame, so the record holds one figure. The tag given to TaggedStar is its opacity,
    // which identifies the star read back.
    scene->SelectAll();
    ASSERT_TRUE(CopyObjects(*scene, clipboard, false, false, false));
    const std::vector<uint8_t> bytes = Data();
    EXPECT_EQ(FirstInt(bytes), 1);
    CFigureClipboardRecord record;
    std::string error;
    ASSERT_TRUE(ReadFigureClipboard(bytes.data(), bytes.size(), record, error)) << error;
    ASSERT_EQ(record.figures.size(), 1u);
    EXPECT_EQ(record.figures[0]->GetOpacity(), 0.1f);
}

TEST_F(Clipboard, ShortFiguresMoveToTheCurrentFrameAndLongOnesKeepTheirs) {
    scene->AddObject(TaggedStar(0.1f, 3, 4));
    scene->AddObject(TaggedStar(0.2f, 3, 50));
    scene->SetCurrentFrame(3, false);
    scene->SelectAll();
    ASSERT_TRUE(CopyObjects(*scene, clipboard, false, false, false));
    scene->SetCurrentFrame(10, false);
    // The answer is 1 although two figures are pasted: it is not a count of figures. The pasted
    // ones follow the existing two, at indices 2 and 3.
    ASSERT_EQ(PasteObjects(*scene, clipboard), 1);
    ASSERT_EQ(scene->GetObjectCount(), 4);
    // The one-frame span 3 to 4 keeps its length and moves to 10 to 11, while the span 3 to 50
    // stays where it was.
    EXPECT_EQ(scene->GetObjectAt(2)->GetStartFrame(), 10);
    EXPECT_EQ(scene->GetObjectAt(2)->GetEndFrame(), 11);
    EXPECT_EQ(scene->GetObjectAt(3)->GetStartFrame(), 3);
    EXPECT_EQ(scene->GetObjectAt(3)->GetEndFrame(), 50);
}

TEST_F(Clipboard, PastingThreeLeavesTheThirdSelectedAndEachIsAnUndoStep) {
    AddTags({0.1f, 0.2f, 0.3f});
    scene->SelectAll();
    ASSERT_TRUE(CopyObjects(*scene, clipboard, false, false, false));
    // Steps recorded so far are dropped, so the three undos below can only take back the three
    // pasted figures.
    Undo().ClearAll();
    const std::vector<uint8_t> before = ProjectBytes();
    ASSERT_EQ(PasteObjects(*scene, clipboard), 1);
    EXPECT_EQ(Tags(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 0, 0, 0, 0, 1}));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(ProjectBytes(), before);
}

TEST_F(Clipboard, CutRemovesTheFiguresAsOneUndoStep) {
    AddTags({0.1f, 0.2f, 0.3f});
    scene->GetObjectAt(1)->SetSelected(1);
    const std::vector<uint8_t> before = ProjectBytes();
    scene->GetObjectAt(1)->SetSelected(1);
    ASSERT_TRUE(CopyObjects(*scene, clipboard, true, false, false));
    EXPECT_EQ(Tags(), (std::vector<float>{0.1f, 0.3f}));
    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(ProjectBytes(), before);
    // Undoing the cut restores the scene but leaves the clipboard filled, so the figure can still
    // be pasted and comes in as a second 0.2 at the end.
    ASSERT_EQ(PasteObjects(*scene, clipboard), 1);
    EXPECT_EQ(Tags(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.2f}));
}

// Copy tags the first copied figure as the tween start and paste the first
// pasted figure as the end, each only while that tag is free; a cut tags
// nothing.
TEST_F(Clipboard, CopyAndPasteTagATweenWhereNoTagIsSet) {
    // The tags are asked for without naming a scene, so they are cleared here and again at the end
    // to keep one test's tags out of another.
    ClearTweenTags();
    AddTags({0.1f, 0.2f, 0.3f});
    // The selection leaves out figure 0, so the start tag must go to the first copied figure and
    // not to the first of the scene.
    scene->GetObjectAt(1)->SetSelected(1);
    scene->GetObjectAt(2)->SetSelected(1);
    ASSERT_TRUE(CopyObjects(*scene, clipboard, false, false, false));
    EXPECT_TRUE(IsTweenFigure(scene->GetObjectAt(1), 0));
    EXPECT_FALSE(HasTweenFigure(1));
    ASSERT_EQ(PasteObjects(*scene, clipboard), 1);
    ASSERT_EQ(Tags(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.2f, 0.3f}));
    EXPECT_TRUE(IsTweenFigure(scene->GetObjectAt(3), 1));
    // A tween needs both ends: the copy tagged figure 1 as the start and the paste tagged figure
    // 3, the first of the two pasted, as the end.
    EXPECT_TRUE(CanCreateTween(*scene));

    // Set tags stay as they are.
    scene->SelectOnly(*scene->GetObjectAt(0));
    ASSERT_TRUE(CopyObjects(*scene, clipboard, false, false, false));
    ASSERT_EQ(PasteObjects(*scene, clipboard), 1);
    EXPECT_TRUE(IsTweenFigure(scene->GetObjectAt(1), 0));
    EXPECT_TRUE(IsTweenFigure(scene->GetObjectAt(3), 1));

    ClearTweenTags();
    scene->SelectOnly(*scene->GetObjectAt(0));
    // Both tags are free here, so a plain copy would set the start tag; the cut must leave it
    // unset.
    ASSERT_TRUE(CopyObjects(*scene, clipboard, true, false, false));
    EXPECT_FALSE(HasTweenTag());
    ClearTweenTags();
}

// Nothing current, or a current figure the canvas does not show at this
// frame: a copy or a cut takes nothing, the clipboard keeps what it held,
// the project stays as it was, and the message says what is needed. Delete
// takes nothing there either, and says so by its answer.
TEST_F(Clipboard, NothingSelectedAndShownCopiesCutsOrDeletesNothing) {
    const struct {
        const char* name;
        bool select;
        int start;
    } cases[] = {{"nothing current", false, 0}, {"the current figure later in time", true, 40}};
    for (const auto& c : cases) {
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (cut ? ", cut" : ", copy"));
            scene->ClearProject();
            scene->AddObject(TaggedStar(0.1f, c.start, c.start + 10));
            if (c.select)
                scene->SelectAll();
            // Makes sure that the second case really has a current figure and fails to copy only
            // because that figure starts at frame 40.
            ASSERT_EQ(scene->GetCurrentObject() != nullptr, c.select);
            clipboard.Empty();
            // Marker bytes in the figure format: finding them unchanged after the failed copy or
            // cut shows that the clipboard was neither emptied nor overwritten.
            clipboard.SetData(kFigureClipboardFormat, {1, 2, 3, 4});
            Undo().ClearAll();
            const std::vector<uint8_t> before = ProjectBytes();
            CCapturingReportSink reports;
            EXPECT_FALSE(CopyObjects(*scene, clipboard, cut, false, false));
            ASSERT_EQ(reports.entries.size(), 1u);
            EXPECT_EQ(reports.entries[0].text, kSelectOneObjectText);
            EXPECT_EQ(Data(), (std::vector<uint8_t>{1, 2, 3, 4}));
            EXPECT_FALSE(DeleteSelected(*scene, false));
            EXPECT_FALSE(DeleteSelected(*scene, true));
            EXPECT_EQ(ProjectBytes(), before);
            EXPECT_FALSE(Undo().CanUndo());
        }
    }
}

TEST_F(Clipboard, ABusyClipboardPastesNothing) {
    clipboard.busy = true;
    // A busy clipboard answers 0, unlike damaged data, which answers 1 although nothing is pasted.
    EXPECT_EQ(PasteObjects(*scene, clipboard), 0);
}

TEST_F(Clipboard, APainterTravelsWhole) {
    scene->AddObject(PainterOf(13, 7, 1));
    scene->SelectAll();
    ASSERT_TRUE(CopyObjects(*scene, clipboard, false, false, false));
    ASSERT_EQ(PasteObjects(*scene, clipboard), 1);
    const auto* a = dynamic_cast<const CPainterObject*>(scene->GetObjectAt(0));
    const auto* b = dynamic_cast<const CPainterObject*>(scene->GetObjectAt(1));
    ASSERT_NE(b, nullptr);
    // ComparePixels answers 1 for equal pictures.
    EXPECT_EQ(b->GetBlock()->ComparePixels(*a->GetBlock()), 1);
    EXPECT_EQ(POINT(GetClipboardPictureSize(*scene, clipboard)).x, 13);
}

TEST_F(Clipboard, SelectedPixelsTravelInTheirOwnLayoutOrAsAPicture) {
    scene->AddObject(PainterOf(10, 10, 2)); // block (-5, -5, 5, 5) at (5, 5)
    scene->SelectAll();
    // The block's corner lies at canvas (0, 0), so canvas and block pixels have the same numbers.
    // The selection is 4 x 2 pixels, and its first pixel is Row(3)[2].
    CRectSelection selection(RECT{2, 3, 6, 5});
    scene->SetPaintSelectionArea(&selection);

    // With the fourth argument set, the pixels go out as a picture and the figure format stays
    // absent.
    ASSERT_TRUE(CopyObjects(*scene, clipboard, false, true, false));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(clipboard.GetData(kFigureClipboardFormat, bytes));
    CArgbImage picture;
    ASSERT_TRUE(clipboard.GetPicture(picture));
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_EQ(picture.Height(), 2);
    const auto* painter = dynamic_cast<const CPainterObject*>(scene->GetObjectAt(0));
    EXPECT_EQ(picture.Row(0)[0], painter->GetBlock()->Row(3)[2]);

    ASSERT_TRUE(CopyObjects(*scene, clipboard, false, false, false));
    EXPECT_EQ(FirstInt(Data()), kPainterSelectionMark);
    EXPECT_EQ(GetClipboardPictureSize(*scene, clipboard).x, 4);
    scene->DeselectAll();
    ASSERT_EQ(PasteObjects(*scene, clipboard), 1);
    ASSERT_EQ(scene->GetObjectCount(), 2);
    const auto* pasted = dynamic_cast<const CPainterObject*>(scene->GetObjectAt(1));
    ASSERT_NE(pasted, nullptr);
    // The picture from the first copy serves as the reference: the painter pasted from the other
    // layout must hold the same 4 x 2 pixels.
    EXPECT_EQ(pasted->GetBlock()->ComparePixels(picture), 1);

    // Delete takes the selected pixels and keeps the figure.
    scene->SelectOnly(*scene->GetObjectAt(0));
    scene->SetModified(0);
    EXPECT_TRUE(DeleteSelected(*scene, false));
    EXPECT_TRUE(scene->IsModified());
    EXPECT_EQ(scene->GetObjectCount(), 2);
    // Pixel (2, 3) lies inside the selection and turns clear; pixel (0, 0) lies outside and stays
    // opaque. The painter is looked up again after each step instead of keeping a pointer across
    // it.
    painter = dynamic_cast<const CPainterObject*>(scene->GetObjectAt(0));
    EXPECT_EQ(painter->GetBlock()->Row(3)[2] >> 24, 0u);
    EXPECT_EQ(painter->GetBlock()->Row(0)[0] >> 24, 0xFFu);
    ASSERT_EQ(Undo().Undo(), 1);
    painter = dynamic_cast<const CPainterObject*>(scene->GetObjectAt(0));
    EXPECT_EQ(painter->GetBlock()->Row(3)[2] >> 24, 0xFFu);

    // Cut takes them too, and marks the project modified as Delete does.
    scene->SelectOnly(*scene->GetObjectAt(0));
    scene->SetModified(0);
    ASSERT_TRUE(CopyObjects(*scene, clipboard, true, false, false));
    EXPECT_TRUE(scene->IsModified());
    EXPECT_EQ(scene->GetObjectCount(), 2);
    painter = dynamic_cast<const CPainterObject*>(scene->GetObjectAt(0));
    EXPECT_EQ(painter->GetBlock()->Row(3)[2] >> 24, 0u);
    // The selection is a local of this test while the scene belongs to the fixture, so the pointer
    // is withdrawn before the selection goes.
    scene->SetPaintSelectionArea(nullptr);
}

TEST_F(Clipboard, DamagedDataPastesNothing) {
    AddTags({0.1f, 0.2f});
    scene->AddObject(PainterOf(3, 3, 3));
    scene->SelectAll();
    ASSERT_TRUE(CopyObjects(*scene, clipboard, false, false, false));
    const std::vector<uint8_t> good = Data();
    Undo().ClearAll();
    const std::vector<uint8_t> before = ProjectBytes();
    // Cuts at 0, 31, 62, 93 and so on leave remainders 0, 3, 2 and 1 by four, so they fall at
    // different places within 4-byte values. The whole record is never among them.
    for (size_t size = 0; size < good.size(); size += 31) {
        clipboard.SetData(kFigureClipboardFormat,
                          std::vector<uint8_t>(good.begin(), good.begin() + long(size)));
        ASSERT_EQ(PasteObjects(*scene, clipboard), 1);
        // Paste is all or nothing: when the cut falls in the last figure, the figures before it
        // that are still complete must not be added either.
        ASSERT_EQ(ProjectBytes(), before) << "cut at " << size;
    }
    EXPECT_FALSE(Undo().CanUndo());
}

TEST_F(Clipboard, ABitmapFollowsThePreviousFigureByItsDelay) {
    scene->GetProjectSettings()[ProjectWord::FrameRate] = 25;
    CArgbImage picture(RECT{0, 0, 4, 3});
    // Alpha is 0 here, and the painter made from the picture must still come out with alpha 0xFF.
    picture.Fill(0x00123456u);
    CPainterObject* first = CreatePainterFromBitmap(*scene, picture, true, nullptr, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetBlock()->Pixels()[0], 0xFF123456u) << "pictures paste opaque";
    // The span is set by hand so that the next picture has a known end to follow: it starts at 40,
    // and a delay of 10 at this frame rate gives it two frames.
    first->SetSpan(30, 40);
    CArgbImage next(RECT{0, 0, 4, 3});
    next.Fill(0xFF654321u);
    CPainterObject* second = CreatePainterFromBitmap(*scene, next, true, first, 10);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->GetStartFrame(), 40);
    EXPECT_EQ(second->GetEndFrame(), 42);
    // The same picture again gives back the previous painter instead of adding one, so the scene
    // still holds two figures.
    EXPECT_EQ(CreatePainterFromBitmap(*scene, next, true, second, 10), second);
    EXPECT_EQ(scene->GetObjectCount(), 2);
}

TEST_F(Clipboard, FramesBecomeConsecutivePainters) {
    const std::vector<uint32_t> a(6, 0xFF0000FFu), b(6, 0xFF00FF00u);
    scene->SetCurrentFrame(4, false);
    // A null entry ends the list: the picture after it is not added, leaving two painters of one
    // frame each from the current frame 4 on.
    AddPainterFrames(*scene, {a.data(), b.data(), nullptr, a.data()}, 3, 2, 1.0f, 0);
    ASSERT_EQ(scene->GetObjectCount(), 2);
    EXPECT_EQ(scene->GetObjectAt(0)->GetStartFrame(), 4);
    EXPECT_EQ(scene->GetObjectAt(0)->GetEndFrame(), 5);
    EXPECT_EQ(scene->GetObjectAt(1)->GetStartFrame(), 5);
    EXPECT_EQ(scene->GetObjectAt(1)->GetEndFrame(), 6);
    // Scale 2 turns the width of 3 into 6, and a last argument of 1 instead of 0 makes the span
    // two frames long instead of one.
    AddPainterFrames(*scene, {a.data()}, 3, 2, 2.0f, 1);
    const auto* scaled = dynamic_cast<const CPainterObject*>(scene->GetObjectAt(2));
    EXPECT_EQ(scaled->GetBlock()->Width(), 6);
    EXPECT_EQ(scaled->GetEndFrame() - scaled->GetStartFrame(), 2);
}
