// Every panel that changes a figure, driven as a user would on the offscreen
// platform: the change is exactly one undo step, undo gives the figure its
// stored bytes back, redo brings the change again, the project is marked
// modified and the observers hear of the change once.
#include "app/panels/effect_param_dialog.h"
#include "app/panels/media_panels.h"
#include "app/panels/path_tool_panels.h"
#include "app/panels/shape_tool_panels.h"
#include "app/panels/text_input_panel.h"
#include "app/panels/tool_option_page.h"
#include "app/panels/tool_panel_presenter.h"
#include "app/panels/transition_pages.h"
#include "app_fixture.h"
#include "effects/core/effect_registry.h"
#include "figure_bytes.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/painter_object.h"
#include "figures/kinds/star_object.h"
#include "figures/kinds/text_object.h"
#include "foundation/geometry/bezier_path.h"
#include "imagefx/dissolve_crack_transitions.h"
#include "panel_clicks.h"
#include "png_file.h"
#include "scene/undo_manager.h"
#include "tools/media_tools.h"
#include "tools/paint_object_tool.h"
#include "tools/tool_table.h"
#include "ui/slider_bar.h"
#include "ui/value_edit.h"
#include "undo_step.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace {

class CProjectHintCounter : public CSceneObserver {
public:
    // The hint is set before the counter is attached to the scene, so it listens for project
    // changes from the start.
    explicit CProjectHintCounter(CSceneManager& scene) {
        SetHints({kHintProject});
        Attach(&scene);
    }
    void OnSceneUpdate() override { ++count; }
    int count = 0;
};

// Public: the table's rows reach the fixture through a reference to it.
class PanelChange : public CAppTest {
public:
    // The page goes into the context before the presenters are built from that context, and the
    // tool site exists before BuildTools takes a reference to it.
    void SetUp() override {
        CAppTest::SetUp();
        RegisterEffectPages();
        page.Create(&dock);
        context.toolOptionPage = &page;
        site = std::make_unique<CToolSite>(*scene, context.tools);
        BuildTools(scene->GetToolManager(), *site);
        presenter = std::make_unique<CToolPanelPresenter>(*scene, context);
        media = std::make_unique<CMediaToolPanels>(*scene, context);
        picture = TempPath("still.png");
        // Four bytes a pixel, all of the same value, so the order of the channels plays no part in
        // the picture.
        const std::vector<uint8_t> rgba(10 * 7 * 4, 0xC0);
        ASSERT_TRUE(WriteRgbaPng(picture, rgba.data(), 10, 7));
    }
    // The panels go first, while the scene they were built on still exists, then the tools, while
    // their site is still alive. The fields themselves are destroyed after TearDown, which would
    // be too late for this order.
    void TearDown() override {
        effectPage.reset();
        media.reset();
        presenter.reset();
        scene->GetToolManager().RemoveAll();
        CAppTest::TearDown();
    }

