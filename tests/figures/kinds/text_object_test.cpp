/*
 * Checks a text figure from its layout through storage and tweening to its conversion into a
 * Figure Text. Setting the attributes lays the text out into a CTextModel, which serves as the
 * figure's outline and holds attributes of its own, so several tests look at both copies. A figure
 * loaded from its record has only plain contours until something lays it out again, and the
 * storage, tween and conversion tests depend on that difference. The builtin figures have to be
 * registered before a figure is created by its type name.
 */
#include "archive_bytes.h"
#include "figure_test_support.h"
#include "figures/animation/float_key_track.h"
#include "figures/animation/key_track_set.h"
#include "figures/animation/timeline_item.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/kinds/text_object.h"
#include "figures/text/text_model.h"
#include "foundation/geometry/bezier_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Registers the test effects before each test, ahead of any figure being built.
class TextFigure : public ::testing::Test {
protected:
    void SetUp() override { RegisterFigureTestEffects(); }

    CTestScene scene;
};

// Leaves the baseline empty, so a figure given a path arrangement gets a default baseline unless
// the test fills one in.
CTextAttrib Attrib(const std::string& text, int32_t arrangement = kArrangeNormal) {
    CTextAttrib a;
    a.text = text;
    a.fontStyle.width = 48;
    a.fontStyle.height = 48;
    a.arrangement = arrangement;
    return a;
}

// Both handles lie on the anchor, so the pieces between such nodes are straight. The last two
// values are the smooth and selected flags that ExpectSameNodes expects as 1 and 0.
CBezierNode Node(float x, float y) {
    const CFPoint p(x, y);
    return CBezierNode{p, p, p, 1, 0};
}

// A text figure laid out from a.
std::unique_ptr<CTextObject> TextOf(const CTextAttrib& a) {
    auto figure = std::make_unique<CTextObject>();
    figure->SetTextAttrib(a);
    return figure;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing outline
// is reported and gives an empty rectangle, so the test goes on without following a null pointer.
RECT OutlineBounds(CGraph& figure) {
    EXPECT_NE(figure.outline, nullptr);
    return figure.outline ? figure.outline->CalcBounds() : RECT{0, 0, 0, 0};
}

// The size is asserted first so that the loop cannot index past the end. A failed ASSERT leaves
// only this helper, and the calling test continues.
void ExpectSameNodes(const CBezierNodeArray& actual, const std::vector<CFPoint>& anchors) {
    ASSERT_EQ(actual.size(), anchors.size());
    for (size_t i = 0; i < anchors.size(); ++i) {
        EXPECT_EQ(actual[i].anchor, anchors[i]) << "node " << i;
        EXPECT_EQ(actual[i].inHandle, anchors[i]) << "node " << i;
        EXPECT_EQ(actual[i].outHandle, anchors[i]) << "node " << i;
        EXPECT_EQ(actual[i].smooth, 1) << "node " << i;
        EXPECT_EQ(actual[i].selected, 0) << "node " << i;
    }
}

TEST_F(TextFigure, NewFigureHasNoOutlineUntilItsAttributesAreSet) {
    CTextObject figure;
    EXPECT_EQ(figure.GetTypeName(), "Text");
    EXPECT_EQ(figure.outline, nullptr);
    figure.SetTextAttrib(Attrib("Ag"));
    ASSERT_NE(figure.outline, nullptr);
    // The cast tells a live layout from plain contours: it gives null for an outline that was
    // merely restored from a record.
    EXPECT_NE(dynamic_cast<CTextModel*>(figure.outline.get()), nullptr);
    EXPECT_FALSE(figure.outline->contours.empty());
}

TEST_F(TextFigure, PlainTextIsCentredOnTheOrigin) {
    for (const char* text : {"Motion", "A", "Two\nlines", "wide   gaps"}) {
        auto figure = TextOf(Attrib(text));
        const RECT b = OutlineBounds(*figure);
        // Integer halving leaves the middle at most half a pixel off.
        EXPECT_LE(std::abs(b.left + b.right), 1) << text;
        // Bounds from -20 to 21 add up to 1, which puts the middle at 0.5.
        EXPECT_LE(std::abs(b.top + b.bottom), 1) << text;
        // An empty rectangle would pass both centring checks, so the outline also needs a real
        // width.
        EXPECT_GT(b.right - b.left, 8) << text;
    }
}

// The cases reject 0, 2 and 4 nodes for a circle, and 0 or 1 for the other path arrangements. The
// replacement is built from the bounds of the plain layout, in the attributes and in the model
// alike.
TEST_F(TextFigure, ArrangementsWithoutAUsableBaselineGetADefaultOne) {
    // The plain layout's bounds are what the default paths are made from.
    const RECT b = OutlineBounds(*TextOf(Attrib("Motion")));
    const float l = float(b.left), t = float(b.top), r = float(b.right), bottom = float(b.bottom);
    // With y growing downwards, the arch starts and ends at the bottom and peaks at the top.
    // Bounds of -60, -20, 60, 20 give (-60, 20), (0, -20), (60, 20) for the arch and (-60, 0),
    // (60, 0) for the line.
    const std::vector<CFPoint> arch = {{l, bottom}, {(l + r) * 0.5f, t}, {r, bottom}};
    const std::vector<CFPoint> line = {{l, (t + bottom) * 0.5f}, {r, (t + bottom) * 0.5f}};
    struct Case {
        int32_t arrangement;
        int nodes;
        // Points at arch or line above, which outlive the loop.
        const std::vector<CFPoint>* expected;
    };
    for (const Case c : {
             Case{kArrangeCircle, 0, &arch},
             Case{kArrangeCircle, 2, &arch},
             Case{kArrangeCircle, 4, &arch}, // four nodes are no arc either
             Case{kArrangeCurve, 0, &line},
             Case{kArrangeTopCurve, 1, &line},
             Case{kArrangeBottomCurve, 0, &line},
             Case{kArrangeSymmetry, 1, &line},
             Case{kArrangeTopBottom, 0, &line},
         }) {
        CTextAttrib a = Attrib("Motion", c.arrangement);
        // Zigzag nodes at (0, 0), (40, 30), (80, 0) and (120, 30), which differ from the default
        // paths, so keeping them by mistake would show.
        for (int i = 0; i < c.nodes; ++i)
            a.baseline.push_back(Node(float(i * 40), float(i % 2 * 30)));
        auto figure = TextOf(a);
        CTextAttrib got;
        figure->GetTextAttrib(got);
        EXPECT_EQ(got.arrangement, c.arrangement);
        SCOPED_TRACE(testing::Message()
                     << "arrangement " << c.arrangement << ", " << c.nodes << " nodes");
        ExpectSameNodes(got.baseline, *c.expected);
        // The outline follows the new baseline.
        const auto* model = dynamic_cast<const CTextModel*>(figure->outline.get());
        // The model holds its own copy of the attributes. If only the figure's copy got the
        // default baseline, the glyphs would still follow the old one.
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetTextAttrib().baseline.size(), c.expected->size());
        EXPECT_EQ(model->GetTextAttrib().arrangement, c.arrangement);
    }
}

