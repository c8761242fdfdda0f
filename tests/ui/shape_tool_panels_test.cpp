// The shape tools' option panels: the star panel changing a selected star
// in one undo step, the arc panel's angle rule, the shape-kind panel's
// buttons and shared corner value, and the host that builds a tool's panel
// on the tool option page.
#include "app/panels/shape_tool_panels.h"
#include "app/panels/tool_option_page.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/star_object.h"
#include "foundation/raster/shape.h"
#include "scene/scene_manager.h"
#include "scene/undo_manager.h"
#include "test_support.h"
#include "tools/curve_tools.h"
#include "tools/shape_tools.h"
#include "tools/tool_table.h"
#include "ui/angle_dial.h"
#include "ui/value_edit.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {

// The site is built on the scene and the services, so it is made in SetUp, when both exist, and
// dropped in TearDown while both are still alive.
class ShapePanels : public testing::Test {
protected:
    void SetUp() override { site = std::make_unique<CToolSite>(*scene, services); }
    void TearDown() override {
        // Tools are built on the site, so those the scene holds must go before the site does.
        scene->GetToolManager().RemoveAll();
        site.reset();
    }

    // Adds a star with radius 40, ratio 0.5, 5 edges, roundness 0.2 and direction 10, and selects
    // it. The undo tests expect exactly these values to come back. The reference stays good after
    // the move, since only the owning pointer changes hands.
    CStarObject& AddSelectedStar() {
        auto star = std::make_unique<CStarObject>();
        star->radius = 40;
        star->SetStarParams(0.5f, 5, 0.2f, 10.0f, 1);
        CStarObject& added = *star;
        scene->AddObject(std::move(star));
        scene->SelectOnly(added);
        return added;
    }

    // Types the value into the panel's edit and commits it with Enter.
    static void Enter(QWidget* panel, int id, const QString& value) {
        CValueEdit* edit = FindControlAs<CValueEditCtrl>(panel, id)->Edit();
        // Without this the typed digits would join the number already shown instead of replacing
        // it.
        edit->selectAll();
        Type(edit, value);
        Key(edit, Qt::Key_Return);
    }
    static double Shown(QWidget* panel, int id) {
        return FindControlAs<CValueEditCtrl>(panel, id)->GetValue();
    }

    CTempHome home;
    std::unique_ptr<CSceneManager> ownedScene =
        std::make_unique<CSceneManager>(SceneSettingsFiles::Ignore);
    CSceneManager* scene = ownedScene.get();
    CToolServices services;
    std::unique_ptr<CToolSite> site;
};

// Gives null when the object at the index is not a star. Tests look the star up again after an
// undo, so they do not depend on the earlier object still being the one in the scene.
CStarObject* StarAt(CSceneManager& scene, int index) {
    return dynamic_cast<CStarObject*>(scene.GetObjectAt(index));
}

} // namespace

TEST_F(ShapePanels, EachStarEditIsOneUndoStepOfTheSelectedStar) {
    CStarObject& star = AddSelectedStar();
    CStarTool tool(*site);
    CStarToolDlg panel(*scene, &tool);
    // Called directly to load the selected star into the panel, standing for a scene notice.
    panel.OnSceneUpdate();
    EXPECT_DOUBLE_EQ(Shown(&panel, CStarToolDlg::kEdgeCountId), 5);
    EXPECT_DOUBLE_EQ(Shown(&panel, CStarToolDlg::kSizeId), 40);
    EXPECT_NEAR(Shown(&panel, CStarToolDlg::kRatioId), 0.5, 1e-6);
    // Drops the steps left by adding the star, so that the undo calls below meet only the two
    // edits.
    scene->GetUndoManager().ClearAll();

    Enter(&panel, CStarToolDlg::kEdgeCountId, QStringLiteral("8"));
    EXPECT_EQ(star.edgeCount, 8);
    // Each of the 8 edges gives an outer and an inner node, which makes 16.
    EXPECT_EQ(star.outline->contours.front()->nodes.size(), 16u) << "the outline is rebuilt";
    EXPECT_EQ(tool.edgeCount, 8) << "the tool takes the panel's values";
    Enter(&panel, CStarToolDlg::kSizeId, QStringLiteral("60"));
    EXPECT_FLOAT_EQ(star.radius, 60.0f);

    // Undo runs backwards: the first step returns the radius from 60 to 40 and leaves 8 edges, the
    // second returns 8 to 5, and the third finds nothing and gives 0.
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    ASSERT_NE(StarAt(*scene, 0), nullptr);
    EXPECT_FLOAT_EQ(StarAt(*scene, 0)->radius, 40.0f);
    EXPECT_EQ(StarAt(*scene, 0)->edgeCount, 8);
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(StarAt(*scene, 0)->edgeCount, 5);
    EXPECT_EQ(scene->GetUndoManager().Undo(), 0);
}

