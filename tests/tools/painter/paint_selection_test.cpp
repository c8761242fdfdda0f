// The Painter selection area: regions from window drags, Shift unions, the
// hard and feathered masks, hit tests, Cancel and Restore, and the ".are"
// stream with its damaged forms.
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "record_bytes.h"
#include "test_support.h"
#include "tools/painter/paint_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Regions = std::vector<CPaintSelection::Region>;

bool Read(CPaintSelection& selection, const std::vector<uint8_t>& bytes, std::string* error) {
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    selection.Serialize(ar);
    if (error)
        *error = ar.Error();
    return ar.IsOk() && ar.BytesLeft() == 0;
}

// The mask's byte at a canvas pixel, 0 outside it.
int MaskAt(CPaintSelection& selection, int x, int y) {
    const CByteMask* mask = selection.GetMask();
    if (!mask)
        return 0;
    x -= mask->left;
    y -= mask->top;
    if (x < 0 || y < 0 || x >= mask->width || y >= mask->height)
        return 0;
    return mask->Data()[size_t(y) * mask->width + x];
}

CViewTransform Zoomed(float zoom, CFPoint pan = CFPoint{0, 0}) {
    CViewTransform view;
    view.SetZoom(zoom);
    view.SetPanOffset(pan);
    return view;
}

// A rectangle dragged at zoom 10 from window (107, 52) to (209, 158) is the
// canvas rectangle (10.7, 5.2)-(20.9, 15.8): hard edges store whole pixels
// and fill exactly them; anti-aliased edges keep the fractions.
TEST(PaintSelection, DraggedRectangleUnderEachFeather) {
    struct Case {
        int feather;
        CPaintSelection::Region stored;
    };
    const Case cases[] = {
        {0, {{10, 5}, {10, 15}, {20, 15}, {20, 5}}},
        {1, {{10.7f, 5.2f}, {10.7f, 15.8f}, {20.9f, 15.8f}, {20.9f, 5.2f}}},
    };
    for (const Case& c : cases) {
        CPaintSelection selection;
        selection.SetFeather(c.feather);
        selection.SetRect(RECT{107, 52, 209, 158}, Zoomed(10));
        ASSERT_EQ(selection.GetRegions().size(), 1u);
        const CPaintSelection::Region& got = selection.GetRegions()[0];
        ASSERT_EQ(got.size(), c.stored.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.stored[i].x, 1e-4) << "feather " << c.feather << " point " << i;
            EXPECT_NEAR(got[i].y, c.stored[i].y, 1e-4) << "feather " << c.feather << " point " << i;
        }
        EXPECT_TRUE(selection.IsShown());
    }
    CPaintSelection hard;
    hard.SetRect(RECT{107, 52, 209, 158}, Zoomed(10));
    hard.BuildMask(RegionPoints::Keep);
    const CByteMask* mask = hard.GetMask();
    ASSERT_TRUE(mask);
    EXPECT_EQ(std::vector<int>({mask->left, mask->top, mask->width, mask->height}),
              std::vector<int>({10, 5, 10, 10}));
    for (size_t i = 0; i < mask->ByteCount(); ++i)
        ASSERT_EQ(mask->Data()[i], 255) << i;
}

// The tool's order: keep the base, set the new shape (base and shape shown
// together), combine on release. With Shift the two rectangles merge into
// one polygon covering both, overlap included; without Shift the drag
// started by clearing, so only the new one remains.
TEST(PaintSelection, ShiftDragUnitesWithTheOldSelection) {
    const CViewTransform view;
    for (bool shift : {true, false}) {
        CPaintSelection selection;
        selection.SetRect(RECT{0, 0, 20, 20}, view);
        if (!shift)
            selection.Clear();
        selection.KeepForCombine();
        selection.SetRect(RECT{10, 10, 30, 30}, view);
        selection.CombineWithBase(shift);
        selection.BuildMask(RegionPoints::Keep);
        ASSERT_EQ(selection.GetRegions().size(), 1u) << "shift " << shift;
        EXPECT_EQ(MaskAt(selection, 5, 5), shift ? 255 : 0) << "old only, shift " << shift;
        EXPECT_EQ(MaskAt(selection, 15, 15), 255) << "overlap, shift " << shift;
        EXPECT_EQ(MaskAt(selection, 25, 25), 255) << "new only, shift " << shift;
        EXPECT_EQ(MaskAt(selection, 25, 5), 0) << "neither, shift " << shift;
    }
}

