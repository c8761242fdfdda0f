// The particle library page of the Particle effect: the tree of presets,
// emitters and channels; a preset chosen in one undo step, none for the
// preset already there; the curve and gradient editors on the current
// emitter; the switches; the clipboard commands of the tree's menu. Then the
// user's road through the main window: the sample's star gets Particle from
// the Effect menu and another preset in the tree, and the frame rendered in
// the program equals the one the headless renderer makes of the saved
// project.
#include "app/panels/attribute_panel.h"
#include "app/panels/effect_panel.h"
#include "app/panels/effect_param_dialog.h"
#include "app/panels/particle_library_dialog.h"
#include "app/shell/main_frame.h"
#include "app/timeline/frame_edit_bar.h"
#include "app_fixture.h"
#include "effects/core/effect_ids.h"
#include "effects/core/form_effect.h"
#include "effects/sfx/particle_effect.h"
#include "figure_bytes.h"
#include "main_frame_fixture.h"
#include "rendered_frames.h"
#include "scene/clipboard.h"
#include "scene/sample_project.h"
#include "scene/undo_manager.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/graph_table_ctrl.h"
#include "ui/value_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A check box or radio button clicked on its box, where it takes clicks
// whatever its width.
void ClickBox(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

QStringList ChildTexts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

class ParticleLibraryTest : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        RegisterEffectPages();
        panel = std::make_unique<CAttributePanel>(*scene, nullptr);
        panel->resize(320, 900);
        // The sample's star, as the user finds it.
        BuildSampleProject(*scene);
        for (int i = 0; i < scene->GetObjectCount(); ++i)
            if (scene->GetObjectAt(i)->GetTypeName() == "star")
                m_starIndex = i;
        ASSERT_GE(m_starIndex, 0);
        scene->SelectOnly(*scene->GetObjectAt(m_starIndex));
        scene->SetCurrentFrame(6, true);
        scene->NotifyObservers(kHintProject);
        // Particle picked in the effect list, as the user does.
        CEffectPanelDlg& effects = *panel->FormEffectPage();
        const int index = effects.Combo()->findData(int(kParticleEffectId));
        ASSERT_GE(index, 0);
        effects.Combo()->setCurrentIndex(index);
        emit effects.Combo()->activated(index);
        page = dynamic_cast<CParticleLibraryDlg*>(effects.ParamDialog());
        ASSERT_NE(page, nullptr);
        page->SetClipboard(&clipboard);
        panel->ShowPage(EAttributePage::FormEffect);
        panel->show();
        scene->GetUndoManager().ClearAll();
    }
    void TearDown() override {
        panel.reset();
        CAppTest::TearDown();
    }
    CGraph& Star() const { return *scene->GetObjectAt(m_starIndex); }
    CParticleEffect& Effect() const {
        return *dynamic_cast<CParticleEffect*>(Star().GetFormEffect());
    }
    int UndoCount() const { return scene->GetUndoManager().GetUndoStack().GetCount(); }
    // The item as the user clicks it in the tree.
    void Click(QTreeWidgetItem* item) {
        ASSERT_NE(item, nullptr);
        QTreeWidget* tree = page->Tree();
        tree->scrollToItem(item);
        const QRect at = tree->visualItemRect(item);
        ASSERT_TRUE(at.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
        ASSERT_EQ(tree->currentItem(), item);
    }
    QTreeWidgetItem* EmitterItem(int presetId, int emitter) const {
        return CParticleLibraryDlg::ChildItem(
            page->PresetItem(presetId), CParticleLibraryDlg::kEmitterItem | uint32_t(emitter));
    }
    // The channel item (its place in the display order) under an emitter.
    QTreeWidgetItem* ChannelItem(int presetId, int emitter, int channel) const {
        return CParticleLibraryDlg::ChildItem(
            EmitterItem(presetId, emitter), CParticleLibraryDlg::kChannelItem | uint32_t(channel));
    }
    static int DisplayIndex(EParticleChannel channel) {
        const auto& order = GetParticleDisplayOrder();
        for (size_t j = 0; j < order.size(); ++j)
            if (order[j] == channel)
                return int(j);
        return -1;
    }

    int m_starIndex = -1;
    CMemoryClipboard clipboard;
    std::unique_ptr<CAttributePanel> panel;
    CParticleLibraryDlg* page = nullptr;
};

