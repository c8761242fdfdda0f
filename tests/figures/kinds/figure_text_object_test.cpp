/*
 * Tests the figure whose shape is made from editable outline points: setting them, storing and
 * loading them, blending them in a tween, and making them from a text. Most tests build an outline
 * with Segment, wrap it with FigureOf and compare the points with the contours derived from them.
 * The conversion tests put figures in CListScene, which owns them, and then read its list, undo
 * notes and hints to see what the conversion did. Where a test checks that a figure becomes
 * modified, UpdateTexture often runs first to clear the flag.
 */
#include "archive_bytes.h"
#include "figure_test_support.h"
#include "figures/animation/float_key_track.h"
#include "figures/animation/key_track_set.h"
#include "figures/animation/motion_path_track.h"
#include "figures/animation/timeline_item.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/kinds/text_object.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

// A scene holding a figure list, a current figure and a selection, which
// notes the undo snapshots and notifications it is sent.
class CListScene : public CTestScene {
public:
    int GetObjectCount() const override { return int(figures.size()); }
    CGraph* GetObjectAt(int index) const override {
        return index >= 0 && index < GetObjectCount() ? figures[size_t(index)].get() : nullptr;
    }
    // Answers -1 for a figure that the list does not hold.
    int FindObject(const CGraph* figure) const override {
        for (size_t i = 0; i < figures.size(); ++i) {
            if (figures[i].get() == figure)
                return int(i);
        }
        return -1;
    }
    CGraph* GetCurrentObject() const override { return current; }
    // The swap keeps the slot, so the drawing order is unchanged, and leaves the old figure in the
    // parameter, whose ownership goes back to the caller. A current pointer to the old figure is
    // moved to the new one, or it could be left dangling. An index outside the list, or an empty
    // slot, gives null and destroys the figure passed in.
    std::unique_ptr<CGraph> ReplaceObjectAt(int index, std::unique_ptr<CGraph> figure) override {
        if (!GetObjectAt(index))
            return nullptr;
        std::swap(figures[size_t(index)], figure);
        if (current == figure.get())
            current = figures[size_t(index)].get();
        return figure;
    }
    void SelectOnly(CGraph& figure) override {
        for (auto& f : figures)
            f->SetSelected(0);
        figure.SetSelected(1);
    }
    void NotifyObservers(int hint) override { hints.push_back(hint); }
    // Notes the type name at the moment of the call, so the text shows which figure was in place
    // for each snapshot. A zero keepRedo is noted as before, any other value as after.
    void RecordObjectChange(CGraph& figure, int keepRedo, int) override {
        undo.push_back(figure.GetTypeName() + (keepRedo ? " after" : " before"));
    }

    // The scene takes ownership; the returned pointer stays good while the list grows, because
    // only the unique_ptrs move, not the figures.
    CGraph* Add(std::unique_ptr<CGraph> figure) {
        figures.push_back(std::move(figure));
        return figures.back().get();
    }

    std::vector<std::unique_ptr<CGraph>> figures;
    // Not owned: it has to point into figures or be null.
    CGraph* current = nullptr;
    std::vector<int> hints;
    std::vector<std::string> undo;
};

class FigureText : public ::testing::Test {
protected:
    void SetUp() override { RegisterFigureTestEffects(); }

    // GoogleTest builds a new fixture for each test, so the undo notes and hints start empty.
    CListScene scene;
};

// Points step 10 in x while y cycles through 0, 7.5 and 15, control flags alternate and the third
// point is selected. Segment(5, 0, 0) gives (0, 0), (10, 7.5), (20, 15), (30, 0) and again (0, 0).
// At least one point is needed, since back() and front() are used without a check.
CFigureTextSegment Segment(int points, float x0, float y0) {
    CFigureTextSegment s;
    for (int i = 0; i < points; ++i) {
        CFigureTextPoint p;
        p.selected = i == 2 ? 1 : 0;
        p.control = i % 2;
        p.pos = CFPoint(x0 + float(i * 10), y0 + float(i % 3) * 7.5f);
        s.push_back(p);
    }
    // The last point repeats the start.
    s.back().control = 0;
    s.back().pos = s.front().pos;
    return s;
}

std::unique_ptr<CFigureTextObject> FigureOf(const CFigureTextOutline& points) {
    auto figure = std::make_unique<CFigureTextObject>();
    figure->SetOutline(points);
    return figure;
}

// The qualified call bypasses the override and writes the base part alone. Its size tells the
// tests where the figure's own bytes begin in a full record.
std::vector<uint8_t> BaseRecord(CGraph& figure) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    figure.CGraph::Serialize(ar);
    return file.Detach();
}