TEST(PaintSelection, CancelThenRestoreGivesTheSameRegions) {
    CPaintSelection selection;
    selection.SetRect(RECT{3, 4, 30, 40}, CViewTransform());
    selection.BuildMask(RegionPoints::Keep);
    const Regions before = selection.GetRegions();
    EXPECT_TRUE(selection.CanCancel());
    EXPECT_FALSE(selection.CanRestore());
    selection.Cancel();
    EXPECT_TRUE(selection.IsEmpty());
    EXPECT_FALSE(selection.CanCancel());
    EXPECT_TRUE(selection.CanRestore());
    selection.Restore();
    EXPECT_EQ(selection.GetRegions().size(), before.size());
    EXPECT_EQ(selection.GetRegions()[0].size(), before[0].size());
    for (size_t i = 0; i < before[0].size(); ++i)
        EXPECT_TRUE(selection.GetRegions()[0][i] == before[0][i]) << i;
    EXPECT_FALSE(selection.IsEmpty());
    EXPECT_EQ(MaskAt(selection, 10, 10), 255);
    EXPECT_FALSE(selection.CanRestore());
}

// When the last region goes, so does the mask: a mask left from earlier
// regions would keep selecting their pixels.
TEST(PaintSelection, NoRegionLeavesNoMask) {
    CPaintSelection selection;
    selection.SetRect(RECT{0, 0, 10, 10}, CViewTransform());
    ASSERT_TRUE(selection.GetMask());
    selection.SetRegions({});
    selection.BuildMask(RegionPoints::Keep);
    EXPECT_EQ(selection.GetMask(), nullptr);
    EXPECT_TRUE(selection.IsEmpty());
}

// HitTest asks the window point's mask byte through the view: above 100 is
// inside. A feathered edge runs through every byte value, 100 and 101
// among them.
TEST(PaintSelection, HitTestIsTheMaskAbove100) {
    CPaintSelection selection;
    selection.SetFeather(12);
    selection.SetRect(RECT{40, 40, 120, 100}, CViewTransform());
    const CViewTransform view = Zoomed(2, CFPoint{7, -3});
    const CByteMask* mask = selection.GetMask();
    ASSERT_TRUE(mask);
    bool saw100 = false, saw101 = false;
    for (int y = 0; y < mask->height; ++y) {
        for (int x = 0; x < mask->width; ++x) {
            const int byte = mask->Data()[size_t(y) * mask->width + x];
            saw100 |= byte == 100;
            saw101 |= byte == 101;
            // The window point over the pixel's middle.
            const CFPoint window{(float(mask->left + x) + 0.5f) * 2 + 7,
                                 (float(mask->top + y) + 0.5f) * 2 - 3};
            ASSERT_EQ(selection.HitTest(window, view), byte > 100)
                << "pixel " << x << ", " << y << " byte " << byte;
        }
    }
    EXPECT_TRUE(saw100 && saw101);
    EXPECT_FALSE(selection.HitTest(CFPoint{-1, -1}, view));
    EXPECT_FALSE(CPaintSelection().HitTest(CFPoint{50, 50}, view));
}

// Feather 1 anti-aliases; a feather of 3 grows that mask by 3 on every side
// and spreads it, keeping its total coverage.
TEST(PaintSelection, FeatherGrowsAndBlursTheAntiAliasedMask) {
    const Regions triangle{{{10.5f, 10.25f}, {60.75f, 20.5f}, {25.0f, 50.5f}}};
    CPaintSelection smooth, feathered;
    smooth.SetFeather(1);
    feathered.SetFeather(3);
    smooth.SetRegions(triangle);
    feathered.SetRegions(triangle);
    const CByteMask* a = smooth.GetMask();
    const CByteMask* b = feathered.GetMask();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::vector<int>({b->left, b->top, b->width, b->height}),
              std::vector<int>({a->left - 3, a->top - 3, a->width + 6, a->height + 6}));
    int64_t sumA = 0, sumB = 0;
    int partialA = 0, reachedA = 0, reachedB = 0;
    for (size_t i = 0; i < a->ByteCount(); ++i) {
        sumA += a->Data()[i];
        partialA += a->Data()[i] != 0 && a->Data()[i] != 255;
        reachedA += a->Data()[i] != 0;
    }
    for (size_t i = 0; i < b->ByteCount(); ++i) {
        sumB += b->Data()[i];
        reachedB += b->Data()[i] != 0;
    }
    EXPECT_GT(partialA, 0) << "anti-aliased edges";
    EXPECT_NEAR(double(sumB), double(sumA), double(sumA) * 0.01);
    EXPECT_GT(reachedB, reachedA) << "the blur spreads the coverage";
}

