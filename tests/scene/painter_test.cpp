// The Painter figure, its pixel edit records and its round trips through
// project streams and undo snapshots.
#include "effects/core/form_effect.h"
#include "figures/animation/timeline_item.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/object_change_cmd.h"
#include "figures/kinds/painter_object.h"
#include "foundation/raster/argb_image.h"
#include "record_bytes.h"
#include "scene/clipboard.h"
#include "scene/frame_renderer.h"
#include "scene/paint_edit.h"
#include "scene/project_file.h"
#include "undo_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

namespace {

// A w x h block whose every pixel tells its place: 0xFF000000 | y << 12 | x.
std::vector<uint32_t> Numbered(int w, int h) {
    // x has the low 12 bits, so places are distinct up to 4096 pixels a side. In a wider block the
    // numbers repeat: (4096, 0) gives the same value as (0, 1).
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * size_t(w) + size_t(x)] =
                0xFF000000u | uint32_t(y) << 12 | uint32_t(x);
    return pixels;
}

// Copies the pixels out, so the result outlives later edits. Asking for the block also unpacks a
// picture that was read from a project and is still packed.
std::vector<uint32_t> PixelsOf(const CPainterObject& painter) {
    const CArgbImage& block = *painter.GetBlock();
    return std::vector<uint32_t>(block.Pixels(), block.Pixels() + block.PixelCount());
}

// Paints the rectangle (block pixels) with a colour, reporting it to both
// records as a tool does.
void Dab(CPainterObject& painter, CPaintEdit& before, CPaintEdit& after, const RECT& r,
         uint32_t colour) {
    // The before-record has to hear of the rectangle while the old pixels are still there, and the
    // after-record once the new ones are in. Swapping either call with the painting would save the
    // wrong side.
    ASSERT_TRUE(before.AddRect(r));
    CArgbImage& block = *painter.GetBlock();
    // The rectangle may hang over the block, as a brush does at an edge, so the loops are clamped
    // to it while the records get the rectangle unclipped.
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, block.Height()); ++y)
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, block.Width()); ++x)
            block.Row(y)[x] = colour;
    ASSERT_TRUE(after.AddRect(r));
}

std::unique_ptr<CPainterObject> NumberedPainter(int w, int h) {
    auto painter = std::make_unique<CPainterObject>();
    const std::vector<uint32_t> pixels = Numbered(w, h);
    EXPECT_TRUE(painter->SetPixels(pixels.data(), w, h));
    return painter;
}

// A selection area over one canvas rectangle that stores itself as one
// polygon of one point, the rectangle's top left corner, and counts the
// streams read into it.
class CCornerArea : public IPaintSelectionArea {
public:
    // The mask covers exactly the rectangle, with 255 for fully selected.
    explicit CCornerArea(const RECT& r) : m_mask(r.left, r.top, r.right, r.bottom) {
        m_mask.Fill(255);
    }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            // One polygon, one point, then x and y: 16 bytes, the same ones the selection test
            // builds as cornerStream.
            ar << int32_t(1) << int32_t(1) << float(m_mask.left) << float(m_mask.top);
            return;
        }
        // The stored polygon is stepped over and not kept; the mask stays that of the constructor.
        // What counts is that the stream ends up behind the selection.
        SkipPaintSelection(ar);
        ++reads;
    }
    bool IsEmpty() const override { return false; }
    const CByteMask* GetMask() override { return &m_mask; }

    int reads = 0;

private:
    CByteMask m_mask;
};

} // namespace

using Painter = UndoScene;

// The block's left and top are minus half the size, rounded towards zero, and the position is that
// half: 5 x 3 gives (-2, -1, 3, 2) at (2, 1). Position plus corner is (0, 0) in each case, so the
// picture starts at the canvas corner.
TEST_F(Painter, SetPixelsCentresTheBlockOnTheOrigin) {
    struct Case {
        int w, h;
        RECT rect;
        CFPoint position;
    };
    const Case cases[] = {
        {5, 3, RECT{-2, -1, 3, 2}, CFPoint{2, 1}},
        {1, 1, RECT{0, 0, 1, 1}, CFPoint{0, 0}},
        {4, 7, RECT{-2, -3, 2, 4}, CFPoint{2, 3}},
    };
    for (const Case& c : cases) {
        const auto painter = NumberedPainter(c.w, c.h);
        const RECT r = painter->GetBlockRect();
        EXPECT_EQ(r.left, c.rect.left) << c.w << "x" << c.h;
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
        EXPECT_EQ(painter->GetTransform().position.x, c.position.x);
        EXPECT_EQ(painter->GetTransform().position.y, c.position.y);
        EXPECT_EQ(PixelsOf(*painter), Numbered(c.w, c.h));
    }
}

// The stored name stays empty when nothing is left after trimming; \"Painter\" appears just in the
// timeline label.
TEST_F(Painter, NamesAreTrimmedAndAnEmptyNameShowsPainter) {
    CPainterObject painter;
    painter.SetName("   ");
    EXPECT_EQ(painter.GetName(), "");
    EXPECT_EQ(painter.GetTimelineItem()->label, "Painter");
    painter.SetName("  sky \t");
    EXPECT_EQ(painter.GetName(), "sky");
    EXPECT_EQ(painter.GetTimelineItem()->label, "sky");
}