constexpr int kFireWork = 10;
constexpr int kHeavyFireSparkles = 1;

} // namespace

// The tree: the presets in the registry's order, the current one selected;
// under "Fire work" its four emitters, each with the 23 channels in display
// order, readable, and its colour gradient last.
TEST_F(ParticleLibraryTest, TheTreeListsPresetsEmittersAndChannels) {
    QTreeWidget* tree = page->Tree();
    QStringList roots;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        roots << tree->topLevelItem(i)->text(0);
    EXPECT_EQ(roots, (QStringList{"Fire work", "super colorful", "Heavy fire sparkles",
                                  "simple burst", "simple white smokes", "Explosion",
                                  "shooting star", "spinning", "shoot out", "spinners", "photon"}));
    EXPECT_EQ(tree->currentItem(), page->PresetItem(kHeavyFireSparkles));
    EXPECT_EQ(ChildTexts(page->PresetItem(kFireWork)),
              (QStringList{"Particle 0", "Particle 1", "Particle 2", "Particle 3"}));
    const QStringList channels = ChildTexts(EmitterItem(kFireWork, 3));
    ASSERT_EQ(channels.size(), kParticleChannelCount + 1);
    EXPECT_EQ(channels.mid(0, 5),
              (QStringList{"Number", "Emission Angle", "Velocity", "Life", "Size"}));
    EXPECT_EQ(
        channels.mid(17, 7),
        (QStringList{"Zoom over life", "Velocity over life", "Spin over life", "Alpha over life",
                     "Weight over life", "Motion over life", "Color Change"}));
    // Nothing is shown below the tree until a channel is chosen.
    EXPECT_TRUE(page->Graph()->isHidden());
    EXPECT_TRUE(page->GradientIcon()->isHidden());
}

// A preset chosen in the tree is one undo step; the preset already there records nothing; undo
// gives the old set back, and the page shows it.
TEST_F(ParticleLibraryTest, ChoosingAPresetIsOneStepAndTheSameOneNone) {
    const std::vector<uint8_t> before = FigureBytes(Star());
    Click(page->PresetItem(kHeavyFireSparkles));
    Click(EmitterItem(kHeavyFireSparkles, 0));
    Click(page->PresetItem(kHeavyFireSparkles));
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(FigureBytes(Star()), before);

    Click(page->PresetItem(kFireWork));
    EXPECT_EQ(UndoCount(), 2);
    CParticleSet& set = Effect().GetParticleSet();
    EXPECT_EQ(set.GetPresetId(), kFireWork);
    ASSERT_EQ(set.emitters.size(), 4u);
    EXPECT_EQ(set.emitters[3].spriteFile, "blur spikey star.gif");

    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
    EXPECT_EQ(FigureBytes(Star()), before);
    EXPECT_EQ(page->GetFormEffect(), Star().GetFormEffect());
    EXPECT_EQ(page->Tree()->currentItem(), page->PresetItem(kHeavyFireSparkles));
}