// The counterpart of the test above: exactly three nodes serve a circle, while a curve is content
// with two and a bottom curve with four. The nodes must come back unchanged, not fitted to the
// text's bounds.
TEST_F(TextFigure, UsableBaselinesAreKept) {
    struct Case {
        int32_t arrangement;
        std::vector<CFPoint> anchors;
    };
    for (const Case& c : {
             Case{kArrangeCircle, {{-100, 50}, {0, -60}, {100, 50}}},
             Case{kArrangeCurve, {{-120, 0}, {120, 10}}},
             Case{kArrangeBottomCurve, {{-120, 0}, {0, 30}, {60, -10}, {120, 10}}},
         }) {
        CTextAttrib a = Attrib("Motion", c.arrangement);
        for (const CFPoint& p : c.anchors)
            a.baseline.push_back(Node(p.x, p.y));
        auto figure = TextOf(a);
        SCOPED_TRACE(testing::Message() << "arrangement " << c.arrangement);
        ExpectSameNodes(figure->GetTextAttrib().baseline, c.anchors);
    }
}

TEST_F(TextFigure, BaselinePathIsTakenRelativeToItsOrigin) {
    CBezierPath path;
    path.AddNode(10, 20);
    path.AddNode(110, 20);
    // The origin is subtracted from each node: (10, 20) becomes (5, 13) and (110, 20) becomes
    // (105, 13).
    path.origin = POINT{5, 7};
    auto figure = TextOf(Attrib("Motion", kArrangeCurve));
    // The figure already has a default baseline of two nodes, so the count checked next would
    // match anyway; it is the anchors that show the path was taken over.
    figure->ApplyBaselinePath(path);
    ASSERT_EQ(figure->GetTextAttrib().baseline.size(), 2u);
    EXPECT_EQ(figure->GetTextAttrib().baseline[0].anchor, CFPoint(5, 13));
    EXPECT_EQ(figure->GetTextAttrib().baseline[1].anchor, CFPoint(105, 13));
    // The text, font and arrangement stay.
    EXPECT_EQ(figure->GetTextAttrib().text, "Motion");
    EXPECT_EQ(figure->GetTextAttrib().arrangement, kArrangeCurve);
}