TEST_F(Painter, ThePaintAreaKeepsThePixelsItOverlaps) {
    auto painter = NumberedPainter(4, 4); // block (-2, -2, 2, 2)
    // The new area is given in object coordinates and makes a 3 x 2 block, so index 3 below starts
    // its second row.
    ASSERT_TRUE(painter->SetPaintArea(RECT{0, -1, 3, 1}));
    const RECT r = painter->GetBlockRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 3);
    const std::vector<uint32_t> pixels = PixelsOf(*painter);
    const std::vector<uint32_t> old = Numbered(4, 4);
    // Object (0, -1) was old pixel (2, 1); the column at x = 2 was outside.
    EXPECT_EQ(pixels[0], old[1 * 4 + 2]);
    EXPECT_EQ(pixels[1], old[1 * 4 + 3]);
    EXPECT_EQ(pixels[2], 0u);
    EXPECT_EQ(pixels[3], old[2 * 4 + 2]);
    // The position does not move with the new area, so the kept pixels stay where they were on the
    // canvas.
    EXPECT_EQ(painter->GetTransform().position.x, 2.0f);
}

TEST_F(Painter, TheSelectionAndTheRecordFollowTheAreaItsSceneHolds) {
    const auto painter = NumberedPainter(4, 4); // block (-2, -2, 2, 2) at (2, 2)
    // The canvas rectangle covers columns 1 and 2 of rows 2 and 3 of the block, whose corner lies
    // at canvas (0, 0). That is mask indexes 9, 10, 13 and 14.
    CCornerArea area(RECT{1, 2, 3, 4});
    std::vector<uint8_t> cornerStream;
    AppendInt32(cornerStream, 1);
    AppendInt32(cornerStream, 1);
    AppendFloat32(cornerStream, 1.0f);
    AppendFloat32(cornerStream, 2.0f);
    std::vector<uint8_t> emptyStream;
    AppendInt32(emptyStream, 0);
    struct Case {
        CCornerArea* area;
        int built;
        std::vector<uint8_t> mask; // block rows, top first
        std::vector<uint8_t> stream;
    };
    // BuildSelectionMask answers -1 when the scene holds no area and 0 when it built the mask from
    // one. Without an area the mask is all 255 and the record ends with a zero polygon count.
    const Case cases[] = {
        {nullptr, -1, std::vector<uint8_t>(16, 255), emptyStream},
        {&area, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0}, cornerStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area ? "area set" : "no area");
        scene->SetPaintSelectionArea(c.area);
        EXPECT_EQ(painter->BuildSelectionMask(), c.built);
        const CByteMask& mask = *painter->GetSelectionMask();
        EXPECT_EQ(std::vector<uint8_t>(mask.Data(), mask.Data() + mask.ByteCount()), c.mask);
        // Outside project files the record ends with the scene's area, and
        // reading the record back reads into it.
        const std::vector<uint8_t> bytes = StoreToBytes(*painter);
        // Guards the subtraction from end() below, which needs a record longer than the expected
        // tail.
        ASSERT_GT(bytes.size(), c.stream.size());
        EXPECT_EQ(std::vector<uint8_t>(bytes.end() - long(c.stream.size()), bytes.end()), c.stream);
        CPainterObject copy;
        // Loaded while the scene still holds the case's area, because reading the record is what
        // hands the stream to that area.
        EXPECT_TRUE(LoadFromBytes(bytes, copy, kProgramDocumentVersion));
    }
    // One read in all: the first case ran with no area set.
    EXPECT_EQ(area.reads, 1);
    // The scene holds a plain pointer to a local of this test and outlives it, so the pointer is
    // taken back before area goes.
    scene->SetPaintSelectionArea(nullptr);
}

TEST_F(Painter, WithoutASelectionAreaEveryPixelIsSelected) {
    auto painter = NumberedPainter(3, 2);
    EXPECT_EQ(painter->BuildSelectionMask(), -1);
    const CByteMask& mask = *painter->GetSelectionMask();
    EXPECT_EQ(mask.width, 3);
    EXPECT_EQ(mask.height, 2);
    EXPECT_TRUE(std::all_of(mask.Data(), mask.Data() + mask.ByteCount(),
                            [](uint8_t b) { return b == 255; }));
}

// A form effect that remembers the source picture it was last given.
class CSourceWatchEffect : public CFormEffect {
public:
    int GetId() const override { return 900; }
    std::string GetName() const override { return "Source Watch"; }
    void Render(int, const CFrameRequest&) override {}
    void Serialize(CArchive&) override {}
    CEffectParam* GetParamKey() override { return nullptr; }
    CEffectParamDlg* CreateParamDialog(void*) override { return nullptr; }
    std::unique_ptr<CFormMesh> CreateRenderer() override { return nullptr; }
    // Passes the picture on to the base class as well, so the effect behaves as usual while the
    // test notes the pointer.
    void SetSourceImage(CArgbImage* image) override {
        CFormEffect::SetSourceImage(image);
        given = image;
    }
    CArgbImage* given = nullptr;
};