    // The figure is selected because the panels act on the selection. The reference is taken
    // before ownership moves to the scene and still points to the same figure afterwards.
    CGraph& AddSelected(std::unique_ptr<CGraph> figure) {
        CGraph& added = *figure;
        scene->AddObject(std::move(figure));
        added.PostLoad();
        scene->SelectOnly(added);
        return added;
    }
    CGraph& AddStar() {
        auto star = std::make_unique<CStarObject>();
        star->radius = 40;
        star->SetStarParams(0.5f, 5, 0.2f, 10.0f, 1);
        return AddSelected(std::move(star));
    }
    CGraph& AddEllipse() {
        auto ellipse = std::make_unique<CElipseObject>();
        const RECT rect{0, 0, 60, 40};
        ellipse->RebuildPath(&rect);
        ellipse->SetSpan(0, 40);
        return AddSelected(std::move(ellipse));
    }
    // The pixel block is laid around the origin: 8 by 6 pixels give the rectangle -4, -3, 4, 3,
    // from which the paint area tests start. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    CGraph& AddPainter() {
        auto painter = std::make_unique<CPainterObject>();
        const std::vector<uint32_t> pixels(8 * 6, 0xFF336699);
        EXPECT_TRUE(painter->SetPixels(pixels.data(), 8, 6));
        return AddSelected(std::move(painter));
    }
    CGraph& AddCurver() {
        CBezierPath path;
        path.SetRelativeNodes(
            {CornerNode(-40, -30), CornerNode(40, -30), CornerNode(40, 30), CornerNode(-40, 30)});
        path.SetClosed(1);
        return AddSelected(std::make_unique<CCurverObject>(path, 1));
    }
    CGraph& AddText() {
        auto text = std::make_unique<CTextObject>();
        CTextAttrib attrib;
        attrib.text = "Panel";
        attrib.fontStyle.faceName = "Liberation Sans";
        attrib.fontStyle.width = attrib.fontStyle.height = 40;
        text->SetTextAttrib(attrib);
        return AddSelected(std::move(text));
    }
    // CreateImageFigure puts the figure into the scene itself and returns a plain pointer, so this
    // helper does not go through AddSelected and has just the selection left to do.
    CGraph& AddImage() {
        CGraph* image = CreateImageFigure(*scene, picture, 0, 40, RECT{0, 0, 0, 0});
        EXPECT_NE(image, nullptr);
        scene->SelectOnly(*image);
        return *image;
    }
    // An Elipse with the Dissolve transition.
    CGraph& AddDissolvingEllipse() {
        // The ellipse is in the scene before it gets its effect. The table test clears the history
        // after this helper, so neither action counts as the panel's step.
        CGraph& figure = AddEllipse();
        figure.SetImageEffect(CreateImageEffect(kDissolveEffectId), nullptr);
        return figure;
    }
    // The widget given to the page is held in the fixture, because the page must outlive this
    // call. The result is null when the effect's dialog is of another kind, which the caller
    // checks.
    CTransitionPage* TransitionPage(CGraph& figure) {
        effectPage = std::make_unique<QWidget>();
        return dynamic_cast<CTransitionPage*>(
            figure.GetImageEffect()->CreateParamDialog(effectPage.get()));
    }
    // Returns the panel shown for the current tool, so the tool must be selected first. A panel of
    // another class records a failure and gives null. The image panel is not found here but
    // through media.
    template <class Panel> Panel* ToolPanel() {
        auto* panel = qobject_cast<Panel*>(presenter->Panel());
        EXPECT_NE(panel, nullptr);
        return panel;
    }
    // Types the value into the panel's edit and commits it with Enter.
    static void Enter(QWidget* panel, int id, const QString& value) {
        QLineEdit* edit = FindControlAs<CValueEditCtrl>(panel, id)->Edit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, value);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Declared before page, so it is destroyed after it. The page is a field and not a heap
    // object, and a dock destroyed first would try to delete it as its child.
    QWidget dock;
    // Built together with the fixture, before SetUp runs, so it relies on the base class having
    // made the scene in its constructor.
    CToolOptionPage page{*scene};
    std::unique_ptr<CToolSite> site;
    std::unique_ptr<CToolPanelPresenter> presenter;
    std::unique_ptr<CMediaToolPanels> media;
    std::unique_ptr<QWidget> effectPage;
    std::string picture;
};

struct PanelCase {
    const char* name;
    // A pointer to a member function fits here, since std::function passes the first argument as
    // the object to call it on.
    std::function<CGraph&(PanelChange&)> add;
    // The tool whose panel shows, made current after the figure is added; 0
    // for none.
    int tool;
    // What the user does on the panel.
    std::function<void(PanelChange&, CGraph&)> act;
};

} // namespace

