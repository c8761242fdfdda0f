// The option panel base, the tool option page and the effect parameter page
// base.
#include "app/panels/effect_param_dialog.h"
#include "app/panels/tool_option_page.h"
#include "effects/core/effect_ids.h"
#include "figures/kinds/figure_factory.h"
#include "scene/scene_manager.h"
#include "scene/tool_manager.h"
#include "test_support.h"
#include "ui/value_edit.h"
#include "ui_fixture.h"

#include <QPushButton>

#include <memory>

namespace {

// Keeps the argument of every LoadFromFigure call, null included, without owning the figures. The
// default button is there because QDialog presses it on Enter, so clicks would reveal a key that
// got through.
class CRecordingPanel : public COptionPanel {
public:
    explicit CRecordingPanel(CSceneManager& scene, QWidget* parent = nullptr)
        : COptionPanel(scene, 11095, parent) {
        auto* button = new QPushButton(QStringLiteral("OK"), this);
        button->setDefault(true);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
    }
    void LoadFromFigure(CGraph* figure) override { loads.push_back(figure); }

    std::vector<CGraph*> loads;
    int clicks = 0;
};

class CRecordingTool : public CTool {
public:
    CRecordingTool() : CTool(kToolSelection) {}
    void ApplyOptionPanel(CGraph* figure) override { applied.push_back(figure); }
    std::vector<CGraph*> applied;
};

class CHintObserver : public CSceneObserver {
public:
    void OnSceneUpdate() override { ++updates; }
    int updates = 0;
};

// The temporary home is declared before the scene, so it exists when the scene is built and is
// removed after the scene is gone.
class Panels : public testing::Test {
protected:
    // The scene takes ownership, and the raw pointer stays good because moving the unique_ptr does
    // not move the figure. Selecting it makes it the figure that panels are given to load.
    CGraph* AddSelectedFigure() {
        auto figure = CreateObjectByType("Elipse");
        CGraph* raw = figure.get();
        scene->AddObject(std::move(figure));
        scene->SelectOnly(*raw);
        return raw;
    }

    CTempHome home;
    std::unique_ptr<CSceneManager> ownedScene =
        std::make_unique<CSceneManager>(SceneSettingsFiles::Ignore);
    CSceneManager* scene = ownedScene.get();
};

TEST_F(Panels, EnterAndEscNeverClosePanel) {
    CRecordingPanel panel(*scene);
    panel.show();
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        Key(&panel, key);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.clicks, 0) << "Enter does not press the default button either";
    // QDialog::Accepted is 1, so 0 shows that no key accepted the dialog.
    EXPECT_EQ(panel.result(), 0);
}

TEST_F(Panels, ReloadFollowsAttachmentAndHintList) {
    CGraph* figure = AddSelectedFigure();
    CRecordingPanel loose(*scene);
    CRecordingPanel projectOnly(*scene);
    projectOnly.Observer().Attach(scene);
    projectOnly.Observer().SetHints({kHintProject});
    CRecordingPanel every(*scene);
    every.Observer().Attach(scene);
    // kHintAll in a panel's list takes any hint, which is why this panel also hears kHintTimeline,
    // a hint it does not name. Sending kHintAll is not the same: projectOnly, which lists only
    // kHintProject, does not hear it and loads once out of three.
    every.Observer().SetHints({kHintAll, kHintProject});

    scene->NotifyObservers(nullptr, kHintTimeline);
    scene->NotifyObservers(nullptr, kHintAll);
    scene->NotifyObservers(nullptr, kHintProject);
    EXPECT_TRUE(loose.loads.empty()) << "an unattached panel hears nothing";
    EXPECT_EQ(projectOnly.loads, std::vector<CGraph*>{figure});
    EXPECT_EQ(every.loads, (std::vector<CGraph*>{figure, figure, figure}));

    scene->DeselectAll();
    // Cleared after DeselectAll, so that a load caused by the deselection itself is not counted
    // below.
    every.loads.clear();
    every.Observer().NotifyChange(kHintProject);
    EXPECT_TRUE(every.loads.empty()) << "the sender is not called back";
    projectOnly.Observer().NotifyChange(kHintProject);
    EXPECT_EQ(every.loads, std::vector<CGraph*>{nullptr}) << "nothing current: null";
}