TEST_F(ShapePanels, OneStarEditUndoesAllFiveValues) {
    AddSelectedStar();
    CStarToolDlg panel(*scene, nullptr);
    // The setters fill the panel but leave the star alone until a value is committed. Had they
    // changed it at once, the undo after ClearAll could not bring back 5 edges.
    panel.SetEdgeCount(7);
    panel.SetRoundness(0.5f);
    panel.SetDirection(45.0f);
    panel.SetSize(25.0f);
    scene->GetUndoManager().ClearAll();
    // Committing the ratio carries the other four panel values to the star in the same step, so
    // one undo must restore all five.
    Enter(&panel, CStarToolDlg::kRatioId, QStringLiteral("0.3"));
    CStarObject* star = StarAt(*scene, 0);
    EXPECT_NEAR(star->ratio, 0.3f, 1e-6);
    EXPECT_EQ(star->edgeCount, 7);
    EXPECT_FLOAT_EQ(star->roundness, 0.5f);
    EXPECT_FLOAT_EQ(star->direction, 45.0f);
    EXPECT_FLOAT_EQ(star->radius, 25.0f);
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    star = StarAt(*scene, 0);
    EXPECT_FLOAT_EQ(star->ratio, 0.5f);
    EXPECT_EQ(star->edgeCount, 5);
    EXPECT_FLOAT_EQ(star->roundness, 0.2f);
    EXPECT_FLOAT_EQ(star->direction, 10.0f);
    EXPECT_FLOAT_EQ(star->radius, 40.0f);
}

// The star tool reads the panel through its accessors: a new panel offers
// a ratio of 1, and each accessor gives what the user typed, before the
// edit was committed.
TEST_F(ShapePanels, StarAccessorsReadWhatIsTyped) {
    CStarToolDlg panel(*scene, nullptr);
    EXPECT_FLOAT_EQ(panel.GetRatio(), 1.0f);
    // Unlike Enter, this sends no Return, so the accessors have to read the text still being
    // edited.
    const auto typeInto = [&panel](int id, const QString& text) {
        CValueEdit* edit = FindControlAs<CValueEditCtrl>(&panel, id)->Edit();
        edit->selectAll();
        Type(edit, text);
    };
    typeInto(CStarToolDlg::kRatioId, QStringLiteral("0.25"));
    EXPECT_FLOAT_EQ(panel.GetRatio(), 0.25f);
    typeInto(CStarToolDlg::kRoundnessId, QStringLiteral("0.4"));
    EXPECT_FLOAT_EQ(panel.GetRoundness(), 0.4f);
    typeInto(CStarToolDlg::kSizeId, QStringLiteral("33"));
    EXPECT_FLOAT_EQ(panel.GetSize(), 33.0f);
    // A value set from code replaces the uncommitted 0.4 in the edit.
    panel.SetRoundness(0.75f);
    EXPECT_DOUBLE_EQ(Shown(&panel, CStarToolDlg::kRoundnessId), 0.75);
}

TEST_F(ShapePanels, StarSizeStopsAtHalfTheScreenWidth) {
    CStarToolDlg panel(*scene, nullptr);
    panel.SetSize(1e6f);
    EXPECT_FLOAT_EQ(panel.GetSize(), MaxStarPanelSize());
    // Keeps the upper limit usable on any screen the test runs on: the size can be at least 1.
    EXPECT_GE(MaxStarPanelSize(), 1.0f);
}