// Each row starts from an emptied project, saves the figure's bytes, acts on the panel once and
// compares. A new panel is covered by adding a row.
TEST_F(PanelChange, AChangeThroughAPanelIsOneUndoStepToldOnce) {
    const PanelCase cases[] = {
        {"star size", &PanelChange::AddStar, kToolStar,
         [](PanelChange& t, CGraph&) {
             Enter(t.ToolPanel<CStarToolDlg>(), CStarToolDlg::kSizeId, QStringLiteral("60"));
         }},
        {"arc fan", &PanelChange::AddEllipse, kToolEllipse,
         [](PanelChange& t, CGraph&) { t.ToolPanel<CArcParamDlg>()->FanBox()->click(); }},
        {"image clip", &PanelChange::AddImage, kToolImage,
         [](PanelChange& t, CGraph&) {
             Enter(t.media->Panel(), CImageObjectDlg::kClipRight, QStringLiteral("6"));
         }},
        {"curve closed", &PanelChange::AddCurver, kToolCurve,
         [](PanelChange& t, CGraph&) {
             ClickPanelWidget(
                 StripButton(t.ToolPanel<CCurverToolDlg>()->Strip(), CCurverToolDlg::kCloseCurve));
         }},
        {"mask softness", &PanelChange::AddCurver, kToolMask,
         [](PanelChange& t, CGraph&) {
             Enter(t.ToolPanel<CMaskOptionPanel>(), CMaskOptionPanel::kSoftnessId,
                   QStringLiteral("9"));
         }},
        {"paint area", &PanelChange::AddPainter, kToolPaintObject,
         [](PanelChange& t, CGraph&) {
             // The block starts at -4, so a right edge of 9 makes it 13 wide, well over the
             // minimum of four, and no corrected edge mixes into the result.
             Enter(t.ToolPanel<CPaintAreaPanel>(), CPaintAreaPanel::kRightId, QStringLiteral("9"));
         }},
        {"paint layer name", &PanelChange::AddPainter, kToolPaintObject,
         [](PanelChange& t, CGraph&) {
             QLineEdit* name = t.ToolPanel<CPaintAreaPanel>()->NameEdit();
             name->setFocus();
             // Nothing is selected first, because a new Painter's name is empty and there is no
             // old text to replace.
             QTest::keyClicks(name, QStringLiteral("sky"));
             QTest::keyClick(name, Qt::Key_Return);
         }},
        {"text arrangement", &PanelChange::AddText, kToolTextArrange,
         [](PanelChange& t, CGraph&) {
             ClickPanelWidget(StripButton(t.ToolPanel<CTextToolDlg>()->ArrangementStrip(),
                                          CTextToolDlg::kFirstArrangement + 1));
         }},
        {"text bold", &PanelChange::AddText, kToolText,
         [](PanelChange& t, CGraph&) {
             ClickPanelWidget(t.ToolPanel<CTextInputPanel>()->Button(CTextInputPanel::kBold));
         }},
        {"transition slider", &PanelChange::AddDissolvingEllipse, 0,
         [](PanelChange& t, CGraph& figure) {
             CTransitionPage* page = t.TransitionPage(figure);
             ASSERT_NE(page, nullptr);
             auto* slider = FindControlAs<CSliderCtrlEdit>(page, 1278);
             ASSERT_NE(slider, nullptr);
             // A drag through two values, as the slider reports it.
             emit slider->Command(slider->ControlId(), kNotifyChangeBegin);
             // Two values are set between the begin and complete notices, yet the row must still
             // end with one undo step and one notice to the observers, not one for each value.
             slider->SetValue(40);
             emit slider->Command(slider->ControlId(), kNotifyChanging);
             slider->SetValue(90);
             emit slider->Command(slider->ControlId(), kNotifyChanging);
             emit slider->Command(slider->ControlId(), kNotifyChangeComplete);
         }},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaving the last row's tool first makes the next choice a real change, even where two
        // rows in turn use the same tool, as the two paint rows do.
        scene->GetToolManager().SelectToolById(kToolSelection);
        scene->ClearProject();
        CGraph& figure = c.add(*this);
        if (c.tool)
            scene->GetToolManager().SelectToolById(c.tool);
        CComandmanger& undo = scene->GetUndoManager();
        // Adding the figure and choosing the tool belong to the preparation. The history and the
        // modified flag are reset here so that what is found later comes from the panel.
        undo.ClearAll();
        scene->SetModified(0);
        const std::vector<uint8_t> before = FigureBytes(figure);
        // Created after the preparation and anew for each row, so its count starts at 0 and covers
        // the panel's action alone.
        CProjectHintCounter observer(*scene);

        c.act(*this, figure);
        ASSERT_EQ(scene->GetObjectCount(), 1);
        // Read from the scene and not through figure, because a change may put another object in
        // the figure's place. The check for one object above keeps index 0 valid.
        const std::vector<uint8_t> after = FigureBytes(*scene->GetObjectAt(0));
        EXPECT_NE(after, before) << "the panel changed the figure";
        EXPECT_EQ(observer.count, 1) << "the observers heard of the change once";
        EXPECT_TRUE(scene->IsModified());
        ExpectOneUndoStep(*scene, before, after);
        // The transition page goes before the next row clears the project, and with it the figure
        // whose effect the page edits.
        effectPage.reset();
    }
}

