#include "builtins/builtins.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/decorations/picture_raster.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/star_object.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/io/report.h"
#include "foundation/raster/argb_image.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"
#include "scene/undo_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A filled star of the colour at (x, y).
std::unique_ptr<CStarObject> MakeStar(float x, float y, uint32_t colour, float radius = 20) {
    auto star = std::make_unique<CStarObject>();
    star->radius = radius;
    star->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
    auto face = std::make_unique<CFaceAdron>();
    face->fill.SetSolidColour(colour);
    star->decorations->DeleteAll();
    star->decorations->decorations.push_back(std::move(face));
    star->SetSpan(0, 50);
    star->GetTransform().position = CFPoint(x, y);
    return star;
}

class Grouping : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        scene.SetCanvasSize(POINT{128, 96});
    }

    // n stars along a line, remembered in list order.
    void AddStars(int n) {
        for (int i = 0; i < n; ++i) {
            auto star = MakeStar(float(10 + 10 * i), 40, 0xff00ff00u, 5);
            stars.push_back(star.get());
            scene.AddObject(std::move(star));
        }
    }

    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
    std::vector<CGraph*> stars;
};

} // namespace

TEST_F(Grouping, ThreeOfTenBecomeOneCompoundOnTop) {
    AddStars(10);
    for (int i : {2, 5, 7})
        stars[size_t(i)]->SetSelected(1);
    scene.GroupSelection();
    ASSERT_EQ(scene.GetObjectCount(), 8);
    auto* group = dynamic_cast<CCompoundObject*>(scene.GetObjectAt(7));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetChildren(), (std::vector<CGraph*>{stars[2], stars[5], stars[7]}));
    EXPECT_EQ(group->IsSelected(), 1);
    EXPECT_EQ(scene.GetCurrentObject(), group);
    EXPECT_EQ(scene.GetObjectAt(2), stars[3]);
    // The group sits on the centre of its children's bounds.
    RECT u{0, 0, 0, 0};
    for (int i : {2, 5, 7})
        UnionRect(u, u, GetSceneBounds(*stars[size_t(i)]));
    EXPECT_EQ(group->GetGroupOrigin().x, (u.left + u.right) / 2);
    EXPECT_FLOAT_EQ(group->GetTransform().position.x, float((u.left + u.right) / 2));

    // Ungrouping puts the children back where the group was, in its order.
    scene.UngroupCurrentObject();
    ASSERT_EQ(scene.GetObjectCount(), 10);
    EXPECT_EQ(scene.GetObjectAt(7), stars[2]);
    EXPECT_EQ(scene.GetObjectAt(8), stars[5]);
    EXPECT_EQ(scene.GetObjectAt(9), stars[7]);
}

TEST_F(Grouping, GroupingAndUngroupingAreEachOneUndoStep) {
    AddStars(10);
    CComandmanger& undo = scene.GetUndoManager();
    undo.ClearAll();
    for (int i : {2, 5, 7})
        stars[size_t(i)]->SetSelected(1);
    scene.GroupSelection();
    ASSERT_EQ(scene.GetObjectCount(), 8);
    ASSERT_TRUE(undo.CanUndo());

    // Undo puts every figure back where it stood; redo groups the same
    // three again.
    undo.Undo();
    ASSERT_EQ(scene.GetObjectCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(scene.GetObjectAt(i), stars[size_t(i)]) << i;
    ASSERT_TRUE(undo.CanRedo());
    undo.Redo();
    ASSERT_EQ(scene.GetObjectCount(), 8);
    auto* group = dynamic_cast<CCompoundObject*>(scene.GetObjectAt(7));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetChildren(), (std::vector<CGraph*>{stars[2], stars[5], stars[7]}));

    // Ungrouping is a step of its own: undone, the group (a copy from the
    // record, holding copies of the same three) stands where it stood, and
    // redo ungroups it again.
    const auto xOf = [](CGraph* figure) { return figure->GetTransform().position.x; };
    scene.MoveObjectTo(group, 3);
    scene.SelectOnly(*group);
    scene.UngroupCurrentObject();
    ASSERT_EQ(scene.GetObjectCount(), 10);
    undo.Undo();
    ASSERT_EQ(scene.GetObjectCount(), 8);
    group = dynamic_cast<CCompoundObject*>(scene.GetObjectAt(3));
    ASSERT_NE(group, nullptr);
    std::vector<float> xs;
    for (CGraph* child : group->GetChildren())
        xs.push_back(xOf(child));
    EXPECT_EQ(xs, (std::vector<float>{30, 60, 80}));
    undo.Redo();
    ASSERT_EQ(scene.GetObjectCount(), 10);
    EXPECT_EQ(xOf(scene.GetObjectAt(3)), 30);
    EXPECT_EQ(xOf(scene.GetObjectAt(5)), 80);
}