std::unique_ptr<CTextObject> Text(const std::string& text) {
    auto figure = std::make_unique<CTextObject>();
    CTextAttrib a;
    a.text = text;
    a.fontStyle.width = 40;
    a.fontStyle.height = 40;
    figure->SetTextAttrib(a);
    return figure;
}

TEST_F(FigureText, ThePointEditorFollowsEveryNewOutline) {
    // Set, loaded (as undo and redo bring a figure back) and converted: the
    // editor on the canvas holds the figure's points each time.
    RegisterBuiltinFigures();
    // A failed ASSERT inside the lambda leaves only the lambda, so the later checks of the test
    // still run.
    auto expectEditorHoldsTheOutline = [](CGraph& figure) {
        const auto& typed = dynamic_cast<CFigureTextObject&>(figure);
        ASSERT_NE(figure.GetEditState(), nullptr);
        const CFigureTextOutline& shown = figure.GetEditState()->pointEditor.GetOutline();
        // Without this check an empty editor and an empty figure would count as a match.
        ASSERT_FALSE(typed.GetOutline().empty());
        ASSERT_EQ(shown.size(), typed.GetOutline().size());
        for (size_t s = 0; s < shown.size(); ++s) {
            ASSERT_EQ(shown[s].size(), typed.GetOutline()[s].size()) << s;
            for (size_t i = 0; i < shown[s].size(); ++i)
                EXPECT_EQ(shown[s][i].pos, typed.GetOutline()[s][i].pos) << s << " " << i;
        }
    };
    auto set = FigureOf({Segment(5, 0, 0), Segment(7, 100, 20)});
    expectEditorHoldsTheOutline(*set);

    // Creating by name relies on the registration at the top of the test.
    std::unique_ptr<CGraph> loaded = CreateObjectByType("Figure Text");
    ASSERT_TRUE(LoadRecord(*loaded, StoreRecord(*set)));
    expectEditorHoldsTheOutline(*loaded);

    auto text = Text("Ab");
    expectEditorHoldsTheOutline(*text->CreateFigureText());
}

TEST_F(FigureText, SettingPointsMakesTheShapeAnew) {
    CFigureTextObject figure;
    EXPECT_EQ(figure.GetTypeName(), "Figure Text");
    ASSERT_NE(figure.outline, nullptr);
    EXPECT_TRUE(figure.outline->contours.empty());
    // Clears the modified flag, so that the 1 seen further down can only come from SetOutline.
    figure.UpdateTexture(scene.Request());
    ASSERT_EQ(figure.IsModified(), 0);

    const CFigureTextOutline points = {Segment(5, 0, 0), Segment(7, 100, 20)};
    figure.SetOutline(points);
    EXPECT_EQ(figure.IsModified(), 1);
    EXPECT_EQ(figure.outline->contours.size(), 2u);
    CFigureTextOutline copy;
    figure.GetOutline(copy);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1].size(), 7u);
    // The selection flag is part of the point and survives the copy; Segment sets it on the third
    // point.
    EXPECT_EQ(copy[0][2].selected, 1);
    // The shape spans the points: x 0..150, y 0..35, widened by 2.
    const RECT b = figure.outline->CalcBounds();
    // The bounds are checked loosely, one pixel beyond the points, so rounding of the widened
    // shape does not matter.
    EXPECT_LE(b.left, -1);
    EXPECT_GE(b.right, 151);
    EXPECT_LE(b.top, -1);
    EXPECT_GE(b.bottom, 36);

    // An empty outline removes the contours but keeps the shape object.
    figure.SetOutline({});
    EXPECT_TRUE(figure.outline->contours.empty());
    EXPECT_TRUE(figure.GetOutline().empty());
}