// A traced ring: the outer boundary minus the hole. The hard mask of the
// result is the ring again.
TEST(PaintSelection, ContoursOfARingSelectTheRing) {
    const std::vector<std::string> rows{"......", ".####.", ".#..#.", ".####.", "......"};
    std::vector<uint8_t> bytes;
    for (const auto& row : rows)
        for (char c : row)
            bytes.push_back(c == '#' ? 255 : 0);
    const std::vector<uint8_t> original = bytes;
    CIntPolygonList contours;
    TraceMaskContours(bytes.data(), 6, 5, contours);
    ASSERT_EQ(contours.size(), 2u);
    CPaintSelection selection;
    selection.SetFromContours(contours, CFPoint{100, 200});
    selection.BuildMask(RegionPoints::Keep);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(MaskAt(selection, 100 + x, 200 + y), original[size_t(y) * 6 + x])
                << x << ", " << y;
}

// The stored form, byte for byte: two regions of 4 and 0 points read back as
// two regions, only the first covering pixels, and store again unchanged.
TEST(PaintSelection, AreBytesWithAnEmptyRegion) {
    std::vector<uint8_t> bytes;
    AppendInt32(bytes, 2);
    AppendInt32(bytes, 4);
    for (float v : {10.0f, 5.0f, 10.0f, 15.0f, 20.0f, 15.0f, 20.0f, 5.0f})
        AppendFloat32(bytes, v);
    AppendInt32(bytes, 0);
    CPaintSelection selection;
    std::string error;
    ASSERT_TRUE(Read(selection, bytes, &error)) << error;
    ASSERT_EQ(selection.GetRegions().size(), 2u);
    EXPECT_EQ(selection.GetRegions()[0].size(), 4u);
    EXPECT_EQ(selection.GetRegions()[1].size(), 0u);
    EXPECT_TRUE(selection.IsShown());
    EXPECT_FALSE(selection.IsEmpty());
    EXPECT_EQ(MaskAt(selection, 10, 5), 255);
    EXPECT_EQ(MaskAt(selection, 19, 14), 255);
    EXPECT_EQ(MaskAt(selection, 20, 14), 0);
    EXPECT_EQ(StoreToBytes(selection), bytes);

    // Through a file the same way; a missing file changes nothing.
    CTempHome home;
    const std::string path = home.Path() + "/area.are";
    ASSERT_TRUE(SaveSelectionAreaFile(selection, path, error)) << error;
    EXPECT_EQ(ReadFileBytes(path), bytes);
    CPaintSelection loaded;
    ASSERT_TRUE(LoadSelectionAreaFile(loaded, path, error)) << error;
    EXPECT_EQ(StoreToBytes(loaded), bytes);
    EXPECT_TRUE(LoadSelectionAreaFile(loaded, home.Path() + "/none.are", error));
    EXPECT_EQ(StoreToBytes(loaded), bytes);
}

// The corpus (tests/fuzz/selection_area/): good streams read and store to
// the same bytes, no cut of them reads, and a damaged stream fails with its
// reason and leaves the selection as it was.
TEST(PaintSelection, CorpusVerdicts) {
    const CCorpusCounts counts =
        ExpectCorpusVerdicts("selection_area", [](const CCorpusFile& file, std::string& error) {
            CPaintSelection selection;
            selection.SetRect(RECT{1, 2, 3, 4}, CViewTransform());
            const std::vector<uint8_t> before = StoreToBytes(selection);
            const bool ok = Read(selection, file.bytes, &error);
            if (!ok) {
                EXPECT_EQ(StoreToBytes(selection), before) << file.name;
            }
            if (ok && file.IsGood()) {
                EXPECT_EQ(StoreToBytes(selection), file.bytes) << file.name;
                ForEachTruncation(file.bytes, [&](const std::vector<uint8_t>& cut, size_t size) {
                    CPaintSelection partial;
                    EXPECT_FALSE(Read(partial, cut, nullptr)) << file.name << " cut at " << size;
                });
            }
            EXPECT_EQ(FuzzSelectionArea(file.bytes.data(), file.bytes.size()), ok) << file.name;
            return ok;
        });
    EXPECT_GE(counts.good, 4);
    EXPECT_GE(counts.broken, 6);
}

namespace {

// The ".are" stream of the regions.
std::vector<uint8_t> AreaBytes(const Regions& regions) {
    CPaintSelection selection;
    selection.SetRegions(regions);
    return StoreToBytes(selection);
}

// n points on a circle, each joined to the one almost opposite: the edges
// cross each other about n^2 / 2 times.
CPaintSelection::Region Star(int n) {
    int step = n / 2 - 1;
    while (std::gcd(step, n) != 1)
        --step;
    CPaintSelection::Region region;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * double(int64_t(i) * step % n) / n;
        region.push_back(
            CFPoint{float(1200 + 1000 * std::cos(a)), float(1200 + 1000 * std::sin(a))});
    }
    return region;
}

