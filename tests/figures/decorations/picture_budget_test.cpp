#include "figure_test_support.h"
#include "figures/decorations/picture_budget.h"
#include "figures/kinds/curver_object.h"
#include "foundation/geometry/bezier_path.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

RECT Sized(int64_t width, int64_t height) {
    return RECT{-10, -20, int32_t(width - 10), int32_t(height - 20)};
}

TEST(FigurePictureBudget, HoldsSixteenPagesWithinTheFloorAndTheCeiling) {
    struct Case {
        POINT page;
        int64_t width, height; // the largest picture of that width inside the budget
    };
    const Case cases[] = {
        // Four pages wide and four tall.
        {POINT{1920, 1080}, 4 * 1920, 4 * 1080},
        // Below the floor: a credits roll of 54 pages.
        {POINT{640, 480}, 640, (int64_t(1) << 24) / 640},
        // The floor holds a 4096 x 4096 picture for the smallest page.
        {POINT{1, 1}, 4096, 4096},
        // The ceiling: two of the largest pages.
        {POINT{16384, 16384}, 16384, 2 * 16384},
    };
    for (const Case& c : cases) {
        const int64_t budget = FigurePictureBudget(c.page);
        std::string why;
        EXPECT_TRUE(FitsFigurePictureBudget(Sized(c.width, c.height), c.page, why)) << why;
        const int64_t tooTall = budget / c.width + 1;
        EXPECT_FALSE(FitsFigurePictureBudget(Sized(c.width, tooTall), c.page, why));
        EXPECT_NE(why.find(std::to_string(c.width) + " x " + std::to_string(tooTall)),
                  std::string::npos)
            << why;
        EXPECT_NE(why.find(std::to_string(budget)), std::string::npos) << why;
    }
}

TEST(FigurePictureBudget, AnEmptyOrInvertedRectangleAlwaysFits) {
    std::string why;
    EXPECT_TRUE(FitsFigurePictureBudget(RECT{0, 0, 0, 0}, POINT{1, 1}, why));
    EXPECT_TRUE(FitsFigurePictureBudget(RECT{100, 100, -100000, -100000}, POINT{1, 1}, why));
}

// A rectangle figure of the sample's size with one node moved far away, as
// one changed byte of a project can do.
std::unique_ptr<CCurverObject> StretchedFigure(float farX) {
    CBezierPath path;
    path.AddNode(20, 20);
    path.AddNode(465, 20);
    path.AddNode(465, 120);
    path.AddNode(farX, 120);
    path.SetClosed(1);
    return std::make_unique<CCurverObject>(path, 1);
}

TEST(FigurePictureBudget, AFigureFarOutsideThePageIsLeftOutAtLittleCost) {
    CTestScene scene;
    scene.outputSize = POINT{320, 240};
    CCapturingReportSink reports;
    auto figure = StretchedFigure(-839680.0f);
    const long before = PeakKilobytes();
    figure->PreparePicture(scene.RequestAt(0));
    figure->FinishPrepare(scene.Request());
    // The picture would be 839,700 x 100 pixels (320 MiB); nothing near it
    // is allocated.
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
    EXPECT_TRUE(!figure->picture || !figure->picture->HasPixels());
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].kind, ReportKind::Error);
    EXPECT_NE(reports.entries[0].detail.find("Curver"), std::string::npos);
    EXPECT_NE(reports.entries[0].detail.find("exceeds the budget"), std::string::npos)
        << reports.entries[0].detail;
    // Not reported again frame after frame.
    figure->PreparePicture(scene.RequestAt(1));
    EXPECT_EQ(reports.entries.size(), 1u);
}

TEST(FigurePictureBudget, AFigureWithinTheBudgetKeepsItsWholePicture) {
    CTestScene scene;
    scene.outputSize = POINT{320, 240};
    CCapturingReportSink reports;
    // Ten pages wide, past the page on both sides.
    auto figure = StretchedFigure(-2700.0f);
    figure->PreparePicture(scene.RequestAt(0));
    RECT bounds;
    figure->GetDecoratedBounds(bounds);
    ASSERT_TRUE(figure->picture && figure->picture->HasPixels());
    // The whole picture: the rasteriser's half-pixel placement may add a
    // row and a column at the top left, nothing is cut.
    const RECT& kept = figure->picture->rect;
    EXPECT_LE(kept.left, bounds.left);
    EXPECT_LE(kept.top, bounds.top);
    EXPECT_GE(kept.right, bounds.right);
    EXPECT_GE(kept.bottom, bounds.bottom);
    EXPECT_LE(RectWidth(kept), RectWidth(bounds) + 1);
    EXPECT_TRUE(reports.entries.empty());
}

// The page a picture is measured against is the request's output page in
// picture pixels: its canvas units times the scale the picture is
// rasterised at.
TEST(FigurePictureBudget, ThePageIsTheRequestsAtThePictureScale) {
    struct Case {
        POINT page;
        float scale;
        const char* measured;
    };
    const Case cases[] = {
        {POINT{320, 240}, 1.0f, "for a 320 x 240 page"},
        {POINT{320, 240}, 2.0f, "for a 640 x 480 page"},
        {POINT{1920, 1080}, 0.5f, "for a 960 x 540 page"},
    };
    for (const Case& c : cases) {
        CCapturingReportSink reports;
        auto figure = StretchedFigure(-839680.0f);
        figure->RenderImageIfModified(PictureRequest(c.page, c.scale));
        ASSERT_EQ(reports.entries.size(), 1u) << c.measured;
        EXPECT_NE(reports.entries[0].detail.find(c.measured), std::string::npos)
            << reports.entries[0].detail;
    }
}

} // namespace
