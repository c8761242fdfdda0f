// The image and movie creation tools through the canvas routing, and the
// routines that place canvas-sized figures of chosen files.
#include "figures/kinds/image_object.h"
#include "figures/kinds/movie_object.h"
#include "foundation/imagefile/image_codecs.h"
#include "scene/undo_manager.h"
#include "still_movie_frames.h"
#include "test_support.h"
#include "tool_test_scene.h"
#include "tools/media_tools.h"

#include <vector>

namespace {

// These tests drive the movie and image tools with replayed gestures and call the file-placing
// routines directly, then read the outcome from the scene. The fixture replaces real video
// decoding with a still movie of fixed size and length, so frame spans can be worked out by hand.
// Selecting a tool, setting its options and dragging must happen in that order, as the drag goes
// to the selected tool. Requests to show, hide or choose a file land in the recording panels,
// which the tests compare with the expected tool ids.
constexpr int kVideoFrames = 40;

class MediaTools : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // Set before any test opens a movie: the frame count given here decides the end frame of
        // each movie figure checked below.
        g_stillMovie = CStillMovieShape{32, 24, kVideoFrames};
        scene.SetMovieOpener(&OpenStillMovie);
        services.mediaPanels = &panels;
    }

    // Selects the tool before returning it, which is also what makes its panel show. The cast is
    // to a reference, so a tool of another type throws instead of yielding null.
    CMovieTool& MovieTool() {
        Tools().SelectToolById(kToolVideo);
        return dynamic_cast<CMovieTool&>(*Tools().FindTool(kToolVideo));
    }
    CImageObjectTool& ImageTool() {
        Tools().SelectToolById(kToolImage);
        return dynamic_cast<CImageObjectTool&>(*Tools().FindTool(kToolImage));
    }

    // Measures the outline in the figure's own coordinates, around its position, so moving the
    // figure does not change the result.
    static CFRect Bounds(const CGraph& figure) {
        return dynamic_cast<const CCurverObject&>(figure).outline->GetControlBounds();
    }

    int UndoCount() { return scene.GetUndoManager().GetUndoStack().GetCount(); }

    CRecordingPanels panels;
    CCapturingReportSink reports;
};

TEST_F(MediaTools, AMovieDragCreatesTheVideoAsOneUndoStep) {
    scene.SetCurrentFrame(5, true);
    CMovieTool& tool = MovieTool();
    EXPECT_EQ(panels.shown, std::vector<int32_t>{kToolVideo});
    tool.SetFileName("clip.avi");
    tool.SetStartFrame(7);
    // Taken after the tool is selected and set up, so that the difference counts the drag alone.
    const int before = UndoCount();
    Drag(POINT{40, 30}, POINT{160, 120});
    ASSERT_EQ(scene.GetObjectCount(), 1);
    auto* movie = dynamic_cast<CMovieObject*>(scene.GetObjectAt(0));
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->IsSelected());
    EXPECT_EQ(movie->GetMoviePath(), "clip.avi");
    // The start frame inside the video does not shorten the figure: it still spans all 40 frames,
    // from 5 to 45, not 38.
    EXPECT_EQ(movie->GetVideoStartFrame(), 7);
    EXPECT_EQ(movie->GetStartFrame(), 5);
    EXPECT_EQ(movie->GetEndFrame(), 5 + kVideoFrames);
    const CFRect bounds = Bounds(*movie);
    EXPECT_EQ(bounds.right - bounds.left, 120.0f);
    EXPECT_EQ(bounds.bottom - bounds.top, 90.0f);
    // The outline is centred on the figure's position, where the drag was.
    EXPECT_EQ(bounds.left + bounds.right, 0.0f);
    // The midpoint of the drag: (40 + 160) / 2 = 100 and (30 + 120) / 2 = 75.
    EXPECT_FLOAT_EQ(movie->GetTransform().position.x, 100.0f);
    EXPECT_FLOAT_EQ(movie->GetTransform().position.y, 75.0f);

    EXPECT_EQ(UndoCount(), before + 1);
    scene.GetUndoManager().Undo();
    EXPECT_EQ(scene.GetObjectCount(), 0);
    scene.GetUndoManager().Redo();
    ASSERT_EQ(scene.GetObjectCount(), 1);
    // Fetched from the scene again, as the earlier pointer need not be valid after undo and redo.
    EXPECT_EQ(scene.GetObjectAt(0)->GetTypeName(), "Movie");
    // Another tool puts the panel away.
    Tools().SelectToolById(kToolSelection);
    EXPECT_EQ(panels.hidden, std::vector<int32_t>{kToolVideo});
}

TEST_F(MediaTools, TheMovieToolCreatesNothingWithoutAVideo) {
    CMovieTool& tool = MovieTool();
    // No file: the press asks for one.
    Drag(POINT{10, 10}, POINT{100, 100});
    EXPECT_EQ(scene.GetObjectCount(), 0);
    EXPECT_EQ(panels.choices, std::vector<int32_t>{kToolVideo});
    // A file that does not open: reported, no figure, no undo step.
    tool.SetFileName("/nowhere/missing.avi");
    const int before = UndoCount();
    Drag(POINT{10, 10}, POINT{100, 100});
    EXPECT_EQ(scene.GetObjectCount(), 0);
    EXPECT_EQ(UndoCount(), before);
    EXPECT_FALSE(reports.entries.empty());
}

