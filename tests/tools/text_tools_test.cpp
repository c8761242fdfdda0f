// The TEXT group replayed through the canvas's tool routing: a drag creates
// a Text figure where it was dragged, sized to it on request; a click only
// selects; the baseline and Figure Text point tools edit the current figure;
// every gesture is one undo step.
#include "figures/decorations/adron_list.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/kinds/text_object.h"
#include "figures/text/text_model.h"
#include "foundation/io/report.h"
#include "tool_test_scene.h"
#include "tools/text_tools.h"

#include <limits>
#include <string>
#include <vector>

namespace {

// Stands in for the canvas window with a fixed client size of 400 by 300. Requests to redraw,
// scroll or show a band do nothing, while status texts are kept in order so that a test can read
// the latest one.
class CStatusHost : public ICanvasHost {
public:
    POINT GetClientSize() const override { return POINT{400, 300}; }
    CViewTransform& View() override { return view; }
    void Redraw() override {}
    void UpdateScrollBars(bool) override {}
    void ZoomChanged() override {}
    void ShowRubberBand(const RECT*) override {}
    void ShowStatusText(const std::string& text) override { status.push_back(text); }
    std::vector<std::string> status;
    CViewTransform view;
};

// Answers every question with the answer given at construction and everything else with Ok. It
// records all texts in the order shown, so a test can check both what was asked and how often.
class CAnsweringSink : public IReportSink {
public:
    explicit CAnsweringSink(ReportAnswer answer) : answer(answer) {}
    ReportAnswer Show(ReportKind kind, const std::string& text, const std::string&) override {
        shown.push_back(text);
        return kind == ReportKind::Question ? answer : ReportAnswer::Ok;
    }
    ReportAnswer answer;
    std::vector<std::string> shown;

private:
    // This member has to stay the last one. Members are built in order of declaration and
    // destroyed in reverse, so the text list exists before the sink is registered and outlives the
    // registration.
    CInstalledReportSink m_installed{*this};
};

// Width and height start out equal, and both spacings are 0, so a test that fits the font to a
// rectangle sees the glyph sizes alone scale. A non-zero vertical sets the text in columns.
CTextAttrib Attributes(const char* text, int size, int vertical = 0) {
    CTextAttrib attrib;
    attrib.text = text;
    attrib.fontStyle.faceName = "Liberation Sans";
    attrib.fontStyle.width = attrib.fontStyle.height = size;
    attrib.pitch = 0;
    attrib.lineDistance = 0;
    attrib.vertical = vertical;
    return attrib;
}

// The bounds the attributes lay out to.
RECT LaidOutBounds(const CTextAttrib& attrib) {
    CTextObject probe;
    // Setting the attributes lays the text out, so the outline can be read directly afterwards
    // without a scene or a rendering. The bounds are returned by value and outlive the probe.
    probe.SetTextAttrib(attrib);
    return probe.outline->GetBounds();
}

class TextTools : public ToolTest {
protected:
    void SetUp() override {
        // The base class is set up first, so the host installed after it is the one that stays and
        // receives the status texts.
        ToolTest::SetUp();
        site.SetHost(&host);
    }

    // Makes the Text tool the current one and returns it, so some tests call it just for the
    // switch. The cast is to a reference: a tool of another type throws instead of giving a null
    // that would be used later.
    CTextTool& TextTool() {
        Tools().SelectToolById(kToolText);
        return dynamic_cast<CTextTool&>(*Tools().FindTool(kToolText));
    }
    // Gives null when the last object in the scene is not a Text, which is why callers check the
    // result before reading from it. Since it looks the object up anew on each call, it also works
    // after an undo and redo.
    CTextObject* LastText() {
        return dynamic_cast<CTextObject*>(scene.GetObjectAt(scene.GetObjectCount() - 1));
    }
    // Counts records and not steps. Creating a text adds one, while an edit of an existing figure
    // adds two, one from before and one from after it.
    int UndoCount() { return scene.GetUndoManager().GetUndoStack().GetCount(); }

    CTextObject& AddArrangedText() {
        auto text = std::make_unique<CTextObject>();
        CTextAttrib attrib = Attributes("Arc", 40);
        attrib.arrangement = kArrangeCurve;
        const CFPoint a{-60, 0}, b{60, 0};
        // The points of each node coincide, so the baseline is a straight line from (-60, 0) to
        // (60, 0). With the figure placed at (200, 150) its ends are at (140, 150) and (260, 150)
        // on the canvas.
        attrib.baseline = {CBezierNode{a, a, a, 1, 0}, CBezierNode{b, b, b, 1, 0}};
        text->SetTextAttrib(attrib);
        text->SetSpan(0, 100);
        text->GetTransform().position = CFPoint(200, 150);
        CTextObject& added = *text;
        scene.AddObject(std::move(text));
        added.SetSelected(1);
        return added;
    }