TEST_F(TextFigure, TimelineRowIsLabelledWithTheText) {
    CTextObject figure;
    // Default attributes carry the text "Motion", as the label below shows. No row exists yet at
    // this point, and the call has to cope with that.
    figure.SetTextAttrib(CTextAttrib());
    // Setting attributes labels a row only when the figure has one.
    EXPECT_EQ(figure.PostLoad(), 1);
    // PostLoad made the row and labelled it from the attributes set earlier.
    ASSERT_NE(figure.GetTimelineItem(), nullptr);
    EXPECT_EQ(figure.GetTimelineItem()->label, "Text ( Motion )");
    figure.SetTextAttrib(Attrib("first\r\nsecond"));
    // The line break goes into the label as it is, neither cut off nor replaced.
    EXPECT_EQ(figure.GetTimelineItem()->label, "Text ( first\r\nsecond )");
    figure.SetPosition(POINT{12, -3});
    EXPECT_EQ(figure.GetTransform().position, CFPoint(12, -3));
}

// Fixes the byte layout: the attributes come first, then what CGraph writes, with nothing between
// or after. Changing the order or adding a field would make existing records unreadable.
TEST_F(TextFigure, StoredRecordIsTheAttributesThenTheBaseRecord) {
    CTextAttrib a = Attrib("Stored\ntext", kArrangeCurve);
    a.baseline = {Node(-80, 0), Node(0, -20), Node(80, 0)};
    a.pitch = 3.5f;
    auto figure = TextOf(a);
    figure->GetTransform().position = CFPoint(40, 30);
    figure->GetOpacity() = 0.5f;
    figure->ApplyKeys(0, KeyMode::Record);
    const std::vector<uint8_t> stored = StoreRecord(*figure);

    CRecordWriter attrib;
    attrib << figure->GetTextAttrib();
    const std::vector<uint8_t> head = attrib.Bytes();
    CMemFile baseFile;
    {
        // The inner scope ends the archive before Detach takes the bytes out of the file it writes
        // to.
        CArchive ar(&baseFile, CArchive::store);
        // The qualified name bypasses the text figure's own Serialize, so only the base part is
        // written.
        figure->CGraph::Serialize(ar);
    }
    const std::vector<uint8_t> base = baseFile.Detach();
    // With the sizes adding up exactly, the two comparisons below cover every stored byte and
    // cannot run past the end.
    ASSERT_EQ(stored.size(), head.size() + base.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), stored.begin()));
    EXPECT_TRUE(std::equal(base.begin(), base.end(), stored.begin() + std::ptrdiff_t(head.size())));

    // Loading restores the stored contours without laying anything out, and
    // storing again writes the same bytes.
    RegisterBuiltinFigures();
    std::unique_ptr<CGraph> loaded = CreateObjectByType("Text");
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(LoadRecord(*loaded, stored));
    // Null here means that the outline is plain contours and that loading did not run the layout.
    EXPECT_EQ(dynamic_cast<CTextModel*>(loaded->outline.get()), nullptr);
    EXPECT_EQ(loaded->outline->contours.size(), figure->outline->contours.size());
    EXPECT_EQ(static_cast<CTextObject&>(*loaded).GetTextAttrib().text, "Stored\ntext");
    EXPECT_EQ(StoreRecord(*loaded), stored);
}

TEST_F(TextFigure, ALoadedFigureShowsItsBaselineInTheEditor) {
    // Undo and redo bring a figure back through its record: the baseline
    // editor must hold the stored baseline, not stay empty.
    RegisterBuiltinFigures();
    for (const int arrangement : {kArrangeCircle, kArrangeCurve}) {
        SCOPED_TRACE(arrangement);
        CTextAttrib a = Attrib("Arc", arrangement);
        a.baseline = {Node(-80, 0), Node(0, -20), Node(80, 0)};
        auto figure = TextOf(a);
        // Moved off the origin, so that the two editors would disagree if only one of them took
        // the position into account.
        figure->GetTransform().position = CFPoint(40, 30);
        CPathEditor& expected = figure->GetEditState()->baselineEditor;
        // The expected editor is filled by an explicit call. The loaded figure gets no such call,
        // so loading alone has to fill its editor.
        figure->GetEditState()->LoadTextPath(false);

        std::unique_ptr<CGraph> loaded = CreateObjectByType("Text");
        ASSERT_TRUE(LoadRecord(*loaded, StoreRecord(*figure)));
        ASSERT_NE(loaded->GetEditState(), nullptr);
        const CPathEditor& editor = loaded->GetEditState()->baselineEditor;
        // Asserted before the loop, which indexes the nodes directly.
        ASSERT_EQ(editor.GetNodeCount(), 3);
        EXPECT_EQ(editor.shapeType, expected.shapeType);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(editor.nodes[size_t(i)].anchor, expected.nodes[size_t(i)].anchor) << i;
    }
}

