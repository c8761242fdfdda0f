// The selection area tools driven through the canvas routing on a Painter
// that covers the canvas (block pixel = canvas point at zoom 1): the shape,
// free, curve and line selections, the magic wand on plain and turned
// Painters, the selection move and transform tools, and the Light and
// Saturation strokes. Every gesture that changes something is one undo
// step; one that changes nothing leaves the history as it was.
#include "../tool_test_scene.h"
#include "figures/kinds/painter_object.h"
#include "scene/undo_manager.h"
#include "tools/paint/selection_area_tools.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Pixels are 32-bit words with alpha in the top byte, so both colours are fully opaque. A pixel
// the move tool lifts out becomes 0, which no test can mistake for white or red.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;

// Minimal host for the canvas site. It keeps the last status text so that a test can read what a
// gesture reported, and owns the view that the site hands out. The redraw, scroll bar and rubber
// band calls do nothing.
class CStatusHost : public ICanvasHost {
public:
    POINT GetClientSize() const override { return POINT{400, 300}; }
    CViewTransform& View() override { return view; }
    void Redraw() override {}
    void UpdateScrollBars(bool) override {}
    void ZoomChanged() override {}
    void ShowRubberBand(const RECT*) override {}
    void ShowStatusText(const std::string& text) override { status = text; }
    CViewTransform view;
    std::string status;
};

// Fixture for the gesture tests: each one starts with a white Painter and an empty selection. The
// helpers either send gestures through the canvas routing or read and write the block directly,
// and the direct writes leave no undo record.
class SelectionTools : public ToolTest {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
    // painter pointer without checking it again.
    void SetUp() override {
        ToolTest::SetUp();
        site.SetHost(&host);
        scene.SetPaintSelectionArea(&selection);
        painter = scene.CreatePainterObject(0, kWhite);
        ASSERT_NE(painter, nullptr);
    }
    // The selection is a member of this derived fixture and is destroyed before the base members.
    // The scene has to let go of its pointer here, while the selection still exists.
    void TearDown() override { scene.SetPaintSelectionArea(nullptr); }

    void Use(int32_t id) { Tools().SelectToolById(id); }
    // Counts records, not steps. The tests expect a changing gesture to add two records and a
    // single Undo() to take both back, so the baseline must be read right before the gesture under
    // test.
    int Records() { return scene.GetUndoManager().GetUndoStack().GetCount(); }
    // Tests the centre of the pixel, which keeps the probe off outlines that run along whole
    // coordinates. For a rectangle ending at x = 40, pixel 39 is probed at 39.5 and is inside,
    // while pixel 40 at 40.5 is outside.
    bool Inside(int x, int y) {
        return selection.HitTest(CFPoint(float(x) + 0.5f, float(y) + 0.5f), site.View());
    }
    // Press and release at one point with no move between them. The flags go with both steps, so a
    // Shift click holds Shift until the button is up.
    void Click(int x, int y, uint32_t flags = 0) {
        Replay({{CGestureStep::Press, x, y, flags}, {CGestureStep::Release, x, y, flags}});
    }
    // Fills a half-open rectangle: RECT{20, 20, 40, 40} covers pixels 20 to 39 on both axes.
    // Nothing is clipped, so the rectangle must lie within the block.
    void Paint(const RECT& r, uint32_t colour) {
        CArgbImage& block = *painter->GetBlock();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                block.Row(y)[x] = colour;
    }
    uint32_t Pixel(int x, int y) const { return painter->GetBlock()->Row(y)[x]; }
    // Returns a copy, one word per pixel, so a snapshot taken before a gesture keeps its values
    // while the block is changed or the figure replaced.
    std::vector<uint32_t> Bytes() const {
        const CArgbImage& block = *painter->GetBlock();
        return std::vector<uint32_t>(block.Pixels(), block.Pixels() + block.PixelCount());
    }
    // The window point of the centre of a block pixel, through the
    // Painter's transform.
    POINT WindowOfPixel(int x, int y) const {
        // The block rectangle is in the figure's own coordinates, so its left top corner is added
        // to the pixel index before mapping. The result is rounded to a whole window point and may
        // be off by half a unit on each axis; probes should stay clear of edges.
        CMatrix3 m;
        painter->GetTransform().BuildScreenMatrix(m, CViewTransform{});
        const RECT block = painter->GetBlockRect();
        const CFPoint p =
            m.MapPoint(CFPoint(float(block.left + x) + 0.5f, float(block.top + y) + 0.5f));
        return POINT{int32_t(std::lround(p.x)), int32_t(std::lround(p.y))};
    }
    // Counterpart of WindowOfPixel: it takes the window point as it is, without the half pixel
    // that Inside() adds, and uses the same default view as the matrix there.
    bool InsideAt(const POINT& window) const {
        return selection.HitTest(CFPoint(float(window.x), float(window.y)), CViewTransform{});
    }