TEST_F(Painter, TheFormEffectReadsTheBlockWhenAMaskPathCutsTheTexture) {
    auto painter = NumberedPainter(8, 6);
    auto effect = std::make_unique<CSourceWatchEffect>();
    // The painter takes ownership of the effect below; this pointer stays good as long as the
    // painter keeps it.
    CSourceWatchEffect* watch = effect.get();
    painter->SetFormEffect(std::move(effect), nullptr);
    // The unmasked round has to come first, because the nodes added to the mask path stay there.
    for (const bool masked : {false, true}) {
        if (masked) {
            for (const CFPoint p : {CFPoint{-3, -2}, CFPoint{2, -2}, CFPoint{2, 2}, CFPoint{-3, 2}})
                painter->GetObjectAttr().maskPath.AddNode(p.x, p.y);
        }
        // Marks the figure as changed so that the second round does not rest on the picture drawn
        // in the first.
        painter->SetModified(1);
        painter->RenderImage();
        painter->UpdateTexture(PictureRequest(*scene));
        // The effect keeps the pointer and reads the pixels when it draws.
        EXPECT_EQ(watch->given, painter->GetBlock()) << "masked " << masked;
        // The mask path may cut the texture but not the block itself, which holds the figure's
        // real pixels.
        EXPECT_EQ(PixelsOf(*painter), Numbered(8, 6)) << "masked " << masked;
    }
}

TEST_F(Painter, TheFormEffectFollowsTheBlockWhenItIsReplaced) {
    auto painter = NumberedPainter(8, 6);
    auto effect = std::make_unique<CSourceWatchEffect>();
    CSourceWatchEffect* watch = effect.get();
    painter->SetFormEffect(std::move(effect), nullptr);
    // Setting the effect already hands it the block, before anything is drawn.
    ASSERT_EQ(watch->given, painter->GetBlock());
    // Before any upload the effect must not hold the block that went.
    ASSERT_TRUE(painter->SetPaintArea(RECT{-2, -2, 6, 3}));
    EXPECT_EQ(watch->given, painter->GetBlock()) << "new paint area";
    auto image = std::make_unique<CArgbImage>(RECT{0, 0, 5, 5});
    image->Fill(0xff102030u);
    // SetImage takes over the new picture, so the block changes a second time, and again the
    // effect must point at it without a render in between.
    painter->SetImage(std::move(image));
    EXPECT_EQ(watch->given, painter->GetBlock()) << "new image";
}

// A block read from a project stays packed, costing its packed bytes, until
// something reads it; stored before or after, it is the bytes read.
TEST_F(Painter, RoundTripsThroughProjectsByteForByte) {
    scene->ClearProject();
    auto painter = NumberedPainter(31, 17);
    painter->SetName("layer");
    scene->AddObject(std::move(painter));
    const std::vector<uint8_t> saved = ProjectBytes();
    CSceneManager other(SceneSettingsFiles::Ignore);
    CMemFile file(saved.data(), saved.size());
    CArchive ar(&file, CArchive::load);
    std::string error;
    ASSERT_TRUE(other.SerializeProject(ar, error)) << error;
    const auto* loaded = dynamic_cast<const CPainterObject*>(other.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->picture);
    // Has to be checked before anything asks for the block, since PixelsOf further down unpacks
    // it.
    EXPECT_FALSE(loaded->picture->HasPixels());
    // 31 / 2 is 15 and 17 / 2 is 8, so the odd extra pixel goes to the right and the bottom.
    EXPECT_EQ(loaded->GetBlockRect(), (RECT{-15, -8, 16, 9}));
    CMemFile packed;
    CArchive storePacked(&packed, CArchive::store);
    // First store, with the pixels still packed: the bytes must be those read.
    ASSERT_TRUE(other.SerializeProject(storePacked, error)) << error;
    EXPECT_EQ(packed.Detach(), saved);
    EXPECT_EQ(PixelsOf(*loaded), Numbered(31, 17));
    EXPECT_EQ(loaded->GetName(), "layer");
    CMemFile again;
    CArchive store(&again, CArchive::store);
    // Second store, after PixelsOf has unpacked the block. Packing the pixels afresh has to give
    // the same bytes as before.
    ASSERT_TRUE(other.SerializeProject(store, error));
    EXPECT_EQ(again.Detach(), saved);
}