TEST_F(FigureText, RecordIsTheBaseRecordThenTheCountedPoints) {
    auto figure = FigureOf({Segment(5, 0, 0), Segment(7, 100, 20)});
    const std::vector<uint8_t> stored = StoreRecord(*figure);
    const std::vector<uint8_t> base = BaseRecord(*figure);
    // The 204 bytes are the segment count (4), then for each segment a point count (4) and 16
    // bytes per point: 4 + (4 + 5 * 16) + (4 + 7 * 16) = 4 + 84 + 116.
    ASSERT_EQ(stored.size(), base.size() + 204);
    EXPECT_TRUE(std::equal(base.begin(), base.end(), stored.begin()));
    // The counts and the first point by hand: selected, control, x, y.
    std::vector<uint8_t> head;
    AppendInt32(head, 2);
    AppendInt32(head, 5);
    AppendInt32(head, 0);
    AppendInt32(head, 0);
    AppendFloat32(head, 0.0f);
    AppendFloat32(head, 0.0f);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), stored.begin() + std::ptrdiff_t(base.size())));

    RegisterBuiltinFigures();
    std::unique_ptr<CGraph> loaded = CreateObjectByType("Figure Text");
    ASSERT_NE(loaded, nullptr);
    // Clears the modified flag before the load, so the check below shows that loading sets it.
    loaded->UpdateTexture(scene.Request());
    ASSERT_TRUE(LoadRecord(*loaded, stored));
    auto& typed = static_cast<CFigureTextObject&>(*loaded);
    ASSERT_EQ(typed.GetOutline().size(), 2u);
    EXPECT_EQ(typed.GetOutline()[0][2].selected, 1);
    EXPECT_EQ(typed.GetOutline()[1][3].pos, figure->GetOutline()[1][3].pos);
    EXPECT_EQ(typed.outline->contours.size(), 2u);
    EXPECT_EQ(typed.IsModified(), 1);
    // Storing the loaded figure again must give the same bytes, which covers the fields not
    // compared one by one above.
    EXPECT_EQ(StoreRecord(*loaded), stored);
}

TEST_F(FigureText, DamagedPointCountsFailTheLoad) {
    auto figure = FigureOf({Segment(5, 0, 0), Segment(7, 100, 20)});
    const std::vector<uint8_t> stored = StoreRecord(*figure);
    // Offsets in the cases count from here, the first byte after the base record.
    const size_t at = BaseRecord(*figure).size();
    struct Case {
        const char* what;
        size_t offset; // from the end of the base record
        int32_t value;
        size_t keep; // bytes kept, 0 for all
    };
    // Offset 0 is the segment count and 4 the first point count. The second point count follows
    // five points of 16 bytes, at 4 + 4 + 80 = 88. The two cut cases write back the correct count
    // of 2, so only the length is wrong: dropping 9 bytes ends the record inside the last point's
    // control field, and keeping 88 ends it just before the second point count.
    for (const Case& c : {
             Case{"segment count past the bytes", 0, 1000000, 0},
             Case{"negative segment count", 0, -1, 0},
             Case{"largest segment count", 0, std::numeric_limits<int32_t>::max(), 0},
             Case{"point count past the bytes", 4, 1000, 0},
             Case{"negative point count", 4 + 4 + 5 * 16, -7, 0},
             Case{"record cut inside a point", 0, 2, at + 204 - 9},
             Case{"record cut before the second count", 0, 2, at + 4 + 4 + 5 * 16},
         }) {
        std::vector<uint8_t> bytes = stored;
        std::memcpy(bytes.data() + at + c.offset, &c.value, 4);
        if (c.keep)
            bytes.resize(c.keep);
        CFigureTextObject loaded;
        EXPECT_FALSE(LoadRecord(loaded, bytes)) << c.what;
        // Several cases have an intact first segment, so an empty outline here means that a failed
        // load keeps no partial points.
        EXPECT_TRUE(loaded.GetOutline().empty()) << c.what;
        ASSERT_NE(loaded.outline, nullptr) << c.what;
        EXPECT_TRUE(loaded.outline->contours.empty()) << c.what;
    }
}

TEST_F(FigureText, TweenBlendsOutlinesOfTheSameStructure) {
    auto from = FigureOf({Segment(5, 0, 0), Segment(3, 50, 0)});
    // The structure matches the start, but every control flag is flipped, so the result shows
    // which figure the flags came from.
    CFigureTextOutline target = {Segment(5, 100, 40), Segment(3, 50, 80)};
    for (CFigureTextSegment& s : target)
        for (CFigureTextPoint& p : s)
            p.control = 1 - p.control;
    auto to = FigureOf(target);
    // Opacity is blended along with the points; halfway to 0 the test expects 0.5.
    to->GetOpacity() = 0.0f;
    auto step = FigureOf(from->GetOutline());
    // The last argument becomes the start frame of the in-between figure.
    step->Tween(*from, *to, 0.5f, 6);
    EXPECT_FLOAT_EQ(step->GetOpacity(), 0.5f);
    EXPECT_EQ(step->GetStartFrame(), 6);
    const CFigureTextOutline& got = step->GetOutline();
    ASSERT_EQ(got.size(), 2u);
    for (size_t s = 0; s < got.size(); ++s) {
        for (size_t i = 0; i < got[s].size(); ++i) {
            const CFigureTextPoint& a = from->GetOutline()[s][i];
            const CFigureTextPoint& b = target[s][i];
            EXPECT_FLOAT_EQ(got[s][i].pos.x, (a.pos.x + b.pos.x) / 2) << s << ":" << i;
            EXPECT_FLOAT_EQ(got[s][i].pos.y, (a.pos.y + b.pos.y) / 2) << s << ":" << i;
            // A flag cannot be blended, so it is taken from the start figure.
            EXPECT_EQ(got[s][i].control, a.control) << s << ":" << i;
        }
    }
    // The shape follows the blended points.
    EXPECT_EQ(step->outline->CalcBounds().right, FigureOf(got)->outline->CalcBounds().right);
    // The furthest point lies at x 80 halfway (30 in the start, 130 in the
    // target), 20 past the start's furthest at 60.
    EXPECT_EQ(step->outline->CalcBounds().right, from->outline->CalcBounds().right + 20);
}