    CStatusHost host;
    CPaintSelection selection;
    // The figure is made by the scene and not deleted here. Undo may put another object in its
    // place, as in the move tool test, which has to reassign this pointer before it reads pixels
    // again.
    CPainterObject* painter = nullptr;
};

// Degree 100 in range 1 shifts a level by 10, and degree 50 by 5. Results are clamped: 250 + 10
// gives 255 and 5 - 10 gives 0. Ranges 0 and 2 hold one end of the scale: darkening in range 0
// leaves 255 alone and takes 42 to 0, while darkening in range 2 takes 255 to 213. The unknown
// range 7 gives 0.
TEST(SelectionToolKernels, LightTableCurves) {
    const struct {
        int range;
        float degree;
        bool darken;
        int level;
        int expected;
    } cases[] = {
        {1, 100, false, 0, 10},  {1, 100, false, 128, 138}, {1, 100, false, 250, 255},
        {1, 100, true, 5, 0},    {1, 100, true, 128, 118},  {1, 50, false, 100, 105},
        {0, 100, true, 42, 0},   {0, 100, true, 43, 1},     {0, 100, true, 255, 255},
        {0, 100, false, 0, 42},  {2, 100, false, 255, 255}, {2, 100, true, 255, 213},
        {7, 100, false, 200, 0},
    };
    for (const auto& c : cases) {
        // The percentage becomes a factor of at most one half here: 100 * 0.005 = 0.5.
        const std::array<int, 256> table = BuildLightTable(c.range, c.degree * 0.005f, c.darken);
        EXPECT_EQ(table[size_t(c.level)], c.expected)
            << "range " << c.range << " degree " << c.degree << " darken " << c.darken << " level "
            << c.level;
    }
}