// Every way the program makes a Painter may give it a block longer than a
// canvas side; the project holding it must open again as it was saved.
TEST_F(Painter, LongBlocksTheProgramMakesOpenAgain) {
    struct Case {
        const char* how;
        std::function<CGraph*()> make;
    };
    const Case cases[] = {
        {"a figure wider than any canvas, converted",
         [this]() -> CGraph* {
             auto ellipse = std::make_unique<CElipseObject>();
             ellipse->width = 20000;
             ellipse->height = 30;
             ellipse->RebuildPath(nullptr);
             ellipse->SetSpan(0, 10);
             // Taken before the move: the scene owns the ellipse afterwards, but the object itself
             // stays where it is.
             CGraph& added = *ellipse;
             scene->AddObject(std::move(ellipse));
             return scene->ConvertToPainter(added);
         }},
        {"a wide pasted picture",
         [this]() -> CGraph* {
             CArgbImage picture(RECT{0, 0, 17000, 3});
             const std::vector<uint32_t> pixels = Numbered(17000, 3);
             // Both sides are 17000 * 3 pixels of four bytes, so the sizes agree.
             std::memcpy(picture.Pixels(), pixels.data(), pixels.size() * 4);
             return CreatePainterFromBitmap(*scene, picture, true, nullptr, 0);
         }},
        {"a tall block",
         [this]() -> CGraph* {
             scene->AddObject(NumberedPainter(2, 16500));
             return scene->GetObjectAt(scene->GetObjectCount() - 1);
         }},
    };
    // Each case starts from an empty project, so the Painter it makes is object 0 when the project
    // is read back.
    for (const Case& c : cases) {
        scene->ClearProject();
        const auto* made = dynamic_cast<const CPainterObject*>(c.make());
        ASSERT_NE(made, nullptr) << c.how;
        const std::vector<uint32_t> pixels = PixelsOf(*made);
        const std::vector<uint8_t> saved = ProjectBytes();
        CSceneManager other(SceneSettingsFiles::Ignore);
        CMemFile file(saved.data(), saved.size());
        CArchive ar(&file, CArchive::load);
        std::string error;
        // Adds a failure and goes on to the next case, where an ASSERT would end the test and
        // leave the other ways untried.
        if (!other.SerializeProject(ar, error)) {
            ADD_FAILURE() << c.how << ": " << error;
            continue;
        }
        const auto* loaded = dynamic_cast<const CPainterObject*>(other.GetObjectAt(0));
        ASSERT_NE(loaded, nullptr) << c.how;
        EXPECT_EQ(loaded->GetBlockRect(), made->GetBlockRect()) << c.how;
        EXPECT_TRUE(PixelsOf(*loaded) == pixels) << c.how;
        CMemFile again;
        CArchive store(&again, CArchive::store);
        ASSERT_TRUE(other.SerializeProject(store, error)) << c.how;
        EXPECT_TRUE(again.Detach() == saved) << c.how;
    }
}