    CFigureTextObject& AddFigureText() {
        auto figure = std::make_unique<CFigureTextObject>();
        CFigureTextSegment triangle;
        // A single closed figure of three points is enough to see an insertion, as the count goes
        // from 3 to 4. The points are relative to the figure's position.
        for (const CFPoint& p : {CFPoint{-30, -30}, CFPoint{30, -30}, CFPoint{0, 30}}) {
            CFigureTextPoint point;
            point.pos = p;
            triangle.push_back(point);
        }
        figure->SetOutline({triangle});
        figure->SetSpan(0, 100);
        figure->GetTransform().position = CFPoint(200, 150);
        CFigureTextObject& added = *figure;
        scene.AddObject(std::move(figure));
        added.SetSelected(1);
        return added;
    }

    CStatusHost host;
};

TEST_F(TextTools, ADragCreatesTheTextWithItsTopLeftAtTheRectanglesAsOneUndoStep) {
    CTextTool& tool = TextTool();
    // The attributes are set on the tool, not on a figure. The tool gives them to the text it
    // creates, which the checks on the text and font size below confirm.
    tool.TextAttrib().Copy(Attributes("Hello", 60));
    const int undo = UndoCount();

    Drag(POINT{50, 40}, POINT{250, 200});

    ASSERT_EQ(scene.GetObjectCount(), 1);
    CTextObject* text = LastText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextAttrib().text, "Hello");
    EXPECT_EQ(text->GetTextAttrib().fontStyle.width, 60);
    EXPECT_EQ(scene.GetCurrentObject(), text);
    // The glyphs' box, where the picture draws them, starts at the drag's
    // first corner.
    const CFRect box = text->outline->GetControlBounds();
    // The figure's position alone is not the drag's corner. The glyph box has its own offset from
    // that position, and only the sum of the two must come to (50, 40).
    EXPECT_NEAR(text->GetTransform().position.x + box.left, 50.0f, 1e-3f);
    EXPECT_NEAR(text->GetTransform().position.y + box.top, 40.0f, 1e-3f);
    EXPECT_EQ(UndoCount(), undo + 1);

    // The undo takes the created object out of the scene, so the pointer from above is not used
    // from here on and the text is fetched again after the redo.
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene.GetObjectCount(), 0);
    ASSERT_EQ(scene.GetUndoManager().Redo(), 1);
    ASSERT_EQ(scene.GetObjectCount(), 1);
    EXPECT_EQ(LastText()->GetTextAttrib().text, "Hello");
}

TEST_F(TextTools, AClickOnlySelectsAndCreatesNothing) {
    CGraph& star = AddStar(200, 150);
    // Only the switch to the Text tool matters here, so the returned reference is dropped.
    TextTool();
    const int undo = UndoCount();
    // At most one unit wide: a click, even with some height.
    Drag(Body(200, 150), POINT{Body(200, 150).x + 1, Body(200, 150).y + 30});
    EXPECT_EQ(scene.GetObjectCount(), 1);
    EXPECT_TRUE(star.IsSelected());
    EXPECT_EQ(UndoCount(), undo);
}

// One rectangle and the font it should lead to, all given as factors. The rectangle's are
// multiples of the laid-out text and the font's are multiples of size 60, so no case depends on
// the measurements of a particular font.
struct CFitCase {
    const char* text;
    int vertical;
    int widthFactor;  // the rectangle's width over the laid-out width
    int heightFactor; // and its height over the laid-out height
    int fontWidthFactor;
    int fontHeightFactor;
};

class TextFit : public TextTools, public ::testing::WithParamInterface<CFitCase> {};

// Without spacing the font scales by the rectangle's ratio to the laid-out
// text: lines along the width, the line stack along the height, and the
// other way round for columns.
TEST_P(TextFit, TheFontScalesToFillTheDraggedRectangle) {
    const CFitCase& c = GetParam();
    const CTextAttrib attrib = Attributes(c.text, 60, c.vertical);
    const RECT b = LaidOutBounds(attrib);
    // Whole multiples of the measured bounds make the ratio exact, so the fitted size can be
    // compared without a tolerance.
    const int width = (b.right - b.left) * c.widthFactor;
    const int height = (b.bottom - b.top) * c.heightFactor;
    CTextTool& tool = TextTool();
    tool.TextAttrib().Copy(attrib);
    tool.SetRecalcFontSize(true);
    const int undo = UndoCount();

    Drag(POINT{10, 10}, POINT{10 + width, 10 + height});

    CTextObject* text = LastText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextAttrib().fontStyle.width, 60 * c.fontWidthFactor);
    EXPECT_EQ(text->GetTextAttrib().fontStyle.height, 60 * c.fontHeightFactor);
    // The tool keeps the fitted sizes for the next text.
    EXPECT_EQ(tool.TextAttrib().fontStyle.width, 60 * c.fontWidthFactor);
    EXPECT_EQ(UndoCount(), undo + 1);
}