// A star dragged with its inner points beyond the outer ones has a ratio
// above what the panel takes, and its values have more digits than the
// panel shows: changing one value keeps the star's others as they are,
// while the value typed is taken even when it equals what was shown.
TEST_F(ShapePanels, AStarEditKeepsTheValuesThePanelShowsOnlyRoundedOrCapped) {
    struct Case {
        int id;
        QString typed;
        float ratio, radius, roundness, direction;
        int edgeCount;
    };
    // Every star starts with ratio 1.8, radius 40.4, roundness 0.25, direction 12.34 and 5 edges,
    // and each row changes one of them. With 6 edges typed, the ratio stays 1.8 although the panel
    // shows 1. With 1 typed into the ratio, the star does go from 1.8 to 1, although the text is
    // what was already shown.
    const Case cases[] = {
        {CStarToolDlg::kEdgeCountId, QStringLiteral("6"), 1.8f, 40.4f, 0.25f, 12.34f, 6},
        {CStarToolDlg::kSizeId, QStringLiteral("50"), 1.8f, 50.0f, 0.25f, 12.34f, 5},
        {CStarToolDlg::kDirectionId, QStringLiteral("30"), 1.8f, 40.4f, 0.25f, 30.0f, 5},
        {CStarToolDlg::kRatioId, QStringLiteral("1"), 1.0f, 40.4f, 0.25f, 12.34f, 5},
        {CStarToolDlg::kRatioId, QStringLiteral("0.5"), 0.5f, 40.4f, 0.25f, 12.34f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " into " + std::to_string(c.id));
        // Removes the star of the previous case, so that the new one is at index 0, where StarAt
        // looks.
        scene->ClearProject();
        auto added = std::make_unique<CStarObject>();
        added->radius = 40.4f;
        added->SetStarParams(1.8f, 5, 0.25f, 12.34f, 1);
        CStarObject& star = *added;
        scene->AddObject(std::move(added));
        scene->SelectOnly(star);
        CStarToolDlg panel(*scene, nullptr);
        panel.OnSceneUpdate();
        // Confirms the starting point: the panel shows 1 while the star holds 1.8.
        ASSERT_DOUBLE_EQ(Shown(&panel, CStarToolDlg::kRatioId), 1.0) << "the panel caps the ratio";

        Enter(&panel, c.id, c.typed);
        CStarObject* edited = StarAt(*scene, 0);
        ASSERT_NE(edited, nullptr);
        EXPECT_FLOAT_EQ(edited->ratio, c.ratio);
        EXPECT_FLOAT_EQ(edited->radius, c.radius);
        EXPECT_FLOAT_EQ(edited->roundness, c.roundness);
        EXPECT_FLOAT_EQ(edited->direction, c.direction);
        EXPECT_EQ(edited->edgeCount, c.edgeCount);
    }
}

TEST(ArcAngles, AStartBeyondTheEndIsMirroredOnce) {
    struct Case {
        float start, end, fixedStart, fixedEnd;
    };
    // A start beyond the end becomes 360 minus itself: 300 to 90 gives 60 to 90. It happens once,
    // so 100 to 30 gives 260 to 30, still beyond the end. Equal angles get an end one degree
    // later, 45 to 46, and a pair in order is left as it is.
    for (const Case c : {Case{300, 90, 60, 90}, Case{100, 30, 260, 30}, Case{45, 45, 45, 46},
                         Case{10, 200, 10, 200}}) {
        float start = c.start, end = c.end;
        FixArcAngles(start, end);
        EXPECT_FLOAT_EQ(start, c.fixedStart) << c.start << ".." << c.end;
        EXPECT_FLOAT_EQ(end, c.fixedEnd) << c.start << ".." << c.end;
    }
}