TEST_F(Panels, ToolOptionPageHostsThePanels) {
    QWidget dock;
    dock.resize(240, 480);
    // The page must be declared after the dock. It then dies first and leaves the dock's child
    // list; the other way round, the dock would delete an object on the stack.
    CToolOptionPage page(*scene);
    ASSERT_TRUE(page.Create(&dock));
    EXPECT_EQ(page.parentWidget(), &dock);
    page.setGeometry(0, 0, 232, 469);
    dock.show();
    // The frame stays hidden and only marks the area: it fills the page, and PlacePanel gives a
    // panel its geometry.
    EXPECT_FALSE(page.Frame()->isVisible());
    EXPECT_EQ(page.Frame()->geometry(), page.rect());
    auto* panel = new CRecordingPanel(*scene);
    page.PlacePanel(panel);
    EXPECT_EQ(panel->parentWidget(), &page);
    EXPECT_EQ(panel->geometry(), page.Frame()->geometry());
    EXPECT_TRUE(panel->isVisible());
    // A panel made without a parent starts as a window, so placing it has to turn it into a plain
    // child of the page.
    EXPECT_FALSE(panel->isWindow());
}

TEST_F(Panels, PanelValuesGoBackThroughTheCurrentTool) {
    auto tool = std::make_unique<CRecordingTool>();
    CRecordingTool* raw = tool.get();
    // No call selects the tool afterwards; being the only one added is enough for it to receive
    // the panel's values.
    scene->GetToolManager().AddTool(std::move(tool));
    CGraph* figure = AddSelectedFigure();
    CHintObserver toolbox;
    // Attached after the figure is selected, so the single update counted can only come from
    // ApplyPanelToCurrentObject.
    toolbox.Attach(scene);
    toolbox.SetHints({kHintTool});
    ApplyPanelToCurrentObject(*scene);
    EXPECT_EQ(raw->applied, std::vector<CGraph*>{figure});
    EXPECT_EQ(toolbox.updates, 1);
}

// A page with one value. DoDataExchange ties edit 1020 to speed for both directions, and
// UpdateData(false) is the one that fills the edit from speed.
class CSpeedPage : public CEffectParamDialog {
public:
    explicit CSpeedPage(QWidget* parent) : CEffectParamDialog(11099, parent) {
        edit = new CValueEditCtrl(this, 1020, 0x1500);
        edit->setGeometry(0, 0, 100, 24);
        edit->SetFormat(10, 1);
    }
    void DoDataExchange(CDataExchange& dx) override { DDX_EditCtrl(dx, 1020, speed); }

    CValueEditCtrl* edit;
    float speed = 2.5f;
};

TEST_F(Panels, EffectPageEnterReadsEscRestoresAndNeitherCloses) {
    CSpeedPage page(nullptr);
    page.show();
    page.UpdateData(false);
    EXPECT_DOUBLE_EQ(page.edit->GetValue(), 2.5);
    // SetValue changes only the edit. Enter reads it into speed, 2.5 to 7.5; the 1 set next is
    // never read, so Esc writes 7.5 back over it.
    page.edit->SetValue(7.5);
    Key(&page, Qt::Key_Return);
    EXPECT_FLOAT_EQ(page.speed, 7.5f);
    page.edit->SetValue(1);
    Key(&page, Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(page.edit->GetValue(), 7.5);
    EXPECT_TRUE(page.isVisible());
}

TEST_F(Panels, EffectPagesAreFoundByKindAndId) {
    CScopedEffectPages pages;
    const auto speedPage = [](QWidget* parent) -> CEffectParamDialog* {
        return new CSpeedPage(parent);
    };
    ASSERT_TRUE(RegisterEffectPage(EEffectKind::Form, kTwistEffectId, speedPage));
    EXPECT_FALSE(RegisterEffectPage(EEffectKind::Form, 9001, speedPage))
        << "a page needs a registered effect to attach to";
    QWidget panel;
    // The page comes back as the CEffectParamDlg interface, so the test casts to the concrete
    // class to reach its parent. The panel owns it.
    CEffectParamDlg* page = CreateEffectDialog(EEffectKind::Form, kTwistEffectId, &panel);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(dynamic_cast<CSpeedPage*>(page), nullptr);
    EXPECT_EQ(dynamic_cast<CSpeedPage*>(page)->parentWidget(), &panel);
    // A page is found by kind and id together: the id registered for Form finds nothing under
    // Image.
    EXPECT_EQ(CreateEffectDialog(EEffectKind::Image, kTwistEffectId, &panel), nullptr)
        << "the other registry's id is another effect";
    EXPECT_EQ(CreateEffectDialog(EEffectKind::Form, kFlyEffectId, &panel), nullptr)
        << "an effect whose page is not built has none";
    // The refused registration of 9001 above left no entry behind.
    EXPECT_EQ(CreateEffectDialog(EEffectKind::Form, 9001, &panel), nullptr);
}

} // namespace