// The third case has different factors for the two axes, so mixing them up would show. The last
// case uses the same 2 by 3 rectangle for columns and expects them swapped: the font becomes 180
// wide and 120 high.
INSTANTIATE_TEST_SUITE_P(Rectangles, TextFit,
                         ::testing::Values(CFitCase{"Hg", 0, 2, 2, 2, 2},
                                           CFitCase{"Two\nLines", 0, 2, 2, 2, 2},
                                           CFitCase{"Hg", 0, 2, 3, 2, 3},
                                           CFitCase{"Hg", 1, 2, 3, 3, 2}));

TEST_F(TextTools, WithoutRecalculationTheFontKeepsItsSize) {
    CTextTool& tool = TextTool();
    tool.TextAttrib().Copy(Attributes("Hg", 60));
    // The rectangle of 380 by 280 is far from the size of two letters at 60, so any fitting would
    // change the font. The flag is not set here, which makes the test rely on the tool starting
    // with fitting off.
    Drag(POINT{10, 10}, POINT{390, 290});
    ASSERT_NE(LastText(), nullptr);
    EXPECT_EQ(LastText()->GetTextAttrib().fontStyle.width, 60);
    EXPECT_EQ(LastText()->GetTextAttrib().fontStyle.height, 60);
}

// The bounds are what the text takes up at the starting size of 144, the target is the rectangle
// to fill, and the last two values are the font sizes expected from the fit.
struct CFitLimitCase {
    RECT bounds;
    RECT target;
    int width;
    int height;
};

class TextFitLimits : public ::testing::TestWithParam<CFitLimitCase> {};