TEST_F(ShapePanels, ArcValuesReachTheToolAndTheSelectedElipse) {
    BuildTools(scene->GetToolManager(), *site);
    // The tool belongs to the scene's tool manager; the reference is good until TearDown removes
    // the tools.
    auto& tool = *dynamic_cast<CElipseTool*>(scene->GetToolManager().FindTool(kToolEllipse));
    CArcParamDlg panel(*scene, &tool);
    // No Elipse selected: only the tool changes.
    panel.FanBox()->click();
    EXPECT_EQ(tool.fan, 0);
    Enter(&panel, CArcParamDlg::kStartAngleId, QStringLiteral("300"));
    // With 300 as the start, an end of 90 brings in the mirror rule, so the tool ends with 60 and
    // 90.
    Enter(&panel, CArcParamDlg::kEndAngleId, QStringLiteral("90"));
    EXPECT_FLOAT_EQ(tool.startAngle, 60.0f);
    EXPECT_FLOAT_EQ(tool.endAngle, 90.0f);
    // Editing the panel with nothing selected creates no object.
    EXPECT_EQ(scene->GetObjectCount(), 0);

    auto ellipse = std::make_unique<CElipseObject>();
    const RECT r{0, 0, 80, 40};
    ellipse->RebuildPath(&r);
    CElipseObject& added = *ellipse;
    scene->AddObject(std::move(ellipse));
    scene->SelectOnly(added);
    // Loading works in both directions: the panel shows the width of 80, and the tool's end angle
    // of 90 gives way to the figure's 360.
    panel.OnSceneUpdate();
    EXPECT_DOUBLE_EQ(Shown(&panel, CArcParamDlg::kWidthId), 80);
    EXPECT_FLOAT_EQ(tool.endAngle, 360.0f) << "a selected Elipse's arc becomes the tool's";
    // Leaves the click on the circle box as the only step to undo.
    scene->GetUndoManager().ClearAll();
    panel.CircleBox()->click();
    EXPECT_EQ(added.squareFlag, 1);
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(dynamic_cast<CElipseObject*>(scene->GetObjectAt(0))->squareFlag, 0);
}

TEST_F(ShapePanels, ShapeKindsShowTheirValueAndShareIt) {
    CRectangleTool tool(*site);
    CArcShapePanel panel(*scene, &tool);
    // isVisible is false for children of a hidden panel, so the label checks need the panel on
    // screen.
    panel.show();
    struct Case {
        int kind;
        bool shown;
        const char* label;
    };
    // Kinds 6 and 7 use one number under different labels. Kinds 0 and 3 come after them, so the
    // label has to be hidden again and not merely start hidden.
    for (const Case c : {Case{6, true, "Arc Angle Radius"}, Case{7, true, "Width"},
                         Case{0, false, ""}, Case{3, false, ""}}) {
        panel.KindButton(c.kind)->click();
        EXPECT_EQ(tool.shapeKind, c.kind);
        EXPECT_TRUE(panel.KindButton(c.kind)->isChecked());
        EXPECT_EQ(panel.ValueLabel()->isVisible(), c.shown) << c.kind;
        if (c.shown) {
            EXPECT_EQ(panel.ValueLabel()->text(), QString::fromLatin1(c.label));
        }
    }
    // The loop ended on kind 3, which hides the value. Kind 6 brings it back before anything is
    // typed.
    panel.KindButton(6)->click();
    Enter(&panel, CArcShapePanel::kValueId, QStringLiteral("12"));
    EXPECT_EQ(tool.cornerValue, 12);
    // Another panel, later, shows the same value.
    CArcShapePanel other(*scene, nullptr);
    // This panel has no tool to read from, so the 12 must come from a value the panels share.
    EXPECT_DOUBLE_EQ(Shown(&other, CArcShapePanel::kValueId), 12);
}

