// The image crop tracker without a window: the display scale and size a
// picture gets, the display rectangle of a selection, the hit test of the
// handles, drags that cross their opposite edge, and the selection cut to
// the picture before anything reads it.
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/argb_image.h"
#include "test_support.h"
#include "tools/extract/image_crop_tracker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

CArgbImage Solid(int width, int height, uint32_t colour) {
    CArgbImage picture(RECT{0, 0, width, height});
    picture.Fill(colour);
    return picture;
}

TEST(ImageCropTracker, ScalesThePictureToFitTheArea) {
    const struct {
        int width, height, maxWidth, maxHeight;
        float scale;
        int displayWidth, displayHeight;
    } cases[] = {
        {1000, 500, 400, 400, 0.4f, 400, 200}, // wide: the width decides
        {500, 1000, 400, 400, 0.4f, 200, 400}, // tall: the height decides
        {200, 100, 400, 400, 1.0f, 200, 100},  // smaller on both sides: as it is
        {399, 399, 400, 400, 1.0f, 399, 399},
        {800, 100, 400, 400, 0.5f, 400, 50},
        // A wide picture in a flat area: the height decides, so the
        // display stays inside the area.
        {1000, 500, 400, 100, 0.2f, 200, 100},
        {3, 3000, 400, 400, 400.0f / 3000.0f, 1, 400}, // never less than a pixel
    };
    for (const auto& c : cases) {
        CImageCropTracker tracker;
        tracker.SetPicture(Solid(c.width, c.height, 0xFF336699u), c.maxWidth, c.maxHeight);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " in " << c.maxWidth
                                        << " x " << c.maxHeight);
        EXPECT_FLOAT_EQ(tracker.Scale(), c.scale);
        EXPECT_EQ(tracker.DisplayWidth(), c.displayWidth);
        EXPECT_EQ(tracker.DisplayHeight(), c.displayHeight);
        EXPECT_EQ(tracker.DisplayImage().Width(), c.displayWidth);
        EXPECT_EQ(tracker.DisplayImage().Height(), c.displayHeight);
        EXPECT_TRUE((tracker.Selection() == RECT{0, 0, c.width, c.height}));
        EXPECT_LE(tracker.DisplayWidth(), c.maxWidth);
        EXPECT_LE(tracker.DisplayHeight(), c.maxHeight);
    }
}

TEST(ImageCropTracker, TheShrunkPictureAveragesWhatEachPixelCovers) {
    // Left half red, right half blue, with one transparent column at the
    // left edge whose colour must not bleed into its neighbours.
    CArgbImage picture(RECT{0, 0, 1000, 500});
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x)
            picture.Row(y)[x] = x == 0 ? 0x0000FF00u : (x < 500 ? 0xFFFF0000u : 0xFF0000FFu);
    CImageCropTracker tracker;
    tracker.SetPicture(picture, 400, 400);
    const CArgbImage& shown = tracker.DisplayImage();
    ASSERT_EQ(shown.Width(), 400);
    // Display pixel 0 covers source columns 0 and 1 (one transparent).
    EXPECT_EQ(shown.Row(0)[0], 0x80FF0000u);
    EXPECT_EQ(shown.Row(100)[100], 0xFFFF0000u);
    EXPECT_EQ(shown.Row(199)[399], 0xFF0000FFu);
    // Pixel 199 covers columns 497..499, all red; pixel 200 starts at 500.
    EXPECT_EQ(shown.Row(50)[199], 0xFFFF0000u);
    EXPECT_EQ(shown.Row(50)[200], 0xFF0000FFu);
}

TEST(ImageCropTracker, TheDisplayRectangleIsTheSelectionTimesTheScaleRounded) {
    CImageCropTracker tracker;
    tracker.SetPicture(Solid(1000, 500, 0xFF000000u), 400, 400);
    EXPECT_TRUE((tracker.DisplayRect() == RECT{0, 0, 400, 200})) << Text(tracker.DisplayRect());
    const struct {
        RECT selection, display;
    } cases[] = {
        {{3, 3, 7, 7}, {1, 1, 3, 3}},              // 1.2 and 2.8
        {{5, 10, 15, 20}, {2, 4, 6, 8}},           // 2.0 exactly, 4.0, 6.0
        {{-3, -8, 1003, 505}, {-1, -3, 401, 202}}, // past the picture: kept
    };
    for (const auto& c : cases) {
        tracker.SetSelection(c.selection);
        EXPECT_TRUE(tracker.DisplayRect() == c.display) << Text(tracker.DisplayRect());
    }
}