// A channel clicked under the third emitter while the first is current
// edits the first emitter's curve: a point put on the curve with the
// mouse is one step, "Reset" in the graph's menu another, which leaves one
// point; a zoom records nothing.
TEST_F(ParticleLibraryTest, TheGraphEditsTheCurrentEmittersChannel) {
    Click(page->PresetItem(kFireWork));
    Click(EmitterItem(kFireWork, 0));
    const int zoom = DisplayIndex(EParticleChannel::ZoomOverLife);
    Click(ChannelItem(kFireWork, 2, zoom));
    CGraphTableCtrl* graph = page->Graph();
    ASSERT_FALSE(graph->isHidden());
    EXPECT_EQ(page->SelectedCurveChannel(), zoom);
    EXPECT_EQ(graph->Text(), QStringLiteral("Zoom over life"));
    CParticleSet& set = Effect().GetParticleSet();
    const std::vector<uint8_t> third = WriteParticleEmitter(set.emitters[2]);
    const CCurve& first = set.emitters[0].Channel(EParticleChannel::ZoomOverLife).curve;
    ASSERT_EQ(first.GetPoints().size(), 1u);
    const int steps = UndoCount();

    // On the flat line at x = 50, where the curve holds its one value.
    const QPoint on = graph->ValueToWindow(CFPoint(50, first.GetPoints()[0].y));
    QTest::mouseClick(graph, Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(first.GetPoints().size(), 2u);
    EXPECT_EQ(UndoCount(), steps + 2);
    EXPECT_EQ(WriteParticleEmitter(set.emitters[2]), third);

    graph->RunCommand(CGraphTableCtrl::kCommandZoomInY);
    EXPECT_EQ(UndoCount(), steps + 2);
    graph->RunCommand(CGraphTableCtrl::kCommandReset);
    EXPECT_EQ(first.GetPoints().size(), 1u);
    EXPECT_EQ(UndoCount(), steps + 4);
    // Reset once more: one point already, nothing changes, nothing recorded.
    graph->RunCommand(CGraphTableCtrl::kCommandReset);
    EXPECT_EQ(UndoCount(), steps + 4);

    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    CParticleEffect& undone = Effect();
    EXPECT_EQ(undone.GetParticleSet().GetPresetId(), kFireWork);
    // The figure was replaced by its copy: the editors start over.
    EXPECT_TRUE(page->Graph()->isHidden());
}

// "Color Change" shows the current emitter's gradient; looking at it
// changes nothing; a gradient set in the swatch is one step and keeps the
// gradient's own kind and angle.
TEST_F(ParticleLibraryTest, TheGradientEditorKeepsTheGradientsKindAndAngle) {
    const std::vector<uint8_t> before = FigureBytes(Star());
    QTreeWidgetItem* colour = CParticleLibraryDlg::ChildItem(EmitterItem(kHeavyFireSparkles, 0),
                                                             CParticleLibraryDlg::kColourItem | 0u);
    Click(colour);
    ASSERT_TRUE(page->IsColourChannelSelected());
    EXPECT_FALSE(page->GradientIcon()->isHidden());
    EXPECT_EQ(FigureBytes(Star()), before);
    EXPECT_EQ(UndoCount(), 0);

    CParticleEmitter& emitter = Effect().GetParticleSet().emitters[0];
    const float angle = emitter.gradient.angle;
    const int32_t kind = emitter.gradient.shapeKind;
    CFillStyle fill = page->GradientIcon()->GetFillStyle();
    CGradientFill gradient;
    fill.GetGradient(gradient);
    gradient.colours[0] = 0xFF00FF00;
    fill.SetGradient(gradient);
    page->GradientIcon()->ChangeFillFromUser(fill);
    EXPECT_EQ(emitter.gradient.colours[0], 0xFF00FF00u);
    EXPECT_EQ(emitter.gradient.angle, angle);
    EXPECT_EQ(emitter.gradient.shapeKind, kind);
    EXPECT_EQ(UndoCount(), 2);
}

// Each switch is one undo step; undo takes it back.
TEST_F(ParticleLibraryTest, EachSwitchIsOneStep) {
    const struct {
        const char* name;
        std::function<void()> act;
        std::function<bool()> done;
    } cases[] = {
        {"hide object", [&] { ClickBox(page->HideCheck()); },
         [&] { return Effect().hideObject == 1; }},
        {"particles behind", [&] { ClickBox(page->FrontCheck()); },
         [&] { return Effect().particlesInFront == 0; }},
        {"modulate", [&] { ClickBox(page->ModulateRadio()); },
         [&] { return Effect().GetParticleSet().mixMode == kParticleMixModulate; }},
        {"single", [&] { ClickBox(page->SingleCheck()); },
         [&] { return Effect().GetParticleSet().emitters[0].single == 1; }},
        {"ellipse",
         [&] {
             page->ShapeCombo()->setCurrentIndex(kEmitEllipse);
             emit page->ShapeCombo()->activated(kEmitEllipse);
         },
         [&] { return Effect().GetParams().shape == kEmitEllipse; }},
        {"tint",
         [&] {
             CFillStyle fill;
             fill.SetSolidColour(0xFF2040C0);
             page->TintIcon()->ChangeFillFromUser(fill);
         },
         [&] { return Effect().GetParams().tintColour == 0xFF2040C0u; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->GetUndoManager().ClearAll();
        const std::vector<uint8_t> before = FigureBytes(Star());
        c.act();
        EXPECT_TRUE(c.done());
        EXPECT_EQ(UndoCount(), 2);
        ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
        EXPECT_EQ(FigureBytes(Star()), before);
    }
    // Modulate clicked when it is the mode already records nothing.
    ClickBox(page->ModulateRadio());
    const int steps = UndoCount();
    ClickBox(page->ModulateRadio());
    EXPECT_EQ(UndoCount(), steps);
}

// "Progress" sets the cycle length, which the effect's record does not
// hold: the particles change, no step is recorded.
TEST_F(ParticleLibraryTest, ProgressSetsThePeriodWithoutAStep) {
    CValueEditCtrl* progress = page->ProgressEdit();
    EXPECT_EQ(progress->GetValue(), 100.0);
    progress->Edit()->selectAll();
    QTest::keyClicks(progress->Edit(), QStringLiteral("37"));
    QTest::keyClick(progress->Edit(), Qt::Key_Return);
    EXPECT_EQ(Effect().period, 37);
    EXPECT_EQ(UndoCount(), 0);
}

// Copy and paste through "PATICLE_FMT": pasting from an empty clipboard
// changes nothing and records nothing; a paste into another emitter is one
// step that keeps its name and sprite; the same paste again records nothing.
TEST_F(ParticleLibraryTest, CopyAndPasteEmitterAttributes) {
    Click(page->PresetItem(kFireWork));
    scene->GetUndoManager().ClearAll();
    const std::vector<uint8_t> before = FigureBytes(Star());
    page->RunTreeCommand(CParticleLibraryDlg::kCommandPaste);
    EXPECT_EQ(FigureBytes(Star()), before);
    EXPECT_EQ(UndoCount(), 0);

    CParticleSet& set = Effect().GetParticleSet();
    Click(EmitterItem(kFireWork, 0));
    // Emitter 0 made to differ: its single flag.
    ClickBox(page->SingleCheck());
    page->RunTreeCommand(CParticleLibraryDlg::kCommandCopy);
    std::vector<uint8_t> held;
    ASSERT_TRUE(clipboard.GetData(kParticleClipboardFormat, held));
    EXPECT_EQ(held, WriteParticleEmitter(set.emitters[0]));

    Click(EmitterItem(kFireWork, 3));
    EXPECT_FALSE(page->SingleCheck()->isChecked());
    const int steps = UndoCount();
    page->RunTreeCommand(CParticleLibraryDlg::kCommandPaste);
    EXPECT_EQ(UndoCount(), steps + 2);
    EXPECT_EQ(set.emitters[3].single, 1);
    EXPECT_TRUE(page->SingleCheck()->isChecked());
    EXPECT_EQ(set.emitters[3].spriteFile, "blur spikey star.gif");
    EXPECT_EQ(set.emitters[3].name, "Paticle 3");
    page->RunTreeCommand(CParticleLibraryDlg::kCommandPaste);
    EXPECT_EQ(UndoCount(), steps + 2);
}

// A preset that goes keeps its edits in its preset file: chosen again, it
// brings them back.
TEST_F(ParticleLibraryTest, APresetChosenAgainBringsItsEditsBack) {
    Click(page->PresetItem(kFireWork));
    Click(EmitterItem(kFireWork, 2));
    ClickBox(page->SingleCheck());
    ASSERT_EQ(Effect().GetParticleSet().emitters[2].single, 1);
    Click(page->PresetItem(kHeavyFireSparkles));
    Click(page->PresetItem(kFireWork));
    const CParticleSet& set = Effect().GetParticleSet();
    ASSERT_EQ(set.GetPresetId(), kFireWork);
    EXPECT_EQ(set.emitters[2].single, 1);
    EXPECT_EQ(set.emitters[1].single, 0);
}

// "Read Default Attributes Set": without a default file nothing changes and
// nothing is recorded; with one, the set takes it in one step, and once it
// holds it, reading again records nothing.
TEST_F(ParticleLibraryTest, ReadingDefaultsIsAStepOnlyWhenItChangesTheSet) {
    const std::vector<uint8_t> before = FigureBytes(Star());
    page->RunTreeCommand(CParticleLibraryDlg::kCommandReadDefaults);
    EXPECT_EQ(FigureBytes(Star()), before);
    EXPECT_EQ(UndoCount(), 0);

    // A default file of the preset whose emitter keeps a single particle.
    CParticleSet& set = Effect().GetParticleSet();
    std::unique_ptr<CParticleSet> defaults = GetParticlePresetRegistry().Create(set.GetPresetId());
    CParticleParams params = Effect().GetParams();
    defaults->SetParams(&params, false);
    defaults->emitters[0].single = 1;
    std::string path = defaults->GetPresetFilePath();
    path.replace(path.size() - 4, 4, "Default.dat");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(path)).path()));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::vector<uint8_t> bytes = defaults->Write();
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    file.close();

    page->RunTreeCommand(CParticleLibraryDlg::kCommandReadDefaults);
    EXPECT_EQ(Effect().GetParticleSet().emitters[0].single, 1);
    EXPECT_TRUE(page->SingleCheck()->isChecked());
    EXPECT_EQ(UndoCount(), 2);
    page->RunTreeCommand(CParticleLibraryDlg::kCommandReadDefaults);
    EXPECT_EQ(UndoCount(), 2);
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(FigureBytes(Star()), before);
}