// A comb of n points: teeth from a base at rising heights to a top at rising
// heights, each tooth passing about n / 2 heights of other points and no
// edge crossing another.
CPaintSelection::Region Comb(int n, float toothHeight) {
    CPaintSelection::Region region;
    for (int i = 0; i < n / 2; ++i) {
        region.push_back(CFPoint{float(i * 4), float(i) * 0.25f});
        region.push_back(CFPoint{float(i * 4 + 2), toothHeight + float(i) * 0.25f});
    }
    return region;
}

} // namespace

// An area whose mask or outline would cost beyond its bounds is refused,
// naming what it passes, at little cost; one within them reads. The star of
// 2,000 points (2 x 10^6 crossings) took 37 s to draw, that of 10,000 more
// than 2.7 GB.
TEST(PaintSelection, AreasBeyondTheirWorkAreRefused) {
    CPaintSelection::Region huge(size_t(kMaxSelectionPoints) + 1);
    for (size_t i = 0; i < huge.size(); ++i)
        huge[i] = CFPoint{float(i % 1000), float(i / 1000)};
    const struct {
        const char* what;
        Regions regions;
        const char* refusal; // null: it reads
    } cases[] = {
        {"a star of 2000", {Star(2000)}, "its edges cross each other more than 65536 times"},
        {"a star of 400", {Star(400)}, "its edges cross each other more than 65536 times"},
        {"a star of 300", {Star(300)}, nullptr},
        {"a comb of 10000", {Comb(10000, 2000)}, "more than 16777216 bands"},
        {"a comb of 600", {Comb(600, 2000)}, nullptr},
        {"tall teeth", {Comb(2200, 60000)}, "more than 67108864 pixel rows"},
        {"too many points", {huge}, "1048577 points, more than the 1048576"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = AreaBytes(c.regions);
        const CBoundedRun run = RunBounded(
            [&](std::string& message) {
                CPaintSelection selection;
                if (!Read(selection, bytes, &message))
                    return 1;
                selection.GetOutline();
                return 0;
            },
            60);
        EXPECT_EQ(run.status, c.refusal ? 1 : 0) << c.what << ": " << run.message;
        if (c.refusal) {
            EXPECT_NE(run.message.find(c.refusal), std::string::npos)
                << c.what << ": " << run.message;
        }
        EXPECT_LT(run.grownKilobytes, 256 * 1024) << c.what;
    }
}

// Moving by a window drag goes through the view; the mask follows.
TEST(PaintSelection, MovesFollowTheView) {
    CPaintSelection selection;
    selection.SetRect(RECT{0, 0, 10, 10}, CViewTransform());
    ASSERT_EQ(MaskAt(selection, 0, 0), 255);
    selection.MoveByScreenDelta(CFPoint{100, 100}, CFPoint{140, 120}, Zoomed(4));
    EXPECT_EQ(MaskAt(selection, 0, 0), 0);
    EXPECT_EQ(MaskAt(selection, 10, 5), 255);
    EXPECT_EQ(MaskAt(selection, 19, 14), 255);
    EXPECT_EQ(MaskAt(selection, 20, 14), 0);
    selection.Offset(CFPoint{-10, -5});
    EXPECT_EQ(MaskAt(selection, 0, 0), 255);
    EXPECT_EQ(MaskAt(selection, 10, 10), 0);
    const RECT bounds = selection.GetBounds();
    EXPECT_EQ(std::vector<int>({bounds.left, bounds.top, bounds.right, bounds.bottom}),
              std::vector<int>({-2, -2, 12, 12}));
}

// The handle box fits the regions; a drag step's matrix carries every
// point and the mask is rebuilt where the points went. The handles are hit
// through the view.
TEST(PaintSelection, HandlesTransformTheRegions) {
    CPaintSelection selection;
    selection.SetRect(RECT{10, 20, 30, 60}, CViewTransform());
    selection.FitHandles();
    const CFRect box = selection.GetHandles().rect;
    EXPECT_EQ(std::vector<float>({box.left, box.top, box.right, box.bottom}),
              std::vector<float>({10, 20, 30, 60}));
    int handle = -1;
    // Zoom 2: the bottom-right corner handle sits at window (60, 120).
    EXPECT_EQ(selection.HitTestHandles(POINT{60, 120}, Zoomed(2), handle), 1);
    EXPECT_EQ(handle, 2);
    EXPECT_EQ(selection.HitTestHandles(POINT{300, 300}, Zoomed(2), handle), 0);

    ASSERT_EQ(MaskAt(selection, 15, 25), 255);
    selection.GetHandles().matrix = TranslationMatrix(CFPoint{100, 0});
    selection.TransformByHandles();
    EXPECT_EQ(MaskAt(selection, 15, 25), 0);
    EXPECT_EQ(MaskAt(selection, 115, 25), 255);
    EXPECT_EQ(selection.GetRegions()[0][0].x, 110.0f);
}

} // namespace