TEST_F(Grouping, AGroupLivesForTheSpanOfItsFigures) {
    AddStars(3);
    stars[0]->SetSpan(20, 60);
    stars[2]->SetSpan(30, 90);
    stars[0]->SetSelected(1);
    stars[2]->SetSelected(1);
    scene.SetCurrentFrame(40, false);
    scene.GroupSelection();
    auto* group = dynamic_cast<CCompoundObject*>(scene.GetObjectAt(1));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetStartFrame(), 20);
    EXPECT_EQ(group->GetEndFrame(), 90);
}

TEST_F(Grouping, OneOrNoSelectedFigureIsLeftAlone) {
    AddStars(4);
    scene.GroupSelection();
    EXPECT_EQ(scene.GetObjectCount(), 4);
    stars[1]->SetSelected(1);
    scene.GroupSelection();
    ASSERT_EQ(scene.GetObjectCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scene.GetObjectAt(i), stars[size_t(i)]);
    EXPECT_EQ(stars[1]->IsSelected(), 1);
    // A figure whose row is off stays out of the group.
    stars[2]->SetSelected(1);
    stars[3]->SetSelected(1);
    stars[3]->SetVisible(0);
    scene.GroupSelection();
    ASSERT_EQ(scene.GetObjectCount(), 3);
    EXPECT_EQ(scene.GetObjectAt(1), stars[3]);
}

TEST_F(Grouping, AligningALoneFigureCentresItOnTheCanvas) {
    AddStars(2);
    stars[0]->SetSelected(1);
    scene.AlignSelection(4);
    const RECT b = GetSceneBounds(*stars[0]);
    EXPECT_LE(std::abs((b.left + b.right) / 2 - 64), 1);
    EXPECT_LE(std::abs((b.top + b.bottom) / 2 - 48), 1);
    // Two figures align on their union: their left edges meet.
    stars[1]->SetSelected(1);
    scene.AlignSelection(0);
    EXPECT_EQ(GetSceneBounds(*stars[0]).left, GetSceneBounds(*stars[1]).left);
}

// Centring halves the edge sums with an integer division: for the canvas
// (0, 0, 101, 51) and bounds (10, 10, 21, 21) the figure moves by
// -(15 - 50) = +35 across and -(15 - 25) = +10 down.
TEST_F(Grouping, CentringTruncatesOddEdgeSums) {
    scene.SetCanvasSize(POINT{101, 51});
    auto owned = MakeStar(40, 40, 0xff00ff00u, 20);
    CGraph& star = *owned;
    scene.AddObject(std::move(owned));
    // Scaled and moved until its bounds are (10, 10, 21, 21).
    RECT picture;
    star.GetPictureRect(picture);
    ASSERT_GT(picture.right - picture.left, 0);
    ASSERT_GT(picture.bottom - picture.top, 0);
    star.GetTransform().scale = CFPoint(11.0f / float(picture.right - picture.left),
                                        11.0f / float(picture.bottom - picture.top));
    const RECT scaled = GetSceneBounds(star);
    star.GetTransform().position.x += float(10 - scaled.left);
    star.GetTransform().position.y += float(10 - scaled.top);
    const RECT b = GetSceneBounds(star);
    ASSERT_EQ(b.left, 10);
    ASSERT_EQ(b.top, 10);
    ASSERT_EQ(b.right, 21);
    ASSERT_EQ(b.bottom, 21);
    const CFPoint before = star.GetTransform().position;

    star.SetSelected(1);
    scene.AlignSelection(4);

    EXPECT_FLOAT_EQ(star.GetTransform().position.x, before.x + 35);
    EXPECT_FLOAT_EQ(star.GetTransform().position.y, before.y + 10);
    const RECT moved = GetSceneBounds(star);
    EXPECT_EQ(moved.left, 45);
    EXPECT_EQ(moved.top, 20);
}