// A stored block claiming more pixels than any Painter holds, or a side
// longer than any Painter has, is refused before its pixels are looked for.
TEST_F(Painter, ABlockBeyondThePixelBudgetFailsTheRead) {
    struct Case {
        RECT block;
        const char* named;
    };
    // The last two cases have no area, so a test of the pixel count alone would let them through.
    // Their sides, 1953392993 + 1082130432 = 3035523425 and 4000000000, do not fit a signed 32-bit
    // number, and the message has to show them unwrapped.
    const Case cases[] = {
        // 32768 x 32768 pixels: twice the most a Painter holds.
        {RECT{0, 0, 32768, 32768}, "32768 x 32768"},
        // No pixels, but a height no picture's rectangle can hold.
        {RECT{0, -1082130432, 0, 1953392993}, "0 x 3035523425"},
        {RECT{-2000000000, 0, 2000000000, 0}, "4000000000 x 0"},
    };
    scene->ClearProject();
    scene->AddObject(NumberedPainter(8, 8));
    const std::vector<uint8_t> original = ProjectBytes();
    // The block rectangle (-4, -4, 4, 4) and the packed flag.
    std::vector<uint8_t> rect;
    // The flag is part of the pattern to make the match more certain; four small numbers alone
    // could occur elsewhere in the stream.
    for (int32_t v : {-4, -4, 4, 4, 1})
        AppendInt32(rect, v);
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the rectangle searched for is there again.
        std::vector<uint8_t> saved = original;
        const auto at = std::search(saved.begin(), saved.end(), rect.begin(), rect.end());
        ASSERT_NE(at, saved.end());
        std::vector<uint8_t> changed;
        for (int32_t v : {c.block.left, c.block.top, c.block.right, c.block.bottom})
            AppendInt32(changed, v);
        // Overwrites the 16 bytes of the rectangle and leaves the flag after it, so the stream
        // keeps its length and layout.
        std::copy(changed.begin(), changed.end(), at);
        CSceneManager other(SceneSettingsFiles::Ignore);
        CMemFile file(saved.data(), saved.size());
        CArchive ar(&file, CArchive::load);
        std::string error;
        EXPECT_FALSE(other.SerializeProject(ar, error)) << c.named;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

// The blocks of a project's Painters are held to one budget together
// (2^28 pixels): a second Painter of 16384 x 16384 after one of 8 x 8 is
// refused before its pixels are looked for, and the scene reading keeps
// the project it had.
TEST_F(Painter, TheBlocksOfAProjectAreHeldToOneBudget) {
    scene->ClearProject();
    scene->AddObject(NumberedPainter(8, 8));
    scene->AddObject(NumberedPainter(8, 8));
    std::vector<uint8_t> saved = ProjectBytes();
    // The second block rectangle (-4, -4, 4, 4), found with its packed flag.
    ASSERT_TRUE(OverwriteSecondInt32Run(saved, {-4, -4, 4, 4, 1}, {-8192, -8192, 8192, 8192}));

    CSceneManager other(SceneSettingsFiles::Ignore);
    // A figure of another size, 3 x 5, shows at the end that the failed read left this scene's own
    // project in place.
    other.AddObject(NumberedPainter(3, 5));
    // A peak does not fall again, so it is taken just before the read and the growth is measured
    // from here.
    const long before = PeakKilobytes();
    CMemFile file(saved.data(), saved.size());
    CArchive ar(&file, CArchive::load);
    std::string error;
    EXPECT_FALSE(other.SerializeProject(ar, error));
    // 16384 x 16384 is 268435456, exactly the budget. The second block would fit by itself; it is
    // the 64 pixels of the first that take the sum to 268435520. Figures are counted from 0 in the
    // message.
    EXPECT_NE(error.find("figure 1 (Painter): Painter figure: block of 16384 x 16384 pixels would "
                         "bring the pictures read to 268435520 pixels, more than the 268435456 "
                         "they may hold together"),
              std::string::npos)
        << error;
    // Pixels for the claimed block would need 1 GiB at four bytes each. Staying under 64 MiB shows
    // that the size was refused before such memory was filled.
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
    ASSERT_EQ(other.GetObjectCount(), 1);
    EXPECT_EQ(dynamic_cast<const CPainterObject&>(*other.GetObjectAt(0)).GetBlockRect(),
              (RECT{-1, -2, 2, 3}));
}

TEST_F(Painter, RecordsOutsideProjectsKeepThePixelsRaw) {
    const auto painter = NumberedPainter(8, 8);
    const std::vector<uint8_t> raw = StoreToBytes(*painter);
    // After the base record: the block rectangle, packed flag 0, the pixels,
    // the empty name, no floating layer, an empty selection area.
    std::vector<uint8_t> tail;
    // The flag is 0 here, where the same Painter in a project has 1, and the 64 pixels follow
    // directly with no byte count.
    for (int32_t v : {-4, -4, 4, 4, 0})
        AppendInt32(tail, v);
    for (uint32_t p : Numbered(8, 8))
        AppendInt32(tail, int32_t(p));
    AppendShortString(tail, "");
    AppendInt32(tail, 0);
    AppendInt32(tail, 0);
    ASSERT_GT(raw.size(), tail.size());
    // Just the tail is compared, which leaves the base record free to change without touching this
    // test.
    EXPECT_EQ(std::vector<uint8_t>(raw.end() - long(tail.size()), raw.end()), tail);
}

TEST_F(Painter, DamagedPackedPixelsFailTheRead) {
    scene->ClearProject();
    scene->AddObject(NumberedPainter(16, 16));
    std::vector<uint8_t> saved = ProjectBytes();
    // The last bytes of the stream are the Painter's packed pixels and name:
    // damage the zlib stream in the middle of them.
    saved[saved.size() - 20] ^= 0xFF;
    // Flipping all bits makes sure the byte differs from what it was, whatever value the packing
    // gave it.
    saved[saved.size() - 21] ^= 0xFF;
    CSceneManager other(SceneSettingsFiles::Ignore);
    CMemFile file(saved.data(), saved.size());
    CArchive ar(&file, CArchive::load);
    std::string error;
    EXPECT_FALSE(other.SerializeProject(ar, error));
    EXPECT_FALSE(error.empty());
}

// A project of an older document version holding one Painter of a 3 x 2
// block packed with zlib, laid out as that version wrote it: the base record
// without effects, outline, decorations or keys, then the Painter's own part.
std::vector<uint8_t> OldPainterProject(uint16_t version, int32_t trailingFlag) {
    // Holds for versions below 39: the setup block written here is the older one, which later
    // versions lay out differently. trailingFlag matters just below version 11.
    std::vector<uint8_t> b;
    for (uint32_t word : {1u, uint32_t(version) << 16, 0u, 0u, 0x10000u})
        AppendInt32(b, int32_t(word));
    // The old setup block of these versions: words 0 to 9, 10 and 11 from
    // version 3, 12 to 14 from version 4, 15 from 11, 16 from 23, 17 and 18
    // from 34, 19 from 37.
    for (int32_t w : {48, 32, int32_t(0xff000000u), 1, 0, 1, 5, 1, 256, 0})
        AppendInt32(b, w);
    // One entry for each of words 10 to 19. Version 12 passes six of them and writes 20 that many
    // times.
    const uint16_t since[] = {3, 3, 4, 4, 4, 11, 23, 34, 34, 37};
    for (uint16_t from : since)
        if (version >= from)
            AppendInt32(b, 20);
    if (version >= 13)
        AppendShortString(b, "");
    AppendInt32(b, 0);        // current frame
    AppendShortString(b, ""); // background movie
    AppendInt32(b, 1);        // one figure
    AppendShortString(b, "Painter");
    AppendShortString(b, "Painter");
    // The last of the three is the end frame, 40; the opacity follows.
    for (int32_t w : {0, 0, 40})
        AppendInt32(b, w);
    AppendFloat32(b, 1.0f);
    if (version >= 10) { // mask: feather, value, name, empty path
        for (int32_t w : {0, 0})
            AppendInt32(b, w);
        AppendShortString(b, "");
        for (int32_t w : {10, 0, 0, 0, 1})
            AppendInt32(b, w);
    }
    for (int32_t w : {1, 0, -1, -1}) // visible, render mode, no effects
        AppendInt32(b, w);
    if (version >= 30)
        for (int i = 0; i < 4; ++i)
            AppendFloat32(b, 0.0f);
    // The position (24, 16), and ones at indexes 6 and 7, as in the outline's transform below.
    for (float f : {24.0f, 16.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f})
        AppendFloat32(b, f);
    AppendInt32(b, 0); // outline: no contours, then its transform
    for (int i = 0; i < 11; ++i)
        AppendFloat32(b, i == 6 || i == 7 ? 1.0f : 0.0f);
    // The first zero is the decoration count and the other five are the fill, whose effect name
    // joined in a later version than this function covers.
    for (int32_t w : {0, 0, 0, 0, 0, 0}) // no decorations; the list's fill
        AppendInt32(b, w);
    for (int blend = 0; blend < 2; ++blend) { // mask and material pictures
        if (version >= 29) {
            AppendFloat32(b, 0.5f);
            AppendShortString(b, "");
        }
    }
    for (int track = 0; track < 7; ++track)
        AppendInt32(b, 0);
    // -1 to 2 by -1 to 1 is the 3 x 2 block that Numbered fills below.
    for (int32_t w : {-1, -1, 2, 1}) // block rectangle
        AppendInt32(b, w);
    if (version >= 11)
        AppendInt32(b, 1);
    const std::vector<uint32_t> pixels = Numbered(3, 2);
    uLongf size = compressBound(uLong(pixels.size() * 4));
    std::vector<Bytef> packed(size);
    EXPECT_EQ(compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(pixels.data()),
                        uLong(pixels.size() * 4), 9),
              Z_OK);
    AppendInt32(b, int32_t(size));
    // packed has the worst-case length, so the copy stops at the size compress2 reported.
    b.insert(b.end(), packed.begin(), packed.begin() + long(size));
    if (version < 11)
        AppendInt32(b, trailingFlag);
    if (version >= 32)
        AppendShortString(b, "old layer");
    return b;
}