// The paint area panel: nothing changes while a value is typed; a left edge
// typed past the right one widens the area to four pixels and shows the
// corrected right edge; the typed name, trimmed, names the layer and
// the tool's next Painter.
TEST_F(PanelChange, ThePaintAreaPanelKeepsAreasFourPixelsWide) {
    // The page as the program docks it.
    dock.resize(224, 469);
    page.resize(224, 469);
    dock.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
    auto& painter = dynamic_cast<CPainterObject&>(AddPainter()); // block (-4, -3, 4, 3)
    scene->GetToolManager().SelectToolById(kToolPaintObject);
    auto* panel = ToolPanel<CPaintAreaPanel>();
    ASSERT_NE(panel, nullptr);
    panel->OnSceneUpdate();
    EXPECT_EQ(FindControlAs<CValueEditCtrl>(panel, CPaintAreaPanel::kRightId)->GetValue(), 4.0);

    // Typed by hand instead of through Enter, because the block has to be checked between the keys
    // and Return.
    QLineEdit* right = FindControlAs<CValueEditCtrl>(panel, CPaintAreaPanel::kRightId)->Edit();
    right->setFocus();
    right->selectAll();
    QTest::keyClicks(right, QStringLiteral("6"));
    EXPECT_TRUE((painter.GetBlockRect() == RECT{-4, -3, 4, 3})) << "typing changes nothing yet";
    QTest::keyClick(right, Qt::Key_Return);
    EXPECT_TRUE((painter.GetBlockRect() == RECT{-4, -3, 6, 3}));

    // Right is 6 at this point, so a left of 5 would leave a width of 1. The left edge is kept as
    // typed and right moves to 5 + 4 = 9.
    Enter(panel, CPaintAreaPanel::kLeftId, QStringLiteral("5"));
    EXPECT_TRUE((painter.GetBlockRect() == RECT{5, -3, 9, 3})) << "right raised to left + 4";
    EXPECT_EQ(FindControlAs<CValueEditCtrl>(panel, CPaintAreaPanel::kRightId)->GetValue(), 9.0);

    QLineEdit* name = panel->NameEdit();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("  sky "));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(painter.GetName(), "sky");
    auto* tool =
        dynamic_cast<CPaintObjectTool*>(scene->GetToolManager().FindTool(kToolPaintObject));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetName(), "sky");
    // Saving a picture does not create its folder, so the folder is made first; mkpath also
    // succeeds when it is already there.
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(
        dock.grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/panel-paint-area.png")));
}

// The star panel on the shown tool option page: the user types a new size
// and the selected star takes it in one step; the screenshot of the page is
// kept as a test artifact.
TEST_F(PanelChange, TheStarPanelOnTheToolOptionPageChangesTheSelectedStar) {
    // The page as the program docks it, shown before the tool is chosen.
    dock.resize(224, 469);
    page.resize(224, 469);
    dock.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
    AddStar();
    scene->GetToolManager().SelectToolById(kToolStar);
    auto* panel = ToolPanel<CStarToolDlg>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), &page);
    // A Qt widget is visible only when its parents are shown too, so this check depends on the
    // dock shown above.
    EXPECT_TRUE(panel->isVisible());
    panel->OnSceneUpdate();
    // Adding the star leaves entries in the history, which would otherwise be part of the count
    // checked below.
    scene->GetUndoManager().ClearAll();

    Enter(panel, CStarToolDlg::kEdgeCountId, QStringLiteral("9"));
    auto& changed = dynamic_cast<CStarObject&>(*scene->GetObjectAt(0));
    EXPECT_EQ(changed.edgeCount, 9);
    EXPECT_FLOAT_EQ(changed.radius, 40.0f) << "the other values stay the star's";
    EXPECT_EQ(FindControlAs<CValueEditCtrl>(panel, CStarToolDlg::kEdgeCountId)->GetValue(), 9.0);
    // One undo step takes two entries on the stack, so a count of 2 means a single change.
    EXPECT_EQ(scene->GetUndoManager().GetUndoStack().GetCount(), 2);

    EXPECT_TRUE(
        dock.grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/panel-change-star.png")));
}