TEST_F(FigureText, TweenBetweenDifferentSegmentCountsShowsTheStart) {
    auto from = FigureOf({Segment(5, 0, 0), Segment(3, 50, 0)});
    auto to = FigureOf({Segment(5, 100, 40)});
    // Even at t = 1 the start's points are expected, not the target's: point 1 stays at (10, 7.5)
    // instead of going to (110, 47.5).
    for (float t : {0.0f, 0.3f, 0.7f, 1.0f}) {
        auto step = FigureOf(from->GetOutline());
        step->Tween(*from, *to, t, 1);
        ASSERT_EQ(step->GetOutline().size(), 2u) << t;
        EXPECT_EQ(step->GetOutline()[0][1].pos, from->GetOutline()[0][1].pos) << t;
        EXPECT_EQ(step->outline->contours.size(), 2u) << t;
    }
    // A figure of another kind leaves the points alone.
    CCurverObject curver;
    auto step = FigureOf(from->GetOutline());
    // The target has no outline points to blend with, so the step keeps those it was given.
    step->Tween(*from, curver, 0.5f, 1);
    EXPECT_EQ(step->GetOutline()[1][0].pos, from->GetOutline()[1][0].pos);
}

TEST_F(FigureText, PostLoadNeedsAShape) {
    auto figure = FigureOf({Segment(4, 0, 0)});
    // Clears the modified flag, so the check after PostLoad shows that PostLoad sets it again.
    figure->UpdateTexture(scene.Request());
    EXPECT_EQ(figure->PostLoad(), 1);
    EXPECT_EQ(figure->IsModified(), 1);
    ASSERT_NE(figure->GetTimelineItem(), nullptr);
    EXPECT_EQ(figure->GetTimelineItem()->label, "Figure Text");
    // Once the owned parts are released, PostLoad has to report failure with 0.
    figure->ReleaseOwned();
    EXPECT_EQ(figure->PostLoad(), 0);
}