// Older Painters: always packed below version 11, with a packed flag after
// the pixels instead of before them, and without a name below version 32.
TEST_F(Painter, OlderDocumentVersionsOpenWithTheirPixels) {
    struct Case {
        uint16_t version;
        int32_t trailingFlag;
        const char* name;
    };
    // Versions 7 and 10 carry a trailing flag of 1, versions 5 and 9 one of 0, and all must give
    // the same pixels: below version 11 the data is packed whatever the flag says. 31 and 32 stand
    // on either side of the name.
    const Case cases[] = {{5, 0, ""},  {7, 1, ""},           {9, 0, ""},
                          {10, 1, ""}, {11, 0, ""},          {12, 0, ""},
                          {31, 0, ""}, {32, 0, "old layer"}, {38, 0, "old layer"}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = OldPainterProject(c.version, c.trailingFlag);
        CSceneManager other(SceneSettingsFiles::Ignore);
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        std::string error;
        ASSERT_TRUE(other.SerializeProject(ar, error)) << c.version << ": " << error;
        // Nothing left over means that reader and layout agree on the length of each versioned
        // part, which the pixel checks alone would not show for the fields at the end.
        EXPECT_EQ(ar.BytesLeft(), 0u) << c.version;
        EXPECT_EQ(GetDocumentVersion(), kProgramDocumentVersion);
        ASSERT_EQ(other.GetObjectCount(), 1) << c.version;
        auto* loaded = dynamic_cast<CPainterObject*>(other.GetObjectAt(0));
        ASSERT_NE(loaded, nullptr) << c.version;
        EXPECT_EQ(PixelsOf(*loaded), Numbered(3, 2)) << c.version;
        EXPECT_EQ(loaded->GetName(), c.name) << c.version;
        // Saved again it is a project of this program that opens equal.
        CMemFile saved;
        {
            CArchive store(&saved, CArchive::store);
            ASSERT_TRUE(other.SerializeProject(store, error)) << error;
        }
        const std::vector<uint8_t> newest = saved.Detach();
        CSceneManager again(SceneSettingsFiles::Ignore);
        CMemFile reread(newest.data(), newest.size());
        CArchive in(&reread, CArchive::load);
        // Reading the new file back also shows that fields missing from the old one were saved
        // with values a current project accepts.
        ASSERT_TRUE(again.SerializeProject(in, error)) << c.version << ": " << error;
        const auto* back = dynamic_cast<const CPainterObject*>(again.GetObjectAt(0));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(PixelsOf(*back), Numbered(3, 2)) << c.version;
        EXPECT_EQ(back->GetName(), c.name) << c.version;
    }
}

TEST_F(Painter, ConvertingAFigureKeepsItsPictureAndIsOneUndoStep) {
    auto ellipse = std::make_unique<CElipseObject>();
    const RECT rect{0, 0, 40, 20};
    ellipse->RebuildPath(&rect);
    CElipseObject* live = ellipse.get();
    scene->AddObject(std::move(ellipse));
    const std::vector<uint8_t> before = ProjectBytes();
    // The picture is rendered and copied before the conversion, because the Painter takes the
    // ellipse's place in the scene and live must not be used after that.
    live->RenderImageIfModified(PictureRequest(*scene));
    const CArgbImage picture = *live->picture;
    CPainterObject* painter = scene->ConvertToPainter(*live);
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(scene->GetObjectAt(0), painter);
    EXPECT_EQ(painter->GetBlockRect().left, picture.rect.left);
    // The Painter must hold the same pixels as the rendered figure, at the same left edge.
    EXPECT_EQ(painter->GetBlock()->ComparePixels(picture), 1);
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene->GetObjectAt(0)->GetTypeName(), "Elipse");
    // Equal bytes show that one undo step brings back the whole ellipse, its place in the project
    // included.
    EXPECT_EQ(ProjectBytes(), before);
}