TEST_F(MediaTools, AClickSelectsAndShiftMakesASquare) {
    CGraph& star = AddStar(200, 200);
    CImageObjectTool& tool = ImageTool();
    tool.SetFileName("picture.png");
    // One pixel of travel still counts as a click, so the star is selected and no image is made,
    // although the tool has a file name.
    Replay({{CGestureStep::Press, 200, 212}, {CGestureStep::Release, 201, 213}});
    EXPECT_EQ(scene.GetObjectCount(), 1);
    EXPECT_TRUE(star.IsSelected());

    // The side is the mean of the dragged width and height: (60 + 20) / 2 = 40 and (30 + 90) / 2 =
    // 60.
    const struct {
        POINT to;
        float side;
    } squares[] = {{{60, 20}, 40.0f}, {{30, 90}, 60.0f}};
    for (const auto& c : squares) {
        const int count = scene.GetObjectCount();
        Drag(POINT{0, 0}, c.to, CToolEvent::kShift);
        ASSERT_EQ(scene.GetObjectCount(), count + 1);
        // A new figure goes to the end of the list, so the count before the drag is its index.
        const CFRect bounds = Bounds(*scene.GetObjectAt(count));
        EXPECT_EQ(bounds.right - bounds.left, c.side);
        EXPECT_EQ(bounds.bottom - bounds.top, c.side);
    }
    // The image tool asks for a file only when it has none.
    EXPECT_TRUE(panels.choices.empty());
}

TEST_F(MediaTools, TheDraggedRectangleIsMappedIntoTheScene) {
    // At zoom 2 the window drag of 100 by 40 pixels covers 50 by 20 in the scene.
    site.View().SetZoom(2.0f);
    ImageTool().SetCropRect(RECT{1, 2, 3, 4});
    Drag(POINT{20, 20}, POINT{120, 60});
    // Unlike the movie tool, the image tool makes its figure even without a file.
    ASSERT_EQ(scene.GetObjectCount(), 1);
    auto& image = dynamic_cast<CImageObject&>(*scene.GetObjectAt(0));
    const CFRect bounds = Bounds(image);
    EXPECT_EQ(bounds.right - bounds.left, 50.0f);
    EXPECT_EQ(bounds.bottom - bounds.top, 20.0f);
    EXPECT_EQ(image.GetCropRect().bottom, 4);
    // Without a file name the new figure asks for one.
    EXPECT_EQ(panels.choices, std::vector<int32_t>{kToolImage});
}

TEST_F(MediaTools, PlacingMovesTheSpanIntoTheFigure) {
    // The figure made at frame 0 ends at the default figure length.
    const int length = scene.GetDefaultFigureLength();
    // The results match setting the start first, held to one frame before the current end, and
    // then the end, held to one frame after the start. So 3..1 becomes 3..4, and a start of length
    // + 5 stops at length - 1 because the end is still at length. The rows starting at 3 need a
    // default length of at least 4.
    const struct {
        int start, end;
        int wantStart, wantEnd;
    } cases[] = {{3, 9, 3, 9},
                 {3, 3, 3, 4},
                 {3, 1, 3, 4},
                 {length, length + 10, length - 1, length + 10},
                 {length + 5, length, length - 1, length}};
    for (const auto& c : cases) {
        CGraph* figure = PlaceNewFigure(scene, std::make_unique<CImageObject>(), c.start, c.end);
        EXPECT_EQ(figure->GetStartFrame(), c.wantStart) << c.start << ".." << c.end;
        EXPECT_EQ(figure->GetEndFrame(), c.wantEnd) << c.start << ".." << c.end;
        EXPECT_NE(figure->IsModified(), 0);
    }
}

TEST_F(MediaTools, FiguresOfFilesCoverTheCanvas) {
    CGraph* movie = CreateMovieFigure(scene, "clip.gif", 12);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetStartFrame(), 12);
    EXPECT_EQ(movie->GetEndFrame(), 12 + kVideoFrames);
    CFRect bounds = Bounds(*movie);
    // The size comes from the 400 by 300 canvas, not from the 32 by 24 video.
    EXPECT_EQ(bounds.right - bounds.left, 400.0f);
    EXPECT_EQ(bounds.bottom - bounds.top, 300.0f);

    CTempHome home;
    const std::string path = home.Path() + "/still.png";
    // An image of 6 by 4 pixels, far smaller than the canvas and of other proportions, so a width
    // of 400 can't come from the file. It is written to disk because the image routine is given a
    // real path.
    const std::vector<uint32_t> pixels(6 * 4, 0xFF00FF00u);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(pixels.data(), 6, 4, png, error)) << error;
    ASSERT_TRUE(WriteImageFile(path, png, error)) << error;
    CGraph* image = CreateImageFigure(scene, path, 2, 8, RECT{1, 1, 3, 3});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetStartFrame(), 2);
    EXPECT_EQ(image->GetEndFrame(), 8);
    EXPECT_EQ(dynamic_cast<CImageObject&>(*image).GetCropRect().right, 3);
    bounds = Bounds(*image);
    EXPECT_EQ(bounds.right - bounds.left, 400.0f);
    EXPECT_EQ(scene.GetObjectCount(), 2);

    // Files that cannot be read make no figure and leave the scene alone.
    EXPECT_EQ(CreateMovieFigure(scene, "missing.avi", 0), nullptr);
    // The folder exists and only the file is missing, so the null result comes from the failed
    // read.
    EXPECT_EQ(CreateImageFigure(scene, home.Path() + "/gone.png", 0, 5, RECT{0, 0, 0, 0}), nullptr);
    EXPECT_EQ(scene.GetObjectCount(), 2);
}

} // namespace