TEST(ImageCropTracker, HitTestsHandlesFirstThenTheInside) {
    CImageCropTracker tracker;
    tracker.SetPicture(Solid(400, 300, 0xFF000000u), 401, 401);
    tracker.SetSelection(RECT{100, 50, 301, 151}); // middles at 200 and 100
    const struct {
        int x, y;
        CropHit hit;
        int handle;
    } cases[] = {
        {100, 50, CropHit::Handle, 0},
        {104, 46, CropHit::Handle, 0},
        {105, 50, CropHit::Inside, -1},
        {95, 50, CropHit::Nothing, -1},
        {301, 50, CropHit::Handle, 1},
        {301, 151, CropHit::Handle, 2},
        {100, 151, CropHit::Handle, 3},
        {200, 50, CropHit::Handle, 4},
        {204, 54, CropHit::Handle, 4},
        {301, 100, CropHit::Handle, 5},
        {200, 151, CropHit::Handle, 6},
        {96, 100, CropHit::Handle, 7},
        {150, 120, CropHit::Inside, -1},
        {250, 140, CropHit::Inside, -1},
        // Right and bottom edges lie outside; these are away from handles.
        {260, 155, CropHit::Nothing, -1},
        {306, 120, CropHit::Nothing, -1},
        {20, 20, CropHit::Nothing, -1},
    };
    for (const auto& c : cases) {
        int handle = 99;
        EXPECT_EQ(tracker.HitTest(c.x, c.y, handle), c.hit) << c.x << ", " << c.y;
        EXPECT_EQ(handle, c.handle) << c.x << ", " << c.y;
    }
    // The cursor follows the hit test, in host coordinates.
    tracker.SetDisplayArea(RECT{10, 20, 410, 320});
    EXPECT_EQ(tracker.CursorAt(110, 70), CropCursor::SizeNwSe);
    EXPECT_EQ(tracker.CursorAt(311, 70), CropCursor::SizeNeSw);
    EXPECT_EQ(tracker.CursorAt(210, 70), CropCursor::SizeNs);
    EXPECT_EQ(tracker.CursorAt(110, 120), CropCursor::SizeWe);
    EXPECT_EQ(tracker.CursorAt(160, 140), CropCursor::Move);
    EXPECT_EQ(tracker.CursorAt(15, 25), CropCursor::Arrow);
}