TEST_F(TextFigure, TruncatedRecordsFailTheArchive) {
    auto figure = TextOf(Attrib("Cut"));
    const std::vector<uint8_t> stored = StoreRecord(*figure);
    // The cuts run from no bytes at all to one byte short of the whole, so even the last byte must
    // be missed when it is gone. Each cut is loaded into a new figure, which keeps one failure
    // from affecting the next.
    for (size_t keep : {size_t(0), size_t(3), size_t(10), stored.size() / 3, stored.size() / 2,
                        stored.size() - 1}) {
        const std::vector<uint8_t> cut(stored.begin(), stored.begin() + std::ptrdiff_t(keep));
        CTextObject loaded;
        EXPECT_FALSE(LoadRecord(loaded, cut)) << keep << " of " << stored.size() << " bytes";
    }
}

TEST_F(TextFigure, TweenOfPlainTextsKeepsTheStartText) {
    auto from = TextOf(Attrib("From"));
    CTextAttrib other = Attrib("Somewhere else");
    other.fontStyle.height = 96;
    auto to = TextOf(other);
    from->GetOpacity() = 1.0f;
    to->GetOpacity() = 0.0f;
    to->GetTransform().position = CFPoint(100, 0);
    to->perspective = CFPoint(20, 0);
    const RECT fromBounds = OutlineBounds(*from);
    for (float t : {0.0f, 0.25f, 1.0f}) {
        auto step = TextOf(from->GetTextAttrib());
        // The last argument is the step's first frame, and the step lasts one frame: 9 gives a
        // span from 9 to 10. At t = 0.25 the opacity is 0.75, x is 25 and the perspective is 5.
        step->Tween(*from, *to, t, 9);
        EXPECT_FLOAT_EQ(step->GetOpacity(), 1.0f - t);
        EXPECT_FLOAT_EQ(step->GetTransform().position.x, 100 * t);
        EXPECT_FLOAT_EQ(step->perspective.x, 20 * t);
        EXPECT_EQ(step->GetStartFrame(), 9);
        EXPECT_EQ(step->GetEndFrame(), 10);
        EXPECT_EQ(step->GetTextAttrib().text, "From");
        // The target's other text and double height must leave no trace, even at t = 1.
        EXPECT_EQ(OutlineBounds(*step), fromBounds) << t;
        EXPECT_EQ(step->outline->contours.size(), from->outline->contours.size());
    }
}

TEST_F(TextFigure, TweenLaysTheTextOutAlongTheBlendedBaseline) {
    CTextAttrib a = Attrib("Wave", kArrangeCurve);
    a.baseline = {Node(-100, 0), Node(100, 0)};
    CTextAttrib b = a;
    // Halfway, the ends lie at y = -50 and y = 50, which are the nodes written out in half below.
    b.baseline = {Node(-100, -100), Node(100, 100)};
    auto from = TextOf(a);
    auto to = TextOf(b);
    auto step = TextOf(a);
    step->Tween(*from, *to, 0.5f, 0);
    // The attributes keep the start's baseline; the outline shows the
    // blend, centred.
    EXPECT_EQ(step->GetTextAttrib().baseline[1].anchor, CFPoint(100, 0));
    CTextAttrib half = a;
    half.baseline = {Node(-100, -50), Node(100, 50)};
    const RECT expected = OutlineBounds(*TextOf(half));
    const RECT got = OutlineBounds(*step);
    // Sizes are compared rather than edges, because the tween centres its result and a plain
    // layout along the same baseline need not be centred.
    EXPECT_EQ(got.right - got.left, expected.right - expected.left);
    EXPECT_EQ(got.bottom - got.top, expected.bottom - expected.top);
    EXPECT_LE(std::abs(got.left + got.right), 1);
    EXPECT_LE(std::abs(got.top + got.bottom), 1);
    // The sloped half-way line makes a taller block than the level start.
    const RECT level = OutlineBounds(*from);
    EXPECT_GT(got.bottom - got.top, level.bottom - level.top + 20);
}