TEST_F(FigureText, FactoryMakesBothTextKinds) {
    RegisterBuiltinFigures();
    const std::vector<std::string> names = GetFigureKindNames();
    for (const char* name : {"Text", "Figure Text"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        std::unique_ptr<CGraph> figure = CreateObjectByType(name);
        ASSERT_NE(figure, nullptr) << name;
        EXPECT_EQ(figure->GetTypeName(), name);
    }
    // The name alone does not prove the class, so the casts check which type the factory really
    // built.
    EXPECT_NE(dynamic_cast<CTextObject*>(CreateObjectByType("Text").get()), nullptr);
    EXPECT_NE(dynamic_cast<CFigureTextObject*>(CreateObjectByType("Figure Text").get()), nullptr);
}

TEST_F(FigureText, ConversionReplacesTheTextInPlace) {
    // The text goes between two other figures, so a replacement put in the wrong slot would show
    // in the order.
    CGraph* below = scene.Add(std::make_unique<CCurverObject>());
    auto made = Text("Ab");
    made->SetSpan(5, 30);
    made->GetTransform().position = CFPoint(70, 40);
    // Recording at frames 5 and 12 gives the position and angle tracks two keys each, which the
    // converted figure has to take over.
    made->ApplyKeys(5, KeyMode::Record);
    made->GetTransform().position = CFPoint(90, 40);
    made->GetTransform().angle = 45;
    made->ApplyKeys(12, KeyMode::Record);
    made->SetFormEffect(std::make_unique<CRampFormEffect>(), nullptr);
    CGraph* text = scene.Add(std::move(made));
    CGraph* above = scene.Add(std::make_unique<CCurverObject>());
    // Both neighbours are selected and the text is not, so the checks below show that the
    // selection really moves to the new figure.
    below->SetSelected(1);
    above->SetSelected(1);

    // The text leaves the scene's ownership during this call, so the text pointer is not used
    // afterwards.
    CGraph* converted = ConvertTextToFigureText(*text);
    ASSERT_NE(converted, nullptr);
    ASSERT_EQ(scene.figures.size(), 3u);
    EXPECT_EQ(scene.GetObjectAt(0), below);
    EXPECT_EQ(scene.GetObjectAt(1), converted);
    EXPECT_EQ(scene.GetObjectAt(2), above);
    EXPECT_EQ(converted->GetTypeName(), "Figure Text");
    EXPECT_EQ(converted->GetStartFrame(), 5);
    EXPECT_EQ(converted->GetEndFrame(), 30);
    EXPECT_EQ(converted->GetFormEffect()->GetId(), kRampFormId);
    EXPECT_EQ(converted->GetKeyTracks().GetAngleTrack()->GetKeyCount(), 2);
    EXPECT_EQ(converted->GetKeyTracks().GetPositionTrack()->GetKeyCount(), 2);
    // The live transform is carried over as well as the keys: this is the position last set on the
    // text.
    EXPECT_EQ(converted->GetTransform().position, CFPoint(90, 40));
    EXPECT_EQ(converted->IsSelected(), 1);
    EXPECT_EQ(below->IsSelected(), 0);
    EXPECT_EQ(above->IsSelected(), 0);
    EXPECT_EQ(converted->IsModified(), 1);
    EXPECT_FALSE(static_cast<CFigureTextObject*>(converted)->GetOutline().empty());
    // The first snapshot has to be taken while the text still holds the slot, the second once the
    // new figure is in it.
    EXPECT_EQ(scene.undo, (std::vector<std::string>{"Text before", "Figure Text after"}));
    EXPECT_EQ(scene.hints, std::vector<int>{4});
    EXPECT_GT(scene.modifiedMarks, 0);

    // Converting the result again answers it unchanged.
    EXPECT_EQ(ConvertTextToFigureText(*converted), converted);
    // Still two snapshots, so the repeated call recorded nothing.
    EXPECT_EQ(scene.undo.size(), 2u);
}

TEST_F(FigureText, OnlyTextsTheSceneHoldsAreConverted) {
    CCurverObject curver;
    EXPECT_EQ(ConvertTextToFigureText(curver), nullptr);
    // A text that was never added to the scene, so there is no slot in which to replace it.
    auto loose = Text("Loose");
    EXPECT_EQ(ConvertTextToFigureText(*loose), nullptr);
    EXPECT_EQ(loose->GetTypeName(), "Text");
    // A refused conversion must leave neither an undo step nor a notification behind.
    EXPECT_TRUE(scene.undo.empty());
    EXPECT_TRUE(scene.hints.empty());
}

TEST_F(FigureText, TargetOfThePointTools) {
    // No current figure, or one that is not a text: answered as it is.
    EXPECT_EQ(GetFigureTextTarget(), nullptr);
    CGraph* curver = scene.Add(std::make_unique<CCurverObject>());
    scene.current = curver;
    EXPECT_EQ(GetFigureTextTarget(), curver);
    CGraph* points = scene.Add(FigureOf({Segment(4, 0, 0)}));
    scene.current = points;
    EXPECT_EQ(GetFigureTextTarget(), points);

    // A text: asked, never answered; converted only on OK.
    CGraph* text = scene.Add(Text("Ask"));
    // Cancel has to come first: it leaves the text in slot 2 for the second pass, whereas after OK
    // there would be no text left to ask about.
    for (ReportAnswer answer : {ReportAnswer::Cancel, ReportAnswer::Ok}) {
        // A new sink for each answer starts with no entries, so exactly one question is counted
        // per pass.
        CCapturingReportSink sink;
        sink.answer = answer;
        scene.current = scene.figures[2].get();
        // Null is expected even after OK, so a caller gets the converted figure only by asking
        // again.
        EXPECT_EQ(GetFigureTextTarget(), nullptr);
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].kind, ReportKind::Question);
        EXPECT_EQ(sink.entries[0].text, "This object is not Figure Text Object, Click OK to "
                                        "Convert it to Figure Text Object");
        const std::string expected = answer == ReportAnswer::Ok ? "Figure Text" : "Text";
        EXPECT_EQ(scene.figures[2]->GetTypeName(), expected);
    }
    // The old pointer is only compared, not followed. A different address with the count still at
    // three means the text was replaced, not added to.
    EXPECT_NE(scene.figures[2].get(), text);
    EXPECT_EQ(scene.figures.size(), 3u);
}

} // namespace