TEST_F(Painter, ASnapshotOfAPainterRestoresItsPixels) {
    scene->AddObject(NumberedPainter(6, 6));
    auto* painter = dynamic_cast<CPainterObject*>(scene->GetObjectAt(0));
    { CObjectChangeCmd record(*painter, 0, 0); }
    // The fill stands between two records, the state before it (0) and the state after it (1).
    // Without the first there would be nothing to go back to.
    painter->GetBlock()->Fill(0xFFFF0000u);
    { CObjectChangeCmd record(*painter, 1, 0); }
    ASSERT_EQ(Undo().Undo(), 1);
    // Fetched anew after Undo and again after Redo, because restoring a snapshot may put another
    // object in the scene and leave the old pointer dangling.
    painter = dynamic_cast<CPainterObject*>(scene->GetObjectAt(0));
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(PixelsOf(*painter), Numbered(6, 6));
    ASSERT_EQ(Undo().Redo(), 1);
    painter = dynamic_cast<CPainterObject*>(scene->GetObjectAt(0));
    EXPECT_EQ(PixelsOf(*painter), std::vector<uint32_t>(36, 0xFFFF0000u));
}

// --- Paint edit records ----------------------------------------------------

TEST(PaintEditRects, SubtractingLeavesTheOutsideInAtMostFourPieces) {
    struct Case {
        RECT r, covered;
        int pieces;
        int area;
    };
    // The area is that of r less the overlap: 100 - 9 = 91 around the hole, 16 - 4 = 12 at the
    // corner, 40 - 12 = 28 for the band. The band reaches past r above and below, so just the left
    // and right pieces remain.
    const Case cases[] = {
        {{2, 2, 4, 4}, {0, 0, 10, 10}, 0, 0},  // inside
        {{0, 0, 4, 4}, {5, 5, 9, 9}, 1, 16},   // apart
        {{0, 0, 10, 10}, {3, 3, 6, 6}, 4, 91}, // around
        {{0, 0, 4, 4}, {2, 2, 6, 6}, 2, 12},   // corner
        {{0, 0, 4, 4}, {0, 0, 0, 0}, 1, 16},   // nothing covered
        {{0, 0, 10, 4}, {3, -1, 6, 9}, 2, 28}, // a band through
    };
    for (const Case& c : cases) {
        RECT out[4];
        const int n = SubtractRect4(c.r, c.covered, out);
        EXPECT_EQ(n, c.pieces);
        int area = 0;
        for (int i = 0; i < n; ++i) {
            area += (out[i].right - out[i].left) * (out[i].bottom - out[i].top);
            RECT overlap;
            // No piece may share a pixel with the covered part. A rectangle without width or
            // height does not count as sharing.
            EXPECT_FALSE(IntersectRect(overlap, out[i], c.covered) &&
                         overlap.right > overlap.left && overlap.bottom > overlap.top);
        }
        // Together with the check above, the sum catches pieces that overlap each other or leave a
        // gap.
        EXPECT_EQ(area, c.area);
    }
}

TEST_F(Painter, AStrokeIsOneStepThatUndoesAndRedoesExactly) {
    scene->AddObject(NumberedPainter(40, 30));
    auto* painter = dynamic_cast<CPainterObject*>(scene->GetObjectAt(0));
    // A fixed seed gives the same strokes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    auto before =
        std::make_unique<CPaintEdit>(*scene, *painter, PaintEditSide::Before, false, false);
    auto after = std::make_unique<CPaintEdit>(*scene, *painter, PaintEditSide::After, false, false);
    // While they are open the painter points to both records; closing them has to clear the
    // pointers again.
    EXPECT_EQ(painter->beforeRecord, before.get());
    EXPECT_EQ(painter->afterRecord, after.get());
    for (int i = 0; i < 25; ++i) {
        // x runs from -5 to 44 and y from -5 to 34 on a 40 x 30 block, so some dabs hang over an
        // edge and some miss the block. Others overlap earlier dabs, where the oldest pixels are
        // the ones to restore.
        const int x = int(random() % 50) - 5, y = int(random() % 40) - 5;
        Dab(*painter, *before, *after, RECT{x, y, x + 7, y + 5}, 0xFF000000u | random());
    }
    const std::vector<uint32_t> stroked = PixelsOf(*painter);
    // Closed as the tools close them: the before-record first.
    before.reset();
    after.reset();
    EXPECT_EQ(painter->beforeRecord, nullptr);
    // Two records lie on the stack, one for each side, yet the single Undo below has to take both
    // as one step.
    EXPECT_EQ(Undo().GetUndoStack().GetCount(), 2);
    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(PixelsOf(*painter), Numbered(40, 30));
    ASSERT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(PixelsOf(*painter), stroked);
}

TEST_F(Painter, BeforeRecordsSaveOnlyWhatEachReportAdds) {
    auto painter = NumberedPainter(20, 20);
    scene->AddObject(std::move(painter));
    auto* live = dynamic_cast<CPainterObject*>(scene->GetObjectAt(0));
    CPaintEdit before(*scene, *live, PaintEditSide::Before, false, false);
    before.AddRect(RECT{0, 0, 10, 10});
    before.AddRect(RECT{2, 2, 8, 8});
    EXPECT_EQ(before.GetBlockCount(), 1u) << "a dab inside the first saves nothing";
    before.AddRect(RECT{-5, 15, 5, 25});
    ASSERT_EQ(before.GetBlockCount(), 2u);
    // Index 0 is the block saved last. The rectangle (-5, 15, 5, 25) is cut to the 20 x 20 block
    // and leaves (0, 15, 5, 20).
    const RECT clipped = before.GetBlockAt(0).rect;
    EXPECT_EQ(clipped.left, 0);
    EXPECT_EQ(clipped.top, 15);
    EXPECT_EQ(clipped.right, 5);
    EXPECT_EQ(clipped.bottom, 20);
    before.AddRect(RECT{30, 30, 40, 40});
    EXPECT_EQ(before.GetBlockCount(), 2u) << "a rectangle outside the block is ignored";
}