TEST_F(Grouping, RubberBandSelectsTheFiguresItMeets) {
    AddStars(5);
    stars[4]->SetSelected(1);
    scene.SelectObjectsInRect(RECT{15, 30, 32, 50}, CViewTransform{});
    std::vector<int> selected;
    for (int i = 0; i < 5; ++i)
        selected.push_back(stars[size_t(i)]->IsSelected());
    // Stars at x 10..50 reach 5 units: 10 to 30 meet the band, 50 stays
    // selected.
    EXPECT_EQ(selected, (std::vector<int>{1, 1, 1, 0, 1}));
}

TEST_F(Grouping, ACompoundRoundTripsByteForByte) {
    auto group = std::make_unique<CCompoundObject>();
    std::vector<std::unique_ptr<CGraph>> children;
    children.push_back(MakeStar(30, 30, 0xffff0000u));
    children.push_back(MakeStar(60, 40, 0x800000ffu));
    group->SetChildren(std::move(children));
    const std::vector<uint8_t> bytes = StoreToBytes(*group);
    std::unique_ptr<CGraph> read = CreateObjectByType("Compound");
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(LoadFromBytes(bytes, *read, kProgramDocumentVersion));
    read->PostLoad();
    auto* loaded = dynamic_cast<CCompoundObject*>(read.get());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetChildCount(), 2);
    EXPECT_EQ(loaded->GetChildren()[1]->GetTransform().position.x, 60);
    EXPECT_EQ(loaded->GetGroupOrigin().x, group->GetGroupOrigin().x);
    EXPECT_EQ(StoreToBytes(*read), bytes);
}

TEST_F(Grouping, DamagedCompoundRecordsFailCleanly) {
    const auto load = [](const std::vector<uint8_t>& bytes, std::string& error) {
        CCompoundObject group;
        CDocumentVersionScope scope(kProgramDocumentVersion);
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        group.Serialize(ar);
        error = ar.Error();
        return ar.IsOk();
    };
    // An unknown child type.
    CMemFile unknown;
    {
        CArchive ar(&unknown, CArchive::store);
        ar << int32_t(1) << std::string("Teapot");
    }
    std::string error;
    EXPECT_FALSE(load(unknown.Detach(), error));
    EXPECT_NE(error.find("Teapot"), std::string::npos) << error;
    // Groups inside groups far beyond any real project.
    CMemFile nested;
    {
        CArchive ar(&nested, CArchive::store);
        for (int i = 0; i < 100; ++i)
            ar << int32_t(1) << std::string("Compound");
    }
    EXPECT_FALSE(load(nested.Detach(), error));
    EXPECT_NE(error.find("nested"), std::string::npos) << error;
    // A child count the bytes cannot hold.
    CMemFile count;
    {
        CArchive ar(&count, CArchive::store);
        ar << int32_t(1000000);
    }
    EXPECT_FALSE(load(count.Detach(), error));
}

namespace {

// Red, green and blue: an output frame's alpha is what blending left over the
// opaque fill, not part of the picture.
int MaxChannelDifference(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return worst;
}

} // namespace