TEST(ImageCropTracker, DragsMoveOrSizeAndNormaliseWhenEdgesCross) {
    // Scale 0.5: the display rectangle of (200, 100, 600, 500) is
    // (100, 50, 300, 250); the area starts at (10, 20) in the host.
    const struct {
        const char* what;
        POINT press;
        std::vector<POINT> moves; // in display-area coordinates
        RECT display, selection;
        int handle; // held at the end
    } cases[] = {
        {"move inside",
         {150, 100},
         {{160, 90}, {170, 80}},
         {120, 30, 320, 230},
         {240, 60, 640, 460},
         -1},
        {"bottom-right smaller",
         {300, 250},
         {{250, 200}},
         {100, 50, 250, 200},
         {200, 100, 500, 400},
         2},
        {"top-left past the right and bottom edges",
         {100, 50},
         {{350, 300}},
         {300, 250, 350, 300},
         {600, 500, 700, 600},
         2},
        // After the flip the pointer keeps the edge it holds.
        {"top-left across, then on",
         {100, 50},
         {{350, 300}, {380, 320}},
         {300, 250, 380, 320},
         {600, 500, 760, 640},
         2},
        {"top-left across and back",
         {100, 50},
         {{350, 300}, {120, 60}},
         {120, 60, 300, 250},
         {240, 120, 600, 500},
         0},
        {"right middle past the left edge",
         {300, 150},
         {{60, 150}},
         {60, 50, 100, 250},
         {120, 100, 200, 500},
         7},
        {"top middle past the bottom",
         {200, 50},
         {{200, 270}, {200, 280}},
         {100, 250, 300, 280},
         {200, 500, 600, 560},
         6},
        {"bottom-left across on x only",
         {100, 250},
         {{320, 260}},
         {300, 50, 320, 260},
         {600, 100, 640, 520},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CImageCropTracker tracker;
        tracker.SetPicture(Solid(800, 800, 0xFF000000u), 400, 400);
        ASSERT_FLOAT_EQ(tracker.Scale(), 0.5f);
        tracker.SetDisplayArea(RECT{10, 20, 410, 420});
        tracker.SetSelection(RECT{200, 100, 600, 500});
        ASSERT_TRUE(tracker.BeginDrag(c.press.x + 10, c.press.y + 20));
        for (const POINT& p : c.moves)
            EXPECT_TRUE(tracker.DragTo(p.x + 10, p.y + 20));
        EXPECT_TRUE(tracker.DisplayRect() == c.display) << Text(tracker.DisplayRect());
        EXPECT_TRUE(tracker.Selection() == c.selection) << Text(tracker.Selection());
        EXPECT_EQ(tracker.DragHandle(), c.handle);
        const RECT& r = tracker.DisplayRect();
        EXPECT_LE(r.left, r.right);
        EXPECT_LE(r.top, r.bottom);
        tracker.EndDrag();
        EXPECT_FALSE(tracker.DragTo(0, 0));
    }
    // A press away from the selection starts nothing.
    CImageCropTracker tracker;
    tracker.SetPicture(Solid(800, 800, 0xFF000000u), 400, 400);
    tracker.SetSelection(RECT{200, 100, 600, 500});
    EXPECT_FALSE(tracker.BeginDrag(20, 20));
    EXPECT_FALSE(tracker.DragTo(40, 40));
    EXPECT_TRUE((tracker.Selection() == RECT{200, 100, 600, 500}));
}

TEST(ImageCropTracker, TheSelectionIsCutToThePictureBeforeUse) {
    CImageCropTracker tracker;
    tracker.SetPicture(Solid(800, 600, 0xFF000000u), 400, 400);
    ASSERT_FLOAT_EQ(tracker.Scale(), 0.5f);
    tracker.SetSelection(RECT{500, 400, 700, 550});
    // Dragged 100 display pixels right and down: past both far edges.
    ASSERT_TRUE(tracker.BeginDrag(300, 250));
    ASSERT_TRUE(tracker.DragTo(400, 350));
    EXPECT_TRUE((tracker.Selection() == RECT{700, 600, 900, 750})) << Text(tracker.Selection());
    const struct {
        RECT selection, clipped;
    } cases[] = {
        {{700, 600, 900, 750}, {0, 0, 0, 0}}, // wholly outside: nothing
        {{-50, -20, 100, 80}, {0, 0, 100, 80}},
        {{700, 500, 900, 750}, {700, 500, 800, 600}},
        {{100, 100, 200, 200}, {100, 100, 200, 200}},
        {{300, 200, 100, 50}, {100, 50, 300, 200}}, // reversed edges
    };
    for (const auto& c : cases) {
        tracker.SetSelection(c.selection);
        EXPECT_TRUE(tracker.ClippedSelection() == c.clipped) << Text(tracker.ClippedSelection());
    }
}

TEST(ImageCropTracker, LoadsAFileAndReportsOnlyAnUnreadableOne) {
    CTempHome home;
    CCapturingReportSink reports;
    const std::string folder = home.Path();
    CArgbImage picture = Solid(1000, 500, 0xFF204080u);
    const std::string good = folder + "/wide.png";
    ASSERT_TRUE(CImageFileReader().Save(good, 0, 0, 1000, 500, picture.Pixels(), 0));
    CImageCropTracker tracker;
    ASSERT_TRUE(tracker.LoadImage(good, 400, 400));
    EXPECT_EQ(tracker.PictureWidth(), 1000);
    EXPECT_EQ(tracker.PictureHeight(), 500);
    EXPECT_FLOAT_EQ(tracker.Scale(), 0.4f);
    EXPECT_EQ(tracker.DisplayImage().Row(100)[100], 0xFF204080u);
    EXPECT_TRUE(reports.entries.empty());

    // A file that is not there: nothing said, nothing shown.
    EXPECT_FALSE(tracker.LoadImage(folder + "/missing.png", 400, 400));
    EXPECT_FALSE(tracker.HasPicture());
    EXPECT_TRUE(reports.entries.empty());

    const std::string broken = folder + "/broken.png";
    WriteFileBytes(broken, {0x89, 'P', 'N', 'G', 1, 2, 3});
    EXPECT_FALSE(tracker.LoadImage(broken, 400, 400));
    EXPECT_FALSE(tracker.HasPicture());
    EXPECT_FALSE(tracker.BeginDrag(0, 0));
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, broken + " could not read!");
}

} // namespace