// A negative index means off the block. Values above -2 still count as pixel 0: -1.9 truncates to
// -1 and ends as 0, while -3.5 truncates to -3 and ends as -2.
TEST(SelectionToolKernels, WandPixelIndexCountsTwoPixelsBeforeTheEdgeAsTheEdge) {
    const struct {
        float v;
        int expected;
    } cases[] = {{3.7f, 3}, {0.0f, 0}, {-0.5f, 0}, {-1.9f, 0}, {-2.0f, -1}, {-3.5f, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(WandPixelIndex(c.v), c.expected) << c.v;
    // Converting a NaN to int is undefined in C++, so it needs its own answer, and a negative one
    // puts the point off the block.
    EXPECT_LT(WandPixelIndex(std::nanf("")), 0);
}

// 4-connected: the diagonal neighbour is not reached; tolerance 0 tells
// alpha apart; 255 reaches everything.
TEST(SelectionToolKernels, MagicWandFillIsFourConnectedAndExact) {
    // The colours a and b differ by one step of alpha and nothing else, so tolerance 0 separates
    // them and tolerance 1 joins them. Against a, z is 0x30 away in blue and stays out in both
    // cases.
    const uint32_t a = 0xFF102030u, b = 0xFE102030u, z = 0xFF000000u;
    // a a z
    // a b z
    // z z a   (the last a touches the others only at a corner)
    const std::vector<uint32_t> pixels{a, a, z, a, b, z, z, z, a};
    std::vector<uint8_t> mask(9, 0);
    MagicWandFill(pixels.data(), 3, 3, mask.data(), 0, 0, 0);
    EXPECT_EQ(mask, (std::vector<uint8_t>{255, 255, 0, 255, 0, 0, 0, 0, 0}));
    std::fill(mask.begin(), mask.end(), 0);
    MagicWandFill(pixels.data(), 3, 3, mask.data(), 0, 0, 1);
    EXPECT_EQ(mask, (std::vector<uint8_t>{255, 255, 0, 255, 255, 0, 0, 0, 0}));
    std::fill(mask.begin(), mask.end(), 0);
    MagicWandFill(pixels.data(), 3, 3, mask.data(), 1, 1, 255);
    EXPECT_EQ(mask, std::vector<uint8_t>(9, 255));
    std::fill(mask.begin(), mask.end(), 0);
    // The seed x = 3 lies just past the last column of a 3 pixel wide image. Nothing may be
    // marked, even at the tolerance that accepts every colour.
    MagicWandFill(pixels.data(), 3, 3, mask.data(), 3, 0, 255);
    EXPECT_EQ(mask, std::vector<uint8_t>(9, 0));
}

// A spiral-like corridor needs seeds from above and below many times.
TEST(SelectionToolKernels, MagicWandFillFollowsAWindingCorridor) {
    const int w = 9, h = 7;
    const char* rows[] = {"#########", "#...#...#", "#.#.#.#.#", "#.#.#.#.#",
                          "#.#...#.#", "#.#####.#", "#.......#"};
    std::vector<uint32_t> pixels;
    for (const char* row : rows)
        for (int x = 0; x < w; ++x)
            pixels.push_back(row[x] == '#' ? 0xFF000000u : kWhite);
    std::vector<uint8_t> mask(size_t(w * h), 0);
    // The corridor is a closed ring: from the seed it runs down column 3, up column 5, down column
    // 7, along the bottom row and up column 1 back to the start. The fill must therefore also stop
    // when it meets pixels it has already marked.
    MagicWandFill(pixels.data(), w, h, mask.data(), 3, 1, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(mask[size_t(y * w + x)] != 0, rows[y][x] == '.') << x << "," << y;
}

// A border of 1 turns 3 x 2 into 5 x 4, 20 bytes in all. The first mask byte moves to index 1 * 5
// + 1 = 6.
TEST(SelectionToolKernels, PadByteMaskPutsTheMaskInsideAZeroBorder) {
    const std::vector<uint8_t> mask{1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> padded = PadByteMask(mask.data(), 3, 2, 1);
    EXPECT_EQ(padded,
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 4, 5, 6, 0, 0, 0, 0, 0, 0}));
}

// The picture words are compared as spelled here, odd spellings included, so changing a word on
// one side alone breaks the match.
TEST_F(SelectionTools, TheToolboxHoldsTheSelectionTools) {
    const struct {
        int32_t id;
        const char* word;
    } tools[] = {{kToolPainterClip, "PAINTER_CLIP"},
                 {kToolPainterEllipse, "PAINTER_ELIPSE"},
                 {kToolPainterFree, "PAINTER_FREE"},
                 {kToolPainterPoly, "PAINTER_POLY"},
                 {kToolPainterHLine, "PAINTER_HLine"},
                 {kToolPainterVLine, "PAINTER_VLine"},
                 {kToolMagicWand, "PAINTER_MAGICHOOD"},
                 {kToolPainterMove, "PAINTER_SA_MOVE"},
                 {kToolPainterTotalForm, "PAINTER_TOTAL_FORM"},
                 {kToolLight, "LIGHT"},
                 {kToolSaturation, "SATURATION"}};
    for (const auto& t : tools) {
        CTool* tool = Tools().FindTool(t.id);
        ASSERT_NE(tool, nullptr) << t.word;
        EXPECT_EQ(tool->GetPictureWord(), t.word);
    }
}

TEST_F(SelectionTools, ARectangleDragShowsItsBoundsAndIsOneUndoStep) {
    Use(kToolPainterClip);
    const int records = Records();
    Drag(POINT{10, 20}, POINT{40, 60});
    // The size is the difference of the corners: 40 - 10 = 30 wide and 60 - 20 = 40 high.
    EXPECT_EQ(host.status, "Lefttop:(10,20),Size(30,40)");
    ASSERT_EQ(selection.GetRegions().size(), 1u);
    EXPECT_TRUE(Inside(11, 21));
    EXPECT_TRUE(Inside(39, 59));
    EXPECT_FALSE(Inside(41, 30));
    EXPECT_EQ(Records(), records + 2);
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_TRUE(selection.GetRegions().empty());
    ASSERT_EQ(scene.GetUndoManager().Redo(), 1);
    EXPECT_TRUE(Inside(20, 30));
}

// Shift from the press on unites; releasing Shift before the button does
// not leave the old and the new shape as separate regions.
TEST_F(SelectionTools, ShiftUnitesTheNewShapeWithTheSelection) {
    // The second pass begins with the first pass's selection still in place. Its ellipse drag
    // starts at (50,50), the corner of the old ellipse's bounds and so outside its curve; a press
    // inside would move the outline instead of replacing it.
    for (const bool releaseShiftFirst : {false, true}) {
        Use(kToolPainterEllipse);
        Drag(POINT{50, 50}, POINT{150, 130});
        ASSERT_EQ(selection.GetRegions().size(), 1u);
        Use(kToolPainterClip);
        const uint32_t shift = CToolEvent::kShift;
        // The press at (120,60) lies inside the ellipse. Without Shift it would drag the existing
        // outline; with Shift it starts a new rectangle.
        Replay({{CGestureStep::Press, 120, 60, shift},
                {CGestureStep::Move, 160, 90, shift},
                {CGestureStep::Move, 200, 120, releaseShiftFirst ? 0u : shift},
                {CGestureStep::Release, 200, 120, releaseShiftFirst ? 0u : shift}});
        EXPECT_EQ(selection.GetRegions().size(), 1u) << releaseShiftFirst;
        EXPECT_TRUE(Inside(60, 90));   // the ellipse
        EXPECT_TRUE(Inside(190, 110)); // the rectangle
        EXPECT_TRUE(Inside(130, 90));  // both
        EXPECT_FALSE(Inside(60, 125)); // neither
    }
}

TEST_F(SelectionTools, ADragInsideMovesTheOutlineNotThePixels) {
    Paint(RECT{20, 20, 60, 60}, kRed);
    Use(kToolPainterClip);
    Drag(POINT{20, 20}, POINT{60, 60});
    const std::vector<uint32_t> pixels = Bytes();
    const int records = Records();
    // The drag moves the outline by (100,20), so the square now covers 120 to 160 by 40 to 80.
    // Pixel (159,79) is its last one.
    Drag(POINT{30, 30}, POINT{130, 50});
    EXPECT_EQ(Bytes(), pixels);
    EXPECT_FALSE(Inside(25, 25));
    EXPECT_TRUE(Inside(125, 45));
    EXPECT_TRUE(Inside(159, 79));
    EXPECT_EQ(Records(), records + 2);
}

TEST_F(SelectionTools, APressOutsideEmptiesTheSelectionAndUndoBringsItBack) {
    Use(kToolPainterClip);
    Drag(POINT{10, 10}, POINT{50, 50});
    // A full copy of the regions, so that the undo has to restore the exact outline points and not
    // just a similar area.
    const std::vector<CPaintSelection::Region> before = selection.GetRegions();
    const int records = Records();
    Click(200, 200);
    EXPECT_TRUE(selection.GetRegions().empty());
    EXPECT_FALSE(Inside(20, 20));
    EXPECT_EQ(Records(), records + 2);
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_EQ(selection.GetRegions(), before);
    EXPECT_TRUE(Inside(20, 20));
    // With nothing selected an outside click changes nothing and records
    // nothing.
    ASSERT_EQ(scene.GetUndoManager().Redo(), 1);
    // Taken after the redo, which has emptied the selection again, so the next click has nothing
    // left to change.
    const int empty = Records();
    Click(300, 200);
    EXPECT_EQ(Records(), empty);
}

TEST_F(SelectionTools, AFreeHandOutlineBecomesTheSelection) {
    Use(kToolPainterFree);
    // The gesture draws three sides of a square. The side from (100,200) back to (100,100) is
    // closed by the tool.
    Replay({{CGestureStep::Press, 100, 100},
            {CGestureStep::Move, 200, 100},
            {CGestureStep::Move, 200, 200},
            {CGestureStep::Move, 100, 200},
            {CGestureStep::Release, 100, 200}});
    EXPECT_TRUE(Inside(150, 150));
    EXPECT_FALSE(Inside(90, 150));
    // A click draws no outline: the selection goes.
    Click(300, 50);
    EXPECT_TRUE(selection.GetRegions().empty());
}

TEST_F(SelectionTools, ACurveOutlineEndsWithADoubleClick) {
    Use(kToolPainterPoly);
    // The cast to a reference throws std::bad_cast if the id leads to a tool of another type,
    // which fails the test on the spot.
    auto& tool = dynamic_cast<CCurveSelectionTool&>(*Tools().FindTool(kToolPainterPoly));
    // Read before the first point is laid: the four clicks and the closing double click together
    // must add a single pair.
    const int records = Records();
    for (const POINT& p : {POINT{100, 100}, POINT{220, 100}, POINT{220, 200}, POINT{100, 200}})
        Click(p.x, p.y);
    EXPECT_TRUE(tool.IsDrawing());
    CToolEvent event;
    event.x = 100;
    event.y = 200;
    input.DoubleClick(event);
    EXPECT_FALSE(tool.IsDrawing());
    EXPECT_TRUE(Inside(160, 150));
    EXPECT_FALSE(Inside(240, 150));
    EXPECT_EQ(Records(), records + 2);
}

TEST_F(SelectionTools, AColumnClickSelectsOneColumnAndShiftAddsAnother) {
    Use(kToolPainterVLine);
    Click(50, 100);
    // The column covers x from 50 to 51 over the whole canvas height, so the centres of its
    // neighbours, 49.5 and 51.5, fall outside.
    EXPECT_TRUE(Inside(50, 0));
    EXPECT_TRUE(Inside(50, 299));
    EXPECT_FALSE(Inside(49, 100));
    EXPECT_FALSE(Inside(51, 100));
    Click(80, 100, CToolEvent::kShift);
    EXPECT_TRUE(Inside(50, 150));
    EXPECT_TRUE(Inside(80, 150));
    EXPECT_FALSE(Inside(65, 150));
    Use(kToolPainterHLine);
    Click(30, 120);
    EXPECT_TRUE(Inside(0, 120));
    EXPECT_TRUE(Inside(399, 120));
    // This pixel was on the first column. The row click came without Shift and replaced both
    // columns.
    EXPECT_FALSE(Inside(50, 150));
}

TEST_F(SelectionTools, TheWandSelectsTheConnectedAreaAndLeavesItsHoleOut) {
    Paint(RECT{100, 100, 140, 140}, kRed);
    // The hole is painted after the red square, since Paint() overwrites. White is 255 away from
    // red in green and blue, far beyond the default tolerance of 36.
    Paint(RECT{115, 115, 125, 125}, kWhite);
    Use(kToolMagicWand);
    auto& wand = dynamic_cast<CMagicWoodTool&>(*Tools().FindTool(kToolMagicWand));
    EXPECT_EQ(wand.tolerance, 36);
    const int records = Records();
    Click(102, 102);
    EXPECT_TRUE(Inside(100, 100));
    EXPECT_TRUE(Inside(139, 139));
    EXPECT_TRUE(Inside(110, 120));
    EXPECT_FALSE(Inside(120, 120)); // the hole
    EXPECT_FALSE(Inside(99, 120));
    EXPECT_FALSE(Inside(140, 120));
    EXPECT_EQ(Records(), records + 2);
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_TRUE(selection.GetRegions().empty());

    // Any colour now matches, so the click on white floods the whole block, red ring and hole
    // included.
    wand.tolerance = 255;
    Click(10, 10);
    EXPECT_TRUE(Inside(0, 0));
    EXPECT_TRUE(Inside(399, 299));
    EXPECT_TRUE(Inside(120, 120));
}

// Shift adds the area to the selection: the part of its hole the kept
// selection covers stays selected, the rest of the hole does not.
TEST_F(SelectionTools, AShiftWandClickUnitesTheAreaWithTheSelection) {
    Paint(RECT{100, 100, 160, 160}, kRed);
    Paint(RECT{120, 120, 140, 140}, kWhite);
    Use(kToolPainterClip);
    // The rectangle reaches from the white surroundings across the red rim to x = 130, halfway
    // into the hole, which spans 120 to 140. That gives one part of the hole that is covered and
    // one that is not.
    Drag(POINT{60, 125}, POINT{130, 135});
    Use(kToolMagicWand);
    const int records = Records();
    Click(105, 105, CToolEvent::kShift);
    EXPECT_TRUE(Inside(70, 130));   // the kept rectangle
    EXPECT_TRUE(Inside(150, 150));  // the red area
    EXPECT_TRUE(Inside(125, 130));  // the hole under the rectangle
    EXPECT_FALSE(Inside(135, 125)); // the rest of the hole
    EXPECT_FALSE(Inside(70, 110));
    EXPECT_EQ(Records(), records + 2);
}

TEST_F(SelectionTools, WandToleranceZeroTellsAlphaApart) {
    Paint(RECT{0, 0, 200, 300}, 0xFE123456u);
    Paint(RECT{200, 0, 400, 300}, 0xFF123456u);
    Use(kToolMagicWand);
    dynamic_cast<CMagicWoodTool&>(*Tools().FindTool(kToolMagicWand)).tolerance = 0;
    Click(250, 100);
    EXPECT_TRUE(Inside(200, 100));
    EXPECT_FALSE(Inside(199, 100));
    dynamic_cast<CMagicWoodTool&>(*Tools().FindTool(kToolMagicWand)).tolerance = 1;
    // This press falls inside the area selected by the first click. The wand fills afresh from
    // there, and the left half, one alpha step away, now joins.
    Click(250, 100);
    EXPECT_TRUE(Inside(10, 100));
}

// A turned Painter takes the other path: the traced area is mapped through
// the figure and its hole subtracted; the step is one undo step too.
TEST_F(SelectionTools, TheWandOnATurnedPainterKeepsTheHoleAndRecordsAPair) {
    Paint(RECT{100, 100, 160, 160}, kRed);
    Paint(RECT{120, 120, 140, 140}, kWhite);
    painter->GetTransform().angle = 30;
    painter->GetTransform().scale = CFPoint{1.5f, 1.5f};
    // Guards the test itself: if the figure still counted as untransformed, the checks below would
    // exercise the plain path.
    ASSERT_FALSE(painter->IsUntransformed());
    Use(kToolMagicWand);
    const int records = Records();
    // With the figure turned and scaled, block pixels and window points no longer coincide, so the
    // press and every probe are mapped. Each pixel chosen lies at least five pixels from an edge,
    // more than rounding can shift it.
    const POINT press = WindowOfPixel(105, 105);
    Click(press.x, press.y);
    EXPECT_TRUE(InsideAt(WindowOfPixel(105, 150)));
    EXPECT_TRUE(InsideAt(WindowOfPixel(150, 110)));
    EXPECT_FALSE(InsideAt(WindowOfPixel(130, 130))); // the hole
    EXPECT_FALSE(InsideAt(WindowOfPixel(90, 130)));
    EXPECT_EQ(Records(), records + 2);
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_TRUE(selection.GetRegions().empty());
}

// A click off the block empties the selection without Shift and keeps it
// with Shift; either way the undo stack holds pairs only.
TEST_F(SelectionTools, AWandClickOffTheBlockIsAPairedStep) {
    // Shifts the Painter up and left, so that (390,290) is no longer on its block. In its starting
    // place the block covers the entire canvas.
    painter->GetTransform().position = CFPoint{100, 75};
    Use(kToolPainterClip);
    Drag(POINT{10, 10}, POINT{50, 50});
    Use(kToolMagicWand);
    const std::vector<CPaintSelection::Region> before = selection.GetRegions();
    int records = Records();
    Click(390, 290, CToolEvent::kShift);
    EXPECT_EQ(selection.GetRegions(), before);
    EXPECT_EQ(Records(), records);
    Click(390, 290);
    EXPECT_TRUE(selection.GetRegions().empty());
    EXPECT_EQ(Records(), records + 2);
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_EQ(selection.GetRegions(), before);
}

TEST_F(SelectionTools, TheMoveToolCarriesThePixelsAndShiftLeavesACopy) {
    for (const bool copy : {false, true}) {
        Paint(RECT{0, 0, 400, 300}, kWhite);
        Paint(RECT{20, 20, 40, 40}, kRed);
        Use(kToolPainterClip);
        // Drops the selection left from the first pass. Otherwise the drag from (20,20) could take
        // hold of the old outline and move it.
        Click(300, 250);
        Drag(POINT{20, 20}, POINT{40, 40});
        Use(kToolPainterMove);
        const std::vector<uint32_t> before = Bytes();
        const int records = Records();
        Drag(POINT{30, 30}, POINT{130, 30}, copy ? uint32_t(CToolEvent::kShift) : 0u);
        EXPECT_EQ(Records(), records + 2);
        EXPECT_EQ(Pixel(125, 25), kRed) << copy;
        // The drag goes 100 to the right, so pixel 25 lands on 125. A plain move leaves
        // transparent 0 behind, a copy leaves the red in place.
        EXPECT_EQ(Pixel(25, 25), copy ? kRed : 0u) << copy;
        EXPECT_TRUE(Inside(125, 25));
        EXPECT_FALSE(Inside(25, 25));
        Use(kToolPainterClip); // drops the floating layer
        ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
        // The figure comes back as a copy of its record.
        painter = dynamic_cast<CPainterObject*>(scene.GetCurrentObject());
        ASSERT_NE(painter, nullptr);
        EXPECT_EQ(Bytes(), before);
    }
}

TEST_F(SelectionTools, AMovePressOffTheSelectionRecordsNothing) {
    Use(kToolPainterClip);
    Drag(POINT{20, 20}, POINT{40, 40});
    Use(kToolPainterMove);
    const std::vector<uint32_t> before = Bytes();
    const int records = Records();
    Drag(POINT{200, 200}, POINT{260, 220});
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Records(), records);
}

TEST_F(SelectionTools, TheTransformToolMovesAndTurnsTheSelection) {
    Use(kToolPainterClip);
    Drag(POINT{100, 100}, POINT{200, 160});
    Use(kToolPainterTotalForm);
    EXPECT_TRUE(selection.HandlesShown());
    const int records = Records();
    // The press is on the centre of the box, away from its handles, and moves it by (-40,20). The
    // corner goes from (100,100) to (60,120) and the size stays the same.
    Drag(POINT{150, 130}, POINT{110, 150});
    EXPECT_EQ(host.status, "Lefttop:(60,120),Size(100,60)");
    EXPECT_TRUE(Inside(65, 125));
    EXPECT_FALSE(Inside(170, 125));
    EXPECT_EQ(Records(), records + 2);

    // The turning handle, a quarter turn about the box centre (110, 150).
    CFPoint handles[CTransformHandles::kHandleCount];
    selection.GetHandles().ComputeHandlePoints(handles, &site.View());
    const POINT turn{int32_t(std::lround(handles[CTransformHandles::kRotationHandle].x)),
                     int32_t(std::lround(handles[CTransformHandles::kRotationHandle].y))};
    // The path assumes that the handle is level with the centre. A quarter turn then carries the
    // offset (dx, 0) to (0, dx), and the middle step is near 45 degrees at about 0.99 of the
    // distance.
    const int dx = turn.x - 110;
    Replay({{CGestureStep::Press, turn.x, turn.y},
            {CGestureStep::Move, 110 + dx * 7 / 10, 150 + dx * 7 / 10},
            {CGestureStep::Move, 110, 150 + dx},
            {CGestureStep::Release, 110, 150 + dx}});
    // Now 60 wide and 100 high about the same centre.
    EXPECT_TRUE(Inside(110, 105));
    EXPECT_TRUE(Inside(110, 195));
    // The box now spans 80 to 140 across, so x = 70 is out. Before the turn it spanned 60 to 160,
    // which is why the same pixel proves the undo below.
    EXPECT_FALSE(Inside(70, 150));
    // Takes back the turn alone; the earlier move is a step of its own and stays.
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_TRUE(Inside(70, 150));
    Use(kToolPainterClip);
    EXPECT_FALSE(selection.HandlesShown());
}

// Dragging a handle through the centre of the box, and turning about it,
// leaves every point finite.
TEST_F(SelectionTools, ATransformDragThroughTheBoxCentreStaysFinite) {
    Use(kToolPainterClip);
    Drag(POINT{100, 100}, POINT{200, 160});
    Use(kToolPainterTotalForm);
    CFPoint handles[CTransformHandles::kHandleCount];
    selection.GetHandles().ComputeHandlePoints(handles, &site.View());
    for (const int handle : {2, CTransformHandles::kRotationHandle}) {
        const POINT from{int32_t(std::lround(handles[handle].x)),
                         int32_t(std::lround(handles[handle].y))};
        // The box from (100,100) to (200,160) has its centre at (150,130), so the first move puts
        // the pointer exactly on it. Lengths measured from there are zero, and dividing by one
        // would give infinities or NaNs that the later moves would carry on.
        Replay({{CGestureStep::Press, from.x, from.y},
                {CGestureStep::Move, 150, 130},
                {CGestureStep::Move, 150, 130 + 1},
                {CGestureStep::Move, 100, 100},
                {CGestureStep::Release, 100, 100}});
        for (const CPaintSelection::Region& region : selection.GetRegions())
            for (const CFPoint& p : region)
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << handle;
    }
}

TEST_F(SelectionTools, TheLightToolDarkensUnderTheBrushAsOneStep) {
    Paint(RECT{0, 0, 400, 300}, 0xFF808080u);
    Use(kToolLight);
    auto& light = dynamic_cast<CLightTool&>(*Tools().FindTool(kToolLight));
    // With range 1 and degree 100 this is the darkening case of the table test: level 128 becomes
    // 118, so 0x80 turns into 0x76.
    light.bright = 0;
    light.range = 1;
    light.degree = 100;
    light.Brush().size = 10;
    light.ApplyOptionPanel(nullptr);
    const std::vector<uint32_t> before = Bytes();
    const int records = Records();
    // A click lays one dab: 128 - 10 on every colour channel.
    Click(100, 100);
    EXPECT_EQ(Pixel(100, 100), 0xFF767676u);
    // Fifty pixels below the dab, far outside a brush of size 10.
    EXPECT_EQ(Pixel(100, 150), 0xFF808080u);
    EXPECT_EQ(Records(), records + 2);
    // A stroke darkens all along its way.
    Drag(POINT{50, 200}, POINT{150, 200});
    // Dabs along a stroke may overlap and darken a pixel more than once, hence the upper bound
    // instead of an exact value. Comparing whole words works because the pixels are grey and share
    // the same alpha.
    for (const int x : {60, 100, 140})
        EXPECT_LE(Pixel(x, 200), 0xFF767676u) << x;
    EXPECT_EQ(light.GetTable()[128], 118);
    // Two undos, one for the click and one for the stroke.
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(SelectionTools, TheSaturationToolGreysOrColoursUnderTheBrush) {
    Paint(RECT{0, 0, 400, 300}, 0xFFC04040u);
    Use(kToolSaturation);
    auto& saturation = dynamic_cast<CSaturationTool&>(*Tools().FindTool(kToolSaturation));
    saturation.increase = 0;
    saturation.degree = 100;
    saturation.Brush().size = 10;
    saturation.ApplyOptionPanel(nullptr);
    Drag(POINT{50, 100}, POINT{150, 100});
    const uint32_t c = Pixel(100, 100);
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF);
    // Red and green start 0xC0 - 0x40 = 128 apart. Greying draws the channels together, so any
    // smaller gap shows the effect without fixing the exact formula.
    EXPECT_LT(r - g, 0xC0 - 0x40) << std::hex << c;
    EXPECT_EQ(Pixel(100, 150), 0xFFC04040u);
}

} // namespace