TEST_F(ShapePanels, EachShapeToolGetsItsPanelAndTheStarPanelFollowsItsDrag) {
    CStarTool star(*site);
    CFreeHandShapeTool freehand(*site);
    // A tool without a panel gives null, so the caller has to test the result.
    EXPECT_EQ(CreateShapeToolPanel(*scene, freehand), nullptr) << "the shape tool has no panel";
    // Set before the panel is built, so the 9 it shows was read from the tool.
    star.edgeCount = 9;
    std::unique_ptr<COptionPanel> panel(CreateShapeToolPanel(*scene, star));
    ASSERT_NE(dynamic_cast<CStarToolDlg*>(panel.get()), nullptr);
    EXPECT_DOUBLE_EQ(Shown(panel.get(), CStarToolDlg::kEdgeCountId), 9);
    // A first drag turns the star and sets its size: the panel shows both.
    CToolEvent event;
    event.flags = CToolEvent::kLeftButton;
    event.x = 100;
    event.y = 100;
    star.OnButtonDown(event);
    event.x = 100;
    event.y = 160;
    star.OnMouseMove(event);
    // The drag goes from (100, 100) to (100, 160), straight down, which is 90 degrees with y
    // growing downwards. Its length is 60 and the size is half of that, 30.
    EXPECT_NEAR(Shown(panel.get(), CStarToolDlg::kDirectionId), 90, 0.01);
    EXPECT_NEAR(Shown(panel.get(), CStarToolDlg::kSizeId), 30, 0.01);
    panel.reset();
    // The tool outlives its panel, so a further move must work without one. The drag is now 70
    // long and the size 35.
    event.y = 170;
    star.OnMouseMove(event); // the panel is gone: nothing shows it
    EXPECT_FLOAT_EQ(star.size, 35.0f);
}

TEST_F(ShapePanels, LineWidthReachesTheFreehandLineTool) {
    CFreeHandLineTool tool(*site);
    // Set before the panel is built, which takes its first value from the tool. The edit then
    // carries 7 the other way.
    tool.lineWidth = 3;
    CShapeToolDlg panel(*scene, &tool);
    EXPECT_EQ(panel.GetLineWidth(), 3);
    Enter(&panel, CShapeToolDlg::kLineWidthId, QStringLiteral("7"));
    EXPECT_EQ(tool.lineWidth, 7);
}

// Each panel, at the size of the tool option page, shows every number
// readable and every angle dial whole, and asks for no more than the page.
TEST_F(ShapePanels, PanelsFitThePageWithReadableValueEdits) {
    // The tool option page's own minimum size.
    const QSize page(224, 469);
    std::vector<std::unique_ptr<COptionPanel>> panels;
    panels.push_back(std::make_unique<CShapeToolDlg>(*scene, nullptr));
    panels.push_back(std::make_unique<CStarToolDlg>(*scene, nullptr));
    panels.push_back(std::make_unique<CArcParamDlg>(*scene, nullptr));
    auto shapes = std::make_unique<CArcShapePanel>(*scene, nullptr);
    // Fetched before the pointer is moved into the vector. The button stays valid because the
    // panel itself does not move.
    QAbstractButton* cornerKind = shapes->KindButton(6);
    panels.push_back(std::move(shapes));
    // Kind 6 shows the corner value, so its edit is on screen when it is measured.
    cornerKind->click();
    for (const auto& panel : panels) {
        const char* name = panel->metaObject()->className();
        EXPECT_LE(panel->minimumSizeHint().width(), page.width()) << name;
        EXPECT_LE(panel->minimumSizeHint().height(), page.height()) << name;
        panel->resize(page);
        panel->show();
        // Lets the pending layout work finish; sizes read earlier could be those from before the
        // resize.
        QApplication::processEvents();
        const auto edits = panel->findChildren<CValueEditCtrl*>();
        EXPECT_FALSE(edits.isEmpty()) << name;
        for (CValueEditCtrl* edit : edits) {
            const int id = edit->ControlId();
            EXPECT_GE(edit->Edit()->height(), 15) << name << " " << id;
            // An edit may sit inside another widget, so its corner is mapped to the panel before
            // the two rectangles are compared.
            const QRect shown = QRect(edit->mapTo(panel.get(), QPoint()), edit->size());
            EXPECT_TRUE(panel->rect().contains(shown)) << name << " " << id;
            // Only edits with a dial go further; the others give null.
            if (CAngleDial* dial = edit->Dial()) {
                // The dial widget may reach past the edit by up to 4 pixels on each side. Only the
                // inset rectangle, which stands for the circle, has to fit.
                const QRect circle = dial->geometry().adjusted(4, 4, -4, -4);
                EXPECT_TRUE(edit->rect().contains(circle)) << name << " " << id;
            }
        }
    }
}