TEST_F(Painter, KeepAndLineModesHoldOneBlock) {
    scene->AddObject(NumberedPainter(20, 20));
    auto* live = dynamic_cast<CPainterObject*>(scene->GetObjectAt(0));
    {
        // The last argument is the keep mode. A before-record then holds on to the first rectangle
        // and ignores the second.
        CPaintEdit keepBefore(*scene, *live, PaintEditSide::Before, false, true);
        keepBefore.AddRect(RECT{0, 0, 4, 4});
        keepBefore.AddRect(RECT{10, 10, 14, 14});
        ASSERT_EQ(keepBefore.GetBlockCount(), 1u);
        EXPECT_EQ(keepBefore.GetBlockAt(0).rect.left, 0);

        // On the after side the same mode works the other way round: the second rectangle replaces
        // the first.
        CPaintEdit keepAfter(*scene, *live, PaintEditSide::After, false, true);
        keepAfter.AddRect(RECT{0, 0, 4, 4});
        keepAfter.AddRect(RECT{10, 10, 14, 14});
        ASSERT_EQ(keepAfter.GetBlockCount(), 1u);
        EXPECT_EQ(keepAfter.GetBlockAt(0).rect.left, 10);
    }
    // Line mode, the argument before keep. Here even a before-record gives up its first rectangle
    // for the newest one.
    CPaintEdit line(*scene, *live, PaintEditSide::Before, true, false);
    line.AddRect(RECT{0, 0, 4, 4});
    line.AddRect(RECT{6, 6, 9, 9});
    ASSERT_EQ(line.GetBlockCount(), 1u);
    EXPECT_EQ(line.GetBlockAt(0).rect.left, 6);
}

TEST_F(Painter, APaintEditRecordHoldsItsBlocksInItsLayout) {
    // The star takes index 0, so the Painter is figure 1 and its index in the record is not just a
    // zero.
    scene->AddObject(TaggedStar(0.1f));
    scene->AddObject(NumberedPainter(4, 4));
    auto* live = dynamic_cast<CPainterObject*>(scene->GetObjectAt(1));
    {
        CPaintEdit before(*scene, *live, PaintEditSide::Before, false, false);
        before.AddRect(RECT{1, 2, 3, 3});
    }
    std::vector<uint8_t> expected;
    // The last four words are the rectangle (1, 2, 3, 3), which is 2 x 1 pixels. Its two pixels
    // follow raw: row 2, columns 1 and 2, at indexes 9 and 10 of the block.
    for (int32_t v : {11, 11, 1, 1, 1, 2, 3, 3})
        AppendInt32(expected, v);
    const std::vector<uint32_t> pixels = Numbered(4, 4);
    for (uint32_t p : {pixels[2 * 4 + 1], pixels[2 * 4 + 2]})
        AppendInt32(expected, int32_t(p));
    EXPECT_EQ(TopRecord(), expected);
}

TEST_F(Painter, APaintRecordForAnotherFigureIsRefused) {
    scene->AddObject(NumberedPainter(10, 10));
    auto* live = dynamic_cast<CPainterObject*>(scene->GetObjectAt(0));
    {
        auto before =
            std::make_unique<CPaintEdit>(*scene, *live, PaintEditSide::Before, false, false);
        CPaintEdit after(*scene, *live, PaintEditSide::After, false, false);
        Dab(*live, *before, after, RECT{0, 0, 10, 10}, 0xFF00FF00u);
        // Closes the before-record first; the after-record, a local, follows at the end of the
        // scope. That is the order in which the tools close them.
        before.reset();
    }
    // The Painter is replaced by a smaller one: the blocks no longer fit.
    scene->ReplaceObjectAt(0, NumberedPainter(5, 5));
    // Undo answers 0 for a refused step, and the 10 x 10 blocks must not have been written into
    // the 5 x 5 picture.
    EXPECT_EQ(Undo().Undo(), 0);
    auto* now = dynamic_cast<CPainterObject*>(scene->GetObjectAt(0));
    EXPECT_EQ(PixelsOf(*now), Numbered(5, 5));
}

TEST_F(Painter, AnEditOfAPainterThatLeftTheSceneRecordsNothing) {
    scene->AddObject(NumberedPainter(8, 8));
    auto* live = dynamic_cast<CPainterObject*>(scene->GetObjectAt(0));
    {
        CPaintEdit before(*scene, *live, PaintEditSide::Before, false, false);
        before.AddRect(RECT{0, 0, 4, 4});
        // The figure goes while the record is still open, so the record closes at the end of the
        // scope with its painter no longer in the scene.
        scene->RemoveObjectAt(0);
    }
    // Nothing on the stack also shows that RemoveObjectAt adds no step of its own.
    EXPECT_FALSE(Undo().CanUndo());
}