namespace {

class GlParticleLibrary : public CMainFrameTest {
protected:
    void SetUp() override {
        CMainFrameTest::SetUp();
        RegisterEffectPages();
        frame->resize(1280, 1000);
    }
};

} // namespace

// The user's road: the sample's star is clicked, gets Particle from the
// Effect menu, and "Explosion" is chosen in the library's tree. The frame
// shown changes, and equals the one the headless renderer makes of the
// saved project; undo gives the first frame back.
TEST_F(GlParticleLibrary, APresetChosenInTheLibraryRendersAsTheSavedProject) {
    CGraph* star = OpenSampleAndClickStar(*frame, *scene);
    ASSERT_NE(star, nullptr);

    context.runModal = [](QDialog& dialog) {
        dialog.accept();
        return int(QDialog::Accepted);
    };
    QMenu* effectMenu = nullptr;
    QAction* particle = EffectMenuAction(*frame, QStringLiteral("Particle"), &effectMenu);
    ASSERT_NE(particle, nullptr);
    particle->trigger();
    star = scene->GetCurrentObject();
    ASSERT_EQ(star->GetFormEffect()->GetId(), kParticleEffectId);
    auto* page = dynamic_cast<CParticleLibraryDlg*>(
        frame->AttributePanel()->FormEffectPage()->ParamDialog());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());

    // Some frames into the star's span, where the particles have flown.
    const int shownFrame = std::min(star->GetEndFrame() - 1, star->GetStartFrame() + 12);
    scene->SetCurrentFrame(shownFrame, true);
    QTest::qWait(20);
    const QImage withFirstPreset = RenderInProgram(*scene, shownFrame);

    QTreeWidget* tree = page->Tree();
    QTreeWidgetItem* explosion = page->PresetItem(20);
    ASSERT_NE(explosion, nullptr);
    tree->scrollToItem(explosion);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(explosion).center());
    QTest::qWait(20);
    star = scene->GetCurrentObject();
    auto* effect = dynamic_cast<CParticleEffect*>(star->GetFormEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetParticleSet().GetPresetId(), 20);

    const QImage chosen = RenderInProgram(*scene, shownFrame);
    EXPECT_GT(LargestDifference(chosen, withFirstPreset), 20) << "the new particles show";
    const std::string saved = TempPath("particle.QRV");
    ASSERT_TRUE(WriteProjectCopy(*scene, saved));
    const QImage headless = RenderFrame(saved, shownFrame, home.Path() + "/particle_");
    EXPECT_LE(LargestDifference(chosen, headless), 2);

    // A channel of the first emitter open in the graph for the picture.
    tree->expandItem(explosion);
    QTreeWidgetItem* emitter =
        CParticleLibraryDlg::ChildItem(explosion, CParticleLibraryDlg::kEmitterItem | 0u);
    ASSERT_NE(emitter, nullptr);
    tree->expandItem(emitter);
    tree->setCurrentItem(emitter);
    tree->setCurrentItem(emitter->child(0));
    QTest::qWait(50);
    EXPECT_FALSE(page->Graph()->isHidden());
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(frame->grab().save(
        QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-particle-library.png")));

    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    QTest::qWait(20);
    EXPECT_LE(LargestDifference(RenderInProgram(*scene, shownFrame), withFirstPreset), 2);
}