TEST_F(Grouping, AGroupRendersAsItsChildrenDrawnAlone) {
    scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(0xff204060u);
    if (!scene.AttachWindow(nullptr, 128, 96))
        GTEST_SKIP() << "no off-screen OpenGL context";
    auto red = MakeStar(50, 45, 0xffff2000u, 30);
    auto blue = MakeStar(75, 50, 0xff2040ffu, 25);
    blue->GetOpacity() = 0.5f;
    red->SetSelected(1);
    blue->SetSelected(1);
    scene.AddObject(std::move(red));
    scene.AddObject(std::move(blue));
    const CArgbImage alone(*scene.GetFrameRenderer()->RenderCurrentFrame(0));
    scene.GroupSelection();
    ASSERT_EQ(scene.GetObjectCount(), 1);
    const CArgbImage grouped(*scene.GetFrameRenderer()->RenderCurrentFrame(0));
    ASSERT_EQ(alone.rect, grouped.rect);
    int worst = 0;
    for (size_t i = 0; i < alone.PixelCount(); ++i)
        worst = std::max(worst, MaxChannelDifference(alone.Pixels()[i], grouped.Pixels()[i]));
    // The two passes' 8-bit rounding only.
    EXPECT_LE(worst, 3);
    // The picture shows the red star where it lies alone.
    EXPECT_NE(grouped.Pixels()[45 * 128 + 40] & 0xffffffu, 0x204060u);
}

TEST_F(Grouping, AGroupWiderThanTheWindowIsNotClipped) {
    if (!scene.AttachWindow(nullptr, 64, 48))
        GTEST_SKIP() << "no off-screen OpenGL context";
    std::vector<std::unique_ptr<CGraph>> children;
    children.push_back(MakeStar(20, 20, 0xffff0000u, 15));
    children.push_back(MakeStar(380, 20, 0xff00ff00u, 15));
    CCompoundObject group;
    group.SetChildren(std::move(children));
    ASSERT_EQ(group.RenderPicture(scene.GetFrameRenderer()->CanvasRequest(CViewTransform{}),
                                  CPictureRaster::AtScale(1.0f)),
              1);
    const CArgbImage& picture = *group.picture;
    ASSERT_GT(picture.Width(), 380);
    // The centre of the far star, 380 - 20 to the right of the near one's.
    const int y = 20 - (picture.rect.top + group.GetGroupOrigin().y);
    const int nearX = 20 - (picture.rect.left + group.GetGroupOrigin().x);
    EXPECT_EQ(picture.Row(y)[nearX], 0xffff0000u);
    EXPECT_EQ(picture.Row(y)[nearX + 360], 0xff00ff00u);
    // The children are back where they were.
    EXPECT_FLOAT_EQ(group.GetChildren()[1]->GetTransform().position.x, 380);
}

namespace {

struct CGroupPlacement {
    const char* name;
    CFPoint move;
    float angle;
    float scale;
};

// A red and a blue star, the red one keyed to travel, grouped and then the
// group moved, turned and scaled as the case says and keyed there, as the
// arrow tool leaves it.
class GroupPlacement : public Grouping, public ::testing::WithParamInterface<CGroupPlacement> {
protected:
    bool SetUpScene() {
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(0xff204060u);
        if (!scene.AttachWindow(nullptr, 128, 96))
            return false;
        auto red = MakeStar(40, 40, 0xffff0000u, 14);
        red->GetKeyTracks().ApplyTransform(0, KeyMode::Record);
        red->GetTransform().position = CFPoint(60, 30);
        red->GetKeyTracks().ApplyTransform(20, KeyMode::Record);
        red->GetTransform().position = CFPoint(40, 40);
        auto blue = MakeStar(70, 55, 0xff0000ffu, 12);
        red->SetSelected(1);
        blue->SetSelected(1);
        scene.AddObject(std::move(red));
        scene.AddObject(std::move(blue));
        scene.GroupSelection();
        group = dynamic_cast<CCompoundObject*>(scene.GetObjectAt(0));
        if (!group)
            return false;
        const CGroupPlacement& placement = GetParam();
        CTransform2D& t = group->GetTransform();
        t.position += placement.move;
        t.angle = placement.angle;
        t.scale = CFPoint(placement.scale, placement.scale);
        group->GetKeyTracks().ApplyTransform(0, KeyMode::Record);
        group->SetModified(1);
        return true;
    }