// Two nodes cannot be paired with three, so no baseline can be blended.
TEST_F(TextFigure, TweenAcrossDifferentBaselineCountsKeepsTheStartOutline) {
    CTextAttrib a = Attrib("Arc", kArrangeCurve);
    a.baseline = {Node(-100, 0), Node(100, 0)};
    CTextAttrib b = a;
    b.baseline = {Node(-100, 0), Node(0, -50), Node(100, 0)};
    auto from = TextOf(a);
    auto to = TextOf(b);
    // The step is a copy of the start made through its record.
    auto step = std::make_unique<CTextObject>();
    // Loading leaves plain contours and no text model, so the step has to keep these contours as
    // they are.
    ASSERT_TRUE(LoadRecord(*step, StoreRecord(*from)));
    step->Tween(*from, *to, 0.5f, 3);
    ASSERT_NE(step->outline, nullptr);
    EXPECT_EQ(OutlineBounds(*step), OutlineBounds(*from));
    // Later passes use the outline.
    EXPECT_FALSE(step->GetDistortedShape().contours.empty());
    RECT decorated;
    step->GetDecoratedBounds(decorated);
    EXPECT_GT(decorated.right, decorated.left);
}

TEST_F(TextFigure, TweenTowardAnotherKindBlendsOnlyTheFigure) {
    auto from = TextOf(Attrib("Text"));
    CCurverObject curver;
    curver.perspective = CFPoint(50, 50);
    curver.GetOpacity() = 0.0f;
    auto step = TextOf(Attrib("Text"));
    const RECT before = OutlineBounds(*step);
    // Only the common values blend: opacity goes halfway from 1 to 0, while the perspective stays
    // at zero although the other figure's is 50.
    step->Tween(*from, curver, 0.5f, 1);
    EXPECT_FLOAT_EQ(step->GetOpacity(), 0.5f);
    EXPECT_EQ(step->perspective, CFPoint(0, 0));
    EXPECT_EQ(OutlineBounds(*step), before);
}

TEST_F(TextFigure, FigureTextTakesTheFigureAndAFreshLayout) {
    auto text = TextOf(Attrib("Ok"));
    text->SetSpan(4, 40);
    text->GetTransform().position = CFPoint(60, 50);
    text->GetTransform().angle = 30;
    text->GetOpacity() = 0.75f;
    text->ApplyKeys(4, KeyMode::Record);
    text->GetTransform().angle = 60;
    // The second key, at 60 degrees after 30 at frame 4; the converted figure must carry both.
    text->ApplyKeys(20, KeyMode::Record);
    // Loaded from a stream, the text holds plain glyph contours only.
    CTextObject loaded;
    ASSERT_TRUE(LoadRecord(loaded, StoreRecord(*text)));
    // The loaded text has no model to take points from, so the conversion has to lay the text out
    // first.
    std::unique_ptr<CFigureTextObject> figure = loaded.CreateFigureText();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->GetTypeName(), "Figure Text");
    EXPECT_EQ(figure->GetStartFrame(), 4);
    EXPECT_EQ(figure->GetEndFrame(), 40);
    // Compared with loaded, the figure that was converted, and not with the text it was stored
    // from.
    EXPECT_EQ(figure->GetTransform().position, loaded.GetTransform().position);
    EXPECT_EQ(figure->GetTransform().angle, loaded.GetTransform().angle);
    EXPECT_FLOAT_EQ(figure->GetOpacity(), 0.75f);
    EXPECT_EQ(figure->GetKeyTracks().GetAngleTrack()->GetKeyCount(), 2);
    EXPECT_NE(figure->GetTimelineItem(), nullptr);
    EXPECT_EQ(figure->IsModified(), 1);

    const auto* model = dynamic_cast<const CTextModel*>(loaded.outline.get());
    // The conversion leaves its fresh layout in the source figure as the outline, which is why the
    // cast works now.
    ASSERT_NE(model, nullptr);
    CFigureTextOutline points;
    model->GetOutline(points);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(figure->GetOutline().size(), points.size());
    // The outline made from the points covers the text's glyphs.
    const RECT textBounds = loaded.outline->CalcBounds();
    const RECT pointBounds = figure->outline->CalcBounds();
    // Each side may differ by up to two pixels, since the outline is rebuilt from points instead
    // of being copied.
    EXPECT_LE(std::abs(pointBounds.left - textBounds.left), 2);
    EXPECT_LE(std::abs(pointBounds.right - textBounds.right), 2);
    EXPECT_LE(std::abs(pointBounds.top - textBounds.top), 2);
    EXPECT_LE(std::abs(pointBounds.bottom - textBounds.bottom), 2);
}

} // namespace