// Degenerate rectangles and texts give sizes within the limits, never a
// division by zero.
TEST_P(TextFitLimits, SizesStayWithinTheLimits) {
    const CFitLimitCase& c = GetParam();
    CTextAttrib attrib = Attributes("A", 144);
    // Each size is scaled by target over bounds and then held within the limits. In the flat case
    // the width is 144 * 200 / 100 = 288, while the height comes to 0 and is raised to the
    // minimum. The two counts of 1 match the one letter and one line of the text.
    FitFontSizeToRect(attrib, CTextFitSource{c.bounds, 1, 1}, c.target);
    EXPECT_EQ(attrib.fontStyle.width, c.width);
    EXPECT_EQ(attrib.fontStyle.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Degenerate, TextFitLimits,
                         ::testing::Values(
                             // A rectangle without size: the smallest font.
                             CFitLimitCase{RECT{0, 0, 100, 50}, RECT{20, 20, 20, 20},
                                           kMinFittedFontSize, kMinFittedFontSize},
                             // A flat rectangle: only the height shrinks to the limit.
                             CFitLimitCase{RECT{0, 0, 100, 50}, RECT{0, 0, 200, 0}, 288,
                                           kMinFittedFontSize},
                             // A text without glyphs has empty bounds: the largest font.
                             CFitLimitCase{RECT{0, 0, 0, 0}, RECT{0, 0, 200, 100},
                                           kMaxFittedFontSize, kMaxFittedFontSize}));

// Spacings that are not numbers (a damaged record) count as none.
TEST(TextFitSpacing, SpacingsThatAreNotNumbersCountAsNone) {
    CTextAttrib attrib = Attributes("ABC\nDEF", 144);
    // Any arithmetic with these values would carry them into the result, and turning such a result
    // into a whole number is undefined. Counted as none, they leave the plain ratios: 144 * 200 /
    // 100 and 144 * 100 / 50, both 288.
    attrib.pitch = std::numeric_limits<float>::quiet_NaN();
    attrib.lineDistance = std::numeric_limits<float>::infinity();
    FitFontSizeToRect(attrib, CTextFitSource{RECT{0, 0, 100, 50}, 3, 2}, RECT{0, 0, 200, 100});
    EXPECT_EQ(attrib.fontStyle.width, 288);
    EXPECT_EQ(attrib.fontStyle.height, 288);
}

TEST_F(TextTools, SmallTextIsRenderedInSmallTextMode) {
    struct {
        int size;
        int rasterMode;
    } cases[] = {{40, 0}, {48, 3}};
    for (const auto& c : cases) {
        CTextTool& tool = TextTool();
        tool.TextAttrib().Copy(Attributes("Hg", c.size));
        // The second round draws over the text of the first and must still create a new one, which
        // LastText then finds at the end of the scene.
        Drag(POINT{10, 10}, POINT{200, 100});
        ASSERT_NE(LastText(), nullptr);
        ASSERT_TRUE(LastText()->decorations);
        EXPECT_EQ(LastText()->decorations->rasterMode, c.rasterMode) << "size " << c.size;
    }
}

TEST_F(TextTools, TheArrangeToolDragsTheBaselineAsOneUndoStep) {
    CTextObject& text = AddArrangedText();
    Tools().SelectToolById(kToolTextArrange);
    // This has to be a copy. The drag changes the text's own baseline, and the old values are
    // needed again after the undo.
    const CBezierNodeArray before = text.GetTextAttrib().baseline;
    const int undo = UndoCount();

    // The baseline's right end is at (260, 150) on the canvas.
    Drag(POINT{260, 150}, POINT{260, 110});

    const CBezierNodeArray& after = text.GetTextAttrib().baseline;
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NEAR(after[1].anchor.y, before[1].anchor.y - 40, 1e-3f);
    // A before and an after record, undone together.
    EXPECT_EQ(UndoCount(), undo + 2);
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    // The text is looked up again after the undo, and the references taken before it are not used
    // any more.
    auto* restored = dynamic_cast<CTextObject*>(scene.GetObjectAt(0));
    ASSERT_NE(restored, nullptr);
    EXPECT_NEAR(restored->GetTextAttrib().baseline[1].anchor.y, before[1].anchor.y, 1e-3f);
    EXPECT_EQ(UndoCount(), undo);
}

TEST_F(TextTools, TheArrangeToolLeavesAPlainTextAlone) {
    auto text = std::make_unique<CTextObject>();
    text->SetTextAttrib(Attributes("Plain", 40));
    text->SetSpan(0, 100);
    text->GetTransform().position = CFPoint(200, 150);
    CGraph& added = *text;
    scene.AddObject(std::move(text));
    // The text is selected, so the refusal below comes from its lacking an arrangement and not
    // from there being no current figure.
    added.SetSelected(1);
    Tools().SelectToolById(kToolTextArrange);
    const int undo = UndoCount();
    // The press goes to the input directly instead of through a replayed gesture, because the test
    // needs the returned false, which says that the tool did not take it.
    CToolEvent press;
    press.x = 200;
    press.y = 150;
    EXPECT_FALSE(input.Press(press));
    EXPECT_FALSE(input.SetCursor(press));
    EXPECT_EQ(UndoCount(), undo);
}

TEST_F(TextTools, TheFigureTextToolInsertsAPointAsOneUndoStep) {
    CFigureTextObject& figure = AddFigureText();
    Tools().SelectToolById(kToolFigureTextEdit);
    // The tool reads its mode from the scene's settings, so the mode has to be set before the
    // press.
    scene.GetToolSettings().figureTextEditMode = kFigureTextInsert;
    const int undo = UndoCount();

    // The second point (30, -30) is at (230, 120) on the canvas.
    Drag(POINT{230, 120}, POINT{230, 120});

    // A press and release on the same spot is enough to insert a point. Unlike a move of no length
    // with the selection tools, it does change the figure and so has to leave a step.
    EXPECT_EQ(figure.GetOutline()[0].size(), 4u);
    EXPECT_EQ(UndoCount(), undo + 2);
    // One Undo takes back both records, so the outline has 3 points again and the count is where
    // it started.
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    auto* restored = dynamic_cast<CFigureTextObject*>(scene.GetObjectAt(0));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetOutline()[0].size(), 3u);
    EXPECT_EQ(UndoCount(), undo);
}

TEST_F(TextTools, TheFigureTextToolWithoutAFigureTextSaysSo) {
    Tools().SelectToolById(kToolFigureTextEdit);
    Drag(POINT{100, 100}, POINT{100, 100});
    // Calling back() on an empty list is undefined, so the test has to stop here if no status text
    // arrived.
    ASSERT_FALSE(host.status.empty());
    EXPECT_EQ(host.status.back(), kNoFigureTextText);

    // A plain Text is offered for conversion; declined, it stays and
    // nothing is edited.
    auto text = std::make_unique<CTextObject>();
    text->SetTextAttrib(Attributes("Plain", 40));
    text->SetSpan(0, 100);
    CGraph& added = *text;
    scene.AddObject(std::move(text));
    added.SetSelected(1);
    // Created only now, the sink sees nothing of the first drag, and its one entry must be the
    // question asked by the second. Cancel is the answer that declines the conversion.
    CAnsweringSink sink(ReportAnswer::Cancel);
    const int undo = UndoCount();
    Drag(POINT{100, 100}, POINT{100, 100});
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0], kConvertToFigureTextQuestion);
    EXPECT_EQ(scene.GetObjectAt(0)->GetTypeName(), "Text");
    EXPECT_EQ(UndoCount(), undo);
}

} // namespace