    CArgbImage Render() { return CArgbImage(*scene.GetFrameRenderer()->RenderCurrentFrame(0)); }

    CCompoundObject* group = nullptr;
};

int WorstDifference(const CArgbImage& a, const CArgbImage& b) {
    int worst = 0;
    for (size_t i = 0; i < a.PixelCount(); ++i)
        worst = std::max(worst, MaxChannelDifference(a.Pixels()[i], b.Pixels()[i]));
    return worst;
}

// The centre of the pixels whose red (shift 16) or blue (shift 0) channel
// stands out.
CFPoint ColourCentre(const CArgbImage& image, int shift) {
    double x = 0, y = 0, n = 0;
    for (int row = 0; row < image.Height(); ++row) {
        for (int col = 0; col < image.Width(); ++col) {
            if (((image.Row(row)[col] >> shift) & 0xff) > 0xc0) {
                x += col;
                y += row;
                ++n;
            }
        }
    }
    return n > 0 ? CFPoint(float(x / n), float(y / n)) : CFPoint(-1, -1);
}

const CGroupPlacement kPlacements[] = {
    {"Unmoved", CFPoint(0, 0), 0, 1},
    {"Moved", CFPoint(9, -4), 0, 1},
    {"MovedTurnedScaled", CFPoint(-6, 5), 30, 0.75f},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Cases, GroupPlacement, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(GroupPlacement, ASavedGroupReopensAsItWasDrawn) {
    if (!SetUpScene())
        GTEST_SKIP() << "no off-screen OpenGL context";
    const CArgbImage before = Render();
    // The group is drawn at all: the red star shows.
    ASSERT_GT(ColourCentre(before, 16).x, 0);
    const std::string path = home.Path() + "/group.QRV";
    ASSERT_TRUE(scene.SaveFile(path));
    ASSERT_TRUE(scene.OpenFile(path, RECT{0, 0, 0, 0}));
    ASSERT_EQ(scene.GetObjectCount(), 1);
    EXPECT_EQ(WorstDifference(before, Render()), 0);
}

TEST_P(GroupPlacement, UngroupingLeavesTheChildrenWhereTheGroupShowedThem) {
    if (!SetUpScene())
        GTEST_SKIP() << "no off-screen OpenGL context";
    const CTransform2D placed = group->GetTransform();
    const CArgbImage grouped = Render();
    scene.SelectOnly(*group);
    scene.UngroupCurrentObject();
    ASSERT_EQ(scene.GetObjectCount(), 2);
    const CArgbImage ungrouped = Render();
    for (int shift : {16, 0}) {
        const CFPoint a = ColourCentre(grouped, shift), b = ColourCentre(ungrouped, shift);
        EXPECT_NEAR(a.x, b.x, 0.5) << shift;
        EXPECT_NEAR(a.y, b.y, 0.5) << shift;
    }
    // The red star's travel keeps its length from the new place.
    CGraph* red = scene.GetObjectAt(0);
    red->GetKeyTracks().ApplyTransform(20, KeyMode::Evaluate);
    const CFPoint end = red->GetTransform().position;
    red->GetKeyTracks().ApplyTransform(0, KeyMode::Evaluate);
    const CFPoint start = red->GetTransform().position;
    EXPECT_NEAR(std::hypot(end.x - start.x, end.y - start.y),
                std::hypot(20.0f, 10.0f) * GetParam().scale, 0.01);

    // Undo gives back the group as it was, drawn the same.
    scene.GetUndoManager().Undo();
    ASSERT_EQ(scene.GetObjectCount(), 1);
    auto* back = dynamic_cast<CCompoundObject*>(scene.GetObjectAt(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTransform(), placed);
    EXPECT_EQ(WorstDifference(grouped, Render()), 0);
    scene.GetUndoManager().Redo();
    ASSERT_EQ(scene.GetObjectCount(), 2);
    EXPECT_EQ(WorstDifference(ungrouped, Render()), 0);
}

TEST_F(Grouping, GroupsNestOnlyAsDeepAsAProjectCanHold) {
    CCapturingReportSink reports;
    AddStars(1);
    // Each grouping puts the group made before and one more star into a
    // new group, one level deeper.
    for (int depth = 1; depth <= kMaxGroupNesting; ++depth) {
        scene.AddObject(MakeStar(10, 10, 0xff0000ffu, 5));
        scene.SelectAll();
        scene.GroupSelection();
        ASSERT_EQ(scene.GetObjectCount(), 1);
        ASSERT_EQ(GetGroupDepth(*scene.GetObjectAt(0)), depth);
    }
    EXPECT_TRUE(reports.entries.empty());
    // One level more would make a project that no longer opens: nothing
    // changes, and the user is told why.
    scene.AddObject(MakeStar(10, 10, 0xff0000ffu, 5));
    scene.SelectAll();
    scene.GroupSelection();
    EXPECT_EQ(scene.GetObjectCount(), 2);
    EXPECT_EQ(GetGroupDepth(*scene.GetObjectAt(0)), kMaxGroupNesting);
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].kind, ReportKind::Warning);
    // What is there saves and opens again.
    CMemFile stored;
    CArchive out(&stored, CArchive::store);
    std::string error;
    ASSERT_TRUE(scene.SerializeProject(out, error)) << error;
    const std::vector<uint8_t> bytes = stored.Detach();
    CSceneManager other(SceneSettingsFiles::Ignore);
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    ASSERT_TRUE(other.SerializeProject(ar, error)) << error;
    EXPECT_EQ(GetGroupDepth(*other.GetObjectAt(0)), kMaxGroupNesting);
}

// A figure a key-frame effect shrank to a point or a line has bounds of no
// width or height: a band around them still takes it, one beside them not,
// nor a band of no width or height across them.
TEST_F(Grouping, RubberBandTakesAFigureShrunkToAPointOrALine) {
    struct Case {
        CFPoint scale;
        RECT band;
        int selected;
    };
    const Case cases[] = {{{0, 0}, RECT{30, 30, 50, 50}, 1},
                          {{0, 1}, RECT{35, 20, 45, 60}, 1},
                          {{1, 0}, RECT{20, 35, 60, 45}, 1},
                          {{0, 0}, RECT{45, 45, 60, 60}, 0},
                          {{0, 1}, RECT{45, 20, 60, 60}, 0},
                          {{1, 1}, RECT{30, 30, 50, 50}, 1},
                          // A band of no width or height takes nothing, across a
                          // line as across a whole figure.
                          {{1, 0}, RECT{40, 20, 40, 60}, 0},
                          {{0, 1}, RECT{20, 40, 60, 40}, 0},
                          {{1, 1}, RECT{40, 20, 40, 60}, 0}};
    for (const Case& c : cases) {
        CSceneManager local{SceneSettingsFiles::Ignore};
        local.SetCanvasSize(POINT{128, 96});
        auto star = MakeStar(40, 40, 0xff00ff00u, 5);
        star->GetTransform().scale = c.scale;
        CGraph* figure = star.get();
        local.AddObject(std::move(star));
        local.SelectObjectsInRect(c.band, CViewTransform{});
        const RECT b = GetSceneBounds(*figure);
        EXPECT_EQ(figure->IsSelected(), c.selected)
            << c.scale.x << " x " << c.scale.y << " bounds " << b.left << "," << b.top << ","
            << b.right << "," << b.bottom << " band " << c.band.left << "," << c.band.top;
    }
}
