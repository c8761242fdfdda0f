// The attribute side panel and its transform and transparency page, on the
// offscreen platform: what each page change does to the current figure, the
// notices that reach the pages, the undo steps of an edit and of a slider
// drag, and the user's whole road through the main window to the rendered
// frames.
#include "app/canvas/canvas_window.h"
#include "app/core/app_paths.h"
#include "app/panels/attribute_panel.h"
#include "app/panels/decoration/decoration_page.h"
#include "app/panels/decoration/decoration_sub_panels.h"
#include "app/panels/decoration/shadow_point_dialog.h"
#include "app/panels/tool_option_page.h"
#include "app/panels/toolbox_window.h"
#include "app/panels/transform_alpha_page.h"
#include "app/shell/main_frame.h"
#include "app/sound/audio_panel.h"
#include "app_fixture.h"
#include "command_runner.h"
#include "figure_bytes.h"
#include "figures/animation/key_mode.h"
#include "figures/decorations/adron.h"
#include "figures/kinds/star_object.h"
#include "gl_canvas_fixture.h"
#include "panel_clicks.h"
#include "rendered_frames.h"
#include "scene/clipboard.h"
#include "scene/sample_project.h"
#include "scene/undo_manager.h"
#include "tools/tool_table.h"
#include "ui/slider_bar.h"
#include "ui/time_edit.h"
#include "ui/value_edit.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Counts the notices of one hint.
class CHintCounter : public CSceneObserver {
public:
    CHintCounter(CSceneManager& scene, int32_t hint) {
        SetHints({hint});
        Attach(&scene);
    }
    void OnSceneUpdate() override { ++count; }
    int count = 0;
};

// Types the value into the page's edit and commits it with Enter.
void EnterValue(QWidget* page, int id, const QString& value) {
    QLineEdit* edit = FindControlAs<CValueEditCtrl>(page, id)->Edit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, value);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Types a frame number into a time edit: a double click opens its frame
// field, Enter commits.
void EnterFrames(QWidget* page, int id, int frames) {
    auto* edit = FindControlAs<CTimeEditCtrl>(page, id);
    if (!edit->InFrameEntry())
        QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(5, 5));
    CValueEdit* field = edit->FrameEdit();
    field->selectAll();
    QTest::keyClicks(field, QString::number(frames));
    QTest::keyClick(field, Qt::Key_Return);
}

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class AttributePanelTest : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        scene->SetFrameRange(0, 100);
        panel = std::make_unique<CAttributePanel>(*scene, nullptr);
        panel->resize(300, 640);
    }
    void TearDown() override {
        panel.reset();
        CAppTest::TearDown();
    }
    // A star living over frames [start, end], selected and current, that the
    // page shows.
    CGraph& AddStar(int start = 0, int end = 100) {
        auto star = std::make_unique<CStarObject>();
        star->radius = 40;
        star->SetStarParams(0.5f, 5, 0.2f, 10.0f, 1);
        star->SetSpan(start, end);
        // Values no edit shows exactly.
        CTransform2D& t = star->GetTransform();
        t.position = CFPoint(120.04f, 80.96f);
        t.scale = CFPoint(1.2345f, 0.98765f);
        t.pivot = CFPoint(3.14159f, -2.71828f);
        t.angle = 33.333f;
        star->GetOpacity() = 0.5f;
        CGraph& added = *star;
        scene->AddObject(std::move(star));
        added.PostLoad();
        scene->SelectOnly(added);
        scene->NotifyObservers(kHintProject);
        scene->GetUndoManager().ClearAll();
        return added;
    }
    CTransformAlphaPage& Page() const { return *panel->TransformPage(); }
    int UndoCount() const { return scene->GetUndoManager().GetUndoStack().GetCount(); }

    std::unique_ptr<CAttributePanel> panel;
};

} // namespace

TEST_F(AttributePanelTest, LifeSpanRequestsAreClampedToTheFigure) {
    const struct {
        int end;
        int askedStart;
        int askedEnd;
        int start;
        int endAfter;
    } cases[] = {
        {100, 50, 40, 50, 51},    // an end before the start follows it
        {100, 120, 130, 99, 130}, // a start past the end stops short of it
        {100, 100, 150, 99, 150},
        {100, 10, 60, 10, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.askedStart << ", " << c.askedEnd);
        scene->ClearProject();
        CGraph& figure = AddStar(0, c.end);
        emit Page().lifeSpanChanged(0, c.end, c.askedStart, c.askedEnd);
        EXPECT_EQ(figure.GetStartFrame(), c.start);
        EXPECT_EQ(figure.GetEndFrame(), c.endAfter);
        EXPECT_EQ(UndoCount(), 2) << "one before/after pair";
    }
}

// Times typed into the page are held to the project's 100 frames before
// they are sent; the panel then holds them to the figure.
TEST_F(AttributePanelTest, TypedTimesAreClampedToTheProject) {
    const struct {
        int start;
        int end;
        int sentStart;
        int sentEnd;
    } cases[] = {
        {150, 40, 99, 100},
        {30, 30, 30, 31},
        {20, 150, 20, 100},
        {0, 1, 0, 1},
    };
    std::vector<int> sent;
    QObject::connect(&Page(), &CAttributePage::lifeSpanChanged, panel.get(),
                     [&](int, int, int start, int end) {
                         sent = {start, end};
                     });
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ", " << c.end);
        scene->ClearProject();
        CGraph& figure = AddStar(0, 100);
        EnterFrames(&Page(), CTransformAlphaPage::kStart, c.start);
        EnterFrames(&Page(), CTransformAlphaPage::kEnd, c.end);
        EXPECT_EQ(sent, (std::vector<int>{c.sentStart, c.sentEnd}));
        EXPECT_EQ(Page().GetStart(), c.sentStart) << "the page shows what it sent";
        EXPECT_EQ(Page().GetEnd(), c.sentEnd);
        EXPECT_EQ(figure.GetStartFrame(), c.sentStart);
        EXPECT_EQ(figure.GetEndFrame(), c.sentEnd);
    }
}

TEST_F(AttributePanelTest, OpacityByteBecomesTheFiguresOpacity) {
    CGraph& figure = AddStar();
    for (const int byte : {255, 0, 128, 1}) {
        SCOPED_TRACE(byte);
        emit Page().opacityChanged(uint8_t(byte));
        EXPECT_FLOAT_EQ(figure.GetOpacity(), float(byte) / 255.0f);
    }
    scene->SetCurrentFrame(50, true);
    emit Page().opacityChanged(uint8_t(255));
    EXPECT_EQ(figure.GetOpacity(), 1.0f) << "opaque is exactly 1";
    // Keyed at the frame: the tracks give the value back there.
    figure.GetOpacity() = 0.25f;
    figure.ApplyKeys(50, KeyMode::Evaluate);
    EXPECT_EQ(figure.GetOpacity(), 1.0f);
}

// Only the figure list, canvas edits, timeline and hint 5 reload the pages.
TEST_F(AttributePanelTest, OnlyTheListedHintsReachThePages) {
    CGraph& figure = AddStar();
    const struct {
        int32_t hint;
        bool reaches;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false},
                 {4, true}, {5, true},  {6, false}, {7, true}};
    float x = 200.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        const float shown = Page().GetTransform().position.x;
        x += 1.0f;
        figure.GetTransform().position.x = x;
        scene->NotifyObservers(c.hint);
        EXPECT_EQ(Page().GetTransform().position.x, c.reaches ? x : shown);
    }
}

TEST_F(AttributePanelTest, WithoutACurrentFigureNothingChangesAndNobodyHears) {
    CGraph& figure = AddStar();
    scene->DeselectAll();
    ASSERT_EQ(scene->GetCurrentObject(), nullptr);
    const std::vector<uint8_t> before = FigureBytes(figure);
    CHintCounter heard(*scene, kHintAll);
    scene->SetModified(0);

    CAttributePage& page = Page();
    emit page.valuesChanged();
    emit page.renderModeChanged(1);
    emit page.brushChanged(CPaintBrush());
    emit page.textAttribChanged(CTextAttrib());
    emit page.transformChanged(CTransform2D());
    emit page.opacityChanged(uint8_t(3));
    emit page.lifeSpanChanged(0, 100, 20, 30);
    emit page.fillStyleChanged(CFillStyle());
    panel->NotifyFigureChanged(kHintCanvasEdit);
    EnterValue(&page, CTransformAlphaPage::kPositionX, QStringLiteral("7"));
    DragSlider(FindControlAs<CSliderCtrlEdit>(&page, CTransformAlphaPage::kTransparency), {20, 40});

    EXPECT_EQ(FigureBytes(figure), before);
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(heard.count, 0);
    EXPECT_FALSE(scene->IsModified());
}

// A value typed into one edit is one before/after pair and a key; every
// other value reaches the figure as it was, not as the edits round it.
TEST_F(AttributePanelTest, ATransformEditIsOnePairAndAKey) {
    CGraph& figure = AddStar();
    scene->SetCurrentFrame(40, true);
    scene->NotifyObservers(kHintTimeline);
    const CTransform2D was = figure.GetTransform();
    const float opacity = figure.GetOpacity();
    const std::vector<uint8_t> before = FigureBytes(figure);
    CHintCounter edited(*scene, kHintCanvasEdit);

    EnterValue(&Page(), CTransformAlphaPage::kScaleY, QStringLiteral("2.5"));
    const CTransform2D& now = figure.GetTransform();
    EXPECT_EQ(now.scale.y, 2.5f);
    EXPECT_TRUE(SameBits(now.position.x, was.position.x));
    EXPECT_TRUE(SameBits(now.position.y, was.position.y));
    EXPECT_TRUE(SameBits(now.scale.x, was.scale.x));
    EXPECT_TRUE(SameBits(now.pivot.x, was.pivot.x));
    EXPECT_TRUE(SameBits(now.pivot.y, was.pivot.y));
    EXPECT_TRUE(SameBits(now.angle, was.angle));
    EXPECT_TRUE(SameBits(figure.GetOpacity(), opacity)) << "the opacity was only viewed";
    EXPECT_EQ(UndoCount(), 2);
    EXPECT_EQ(edited.count, 1);
    EXPECT_TRUE(scene->IsModified());
    // The key at frame 40 gives the new scale back there.
    figure.GetTransform().scale.y = 9.0f;
    figure.ApplyKeys(40, KeyMode::Evaluate);
    EXPECT_EQ(figure.GetTransform().scale.y, 2.5f);

    const std::vector<uint8_t> after = FigureBytes(*scene->GetObjectAt(0));
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(FigureBytes(*scene->GetObjectAt(0)), before);
    ASSERT_EQ(scene->GetUndoManager().Redo(), 1);
    EXPECT_EQ(FigureBytes(*scene->GetObjectAt(0)), after) << "redo brings the key back too";
}

// The figure's look follows the thumb at once, but the whole drag is one
// undo step and one notice.
TEST_F(AttributePanelTest, ATransparencyDragIsOneUndoStep) {
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    CGraph& figure = AddStar();
    const std::vector<uint8_t> before = FigureBytes(figure);
    auto* slider = FindControlAs<CSliderCtrlEdit>(&Page(), CTransformAlphaPage::kTransparency);
    ASSERT_NE(slider, nullptr);
    CHintCounter edited(*scene, kHintCanvasEdit);

    const QPoint from = slider->ThumbRect().center();
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    std::vector<float> seen;
    for (const int x : {from.x() - 30, from.x() - 60, from.x() - 45}) {
        const QPoint at(x, from.y());
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        seen.push_back(figure.GetOpacity());
        EXPECT_EQ(UndoCount(), 1) << "only the before snapshot while dragging";
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(from.x() - 45, from.y()));

    EXPECT_LT(seen[0], 0.5f);
    EXPECT_LT(seen[1], seen[0]) << "the preview follows the thumb";
    EXPECT_FLOAT_EQ(figure.GetOpacity(), float(Page().GetTransparency()) / 255.0f);
    EXPECT_EQ(UndoCount(), 2);
    EXPECT_EQ(edited.count, 1);
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
    EXPECT_EQ(FigureBytes(*scene->GetObjectAt(0)), before);
}

// A figure deleted under the page (between two notices, or in the middle
// of a drag) is forgotten: nothing is written to it and no snapshot taken.
TEST_F(AttributePanelTest, APageIsUnboundFromADeletedFigure) {
    auto* slider = FindControlAs<CSliderCtrlEdit>(&Page(), CTransformAlphaPage::kTransparency);
    const struct {
        const char* name;
        bool midDrag;
    } cases[] = {{"deleted while shown", false}, {"deleted while dragged", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->ClearProject();
        AddStar();
        ASSERT_NE(Page().BoundFigure(), nullptr);
        if (c.midDrag) {
            emit slider->Command(slider->ControlId(), kNotifyChangeBegin);
            ASSERT_EQ(UndoCount(), 1);
        }
        DeleteSelected(*scene, true);
        const int steps = UndoCount();
        EXPECT_EQ(Page().BoundFigure(), nullptr);
        EXPECT_FALSE(slider->isEnabled());
        slider->SetValue(30);
        emit slider->Command(slider->ControlId(), kNotifyChanging);
        emit slider->Command(slider->ControlId(), kNotifyChangeComplete);
        EXPECT_EQ(UndoCount(), steps) << "no snapshot of a figure that is gone";
    }
}

// "Predefined Effects" keeps the panel still while its dialog runs, and
// gives it back whatever way the run ends.
TEST_F(AttributePanelTest, PredefinedEffectsLeaveThePanelEnabled) {
    int runs = 0;
    bool stillWhileRunning = false;
    panel->SetPredefinedEffectsRunner([&] {
        ++runs;
        stillWhileRunning = !panel->isEnabled();
    });
    QPushButton* button = Page().PredefinedEffectsButton();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 0) << "nothing to run it on";
    AddStar();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(stillWhileRunning);
    EXPECT_TRUE(panel->isEnabled());

    panel->SetPredefinedEffectsRunner([] { throw std::runtime_error("the dialog failed"); });
    EXPECT_THROW(panel->RunPredefinedEffects(), std::runtime_error);
    EXPECT_TRUE(panel->isEnabled());
}

// --- In the main window ------------------------------------------------------

namespace {

class AttributePanelWindow : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        frame = std::make_unique<CMainFrame>(*scene, context);
        frame->resize(1200, 900);
    }
    void TearDown() override {
        frame.reset();
        CAppTest::TearDown();
    }
    std::unique_ptr<CMainFrame> frame;
};

// The largest channel difference of two pixels.
int Difference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// How many pixels of the row through centre, outward from it, differ from
// the frame without the star: its width there.
int StarExtent(const QImage& frame, const QImage& without, const QPoint& centre) {
    constexpr int kShown = 24;
    int left = centre.x();
    while (left > 0 && Difference(frame.pixel(left - 1, centre.y()),
                                  without.pixel(left - 1, centre.y())) > kShown)
        --left;
    int right = centre.x();
    while (right + 1 < frame.width() && Difference(frame.pixel(right + 1, centre.y()),
                                                   without.pixel(right + 1, centre.y())) > kShown)
        ++right;
    return right - left + 1;
}

} // namespace

TEST_F(AttributePanelWindow, TheTransformPageShowsAfterStartUpUntilAToolIsChosen) {
    CAttributePanel* panel = frame->AttributePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->CurrentPage(), EAttributePage::TransformAlpha);
    EXPECT_TRUE(panel->TransformPage()->isVisibleTo(panel));
    EXPECT_EQ(context.toolOptionPage, panel->ToolOptionPage());

    CToolManager& tools = scene->GetToolManager();
    const struct {
        int32_t tool;
        EAttributePage page;
    } cases[] = {
        {kToolFormEffectEdit, EAttributePage::FormEffect},
        {kToolImageEffectEdit, EAttributePage::ImageEffect},
        {kToolSkirl, EAttributePage::Decoration},
        {kToolAudio, EAttributePage::Audio},
        {kToolPan, EAttributePage::ToolOption},
        {kToolSelection, EAttributePage::TransformAlpha},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_TRUE(frame->Toolbox()->SelectToolByIndex(tools.FindToolIndex(c.tool)));
        EXPECT_EQ(panel->CurrentPage(), c.page);
        EXPECT_TRUE(panel->Page(c.page)->isVisibleTo(panel));
    }
}

// The audio page sits on the panel now: a sound file chosen there and
// taken back by undo is shown as the project has it again.
TEST_F(AttributePanelWindow, TheAudioPageFollowsAnUndoneSoundFile) {
    auto* audio = frame->AttributePanel()->Page(EAttributePage::Audio);
    ASSERT_EQ(audio, static_cast<COptionPanel*>(frame->AudioPanel()));
    auto* path = audio->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(path, nullptr);
    const QString chosen = QString::fromStdString(TempPath("voice.wav"));
    path->setFocus();
    path->selectAll();
    QTest::keyClicks(path, chosen);
    QTest::keyClick(path, Qt::Key_Return);
    ASSERT_EQ(scene->GetAudioPath(), chosen.toStdString());
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(path->text(), QString());
    ASSERT_EQ(scene->GetUndoManager().Redo(), 1);
    EXPECT_EQ(path->text(), chosen);
}

// "Predefined Effects" in the window opens the key-frame presets dialog
// for the current figure, with the panel kept still until it closes.
TEST_F(AttributePanelWindow, PredefinedEffectsOpensThePresetsDialog) {
    BuildSampleProject(*scene);
    scene->SelectOnly(*scene->GetObjectAt(0));
    scene->NotifyObservers(kHintProject);
    QStringList titles;
    bool panelStill = false;
    context.runModal = [&](QDialog& dialog) {
        titles << dialog.windowTitle();
        panelStill = !frame->AttributePanel()->isEnabled();
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(frame->AttributePanel()->TransformPage()->PredefinedEffectsButton(),
                      Qt::LeftButton);
    EXPECT_EQ(titles, QStringList{QStringLiteral("Predefined KeyFrames Effect Setup")});
    EXPECT_TRUE(panelStill);
    EXPECT_TRUE(frame->AttributePanel()->isEnabled());
}

// Shown with its OpenGL canvas: on the virtual X display.
class GlAttributePanel : public AttributePanelWindow {
protected:
    // Opens the sample at frame 0 and clicks its star on the canvas; the
    // star, when the click made it current.
    CGraph* OpenAndClickTheStar() {
        EXPECT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
        scene->SetCurrentFrame(0, true);
        scene->DeselectAll();
        SettleCanvasLayout(*frame);
        frame->CanvasArea()->SetActualSize();
        QTest::qWait(50);
        CGraph* star = nullptr;
        for (int i = 0; i < scene->GetObjectCount(); ++i)
            if (scene->GetObjectAt(i)->GetTypeName() == "star")
                star = scene->GetObjectAt(i);
        if (!star || !ClickFigureOnCanvas(*frame, *scene, *star))
            return nullptr;
        return scene->GetCurrentObject() == star ? star : nullptr;
    }
    void ChooseTool(int32_t tool) {
        CToolManager& tools = scene->GetToolManager();
        ASSERT_TRUE(frame->Toolbox()->SelectToolByIndex(tools.FindToolIndex(tool)));
    }
};

// The user's road: the sample's star gets a new X and width, a fainter
// look and a shorter life through the page; each change shows in the frames
// the headless renderer makes of the saved project, and undo takes each
// back.
TEST_F(GlAttributePanel, ChangesMadeOnThePageShowInTheRenderedFrames) {
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    CTransformAlphaPage& page = *frame->AttributePanel()->TransformPage();
    CGraph* star = OpenAndClickTheStar();
    ASSERT_NE(star, nullptr);
    const POINT canvas = scene->GetCanvasSize();
    ASSERT_TRUE(page.isVisible());
    ASSERT_EQ(page.GetTransform().position.x, star->GetTransform().position.x);
    const float oldX = star->GetTransform().position.x;
    const float y = star->GetTransform().position.y;
    // Left of the old place by a third of the canvas.
    const float newX = oldX - float(canvas.x) / 3.0f;

    // The changes, and the undo steps each takes.
    const struct {
        const char* name;
        std::function<void()> make;
        int steps;
    } changes[] = {
        {"place and width",
         [&] {
             EnterValue(&page, CTransformAlphaPage::kPositionX,
                        QString::number(double(newX), 'f', 1));
             EnterValue(&page, CTransformAlphaPage::kScaleX, QStringLiteral("1.5"));
         },
         2},
        {"transparency",
         [&] {
             DragSlider(FindControlAs<CSliderCtrlEdit>(&page, CTransformAlphaPage::kTransparency),
                        {60, 40});
         },
         1},
        {"life span",
         [&] {
             EnterFrames(&page, CTransformAlphaPage::kStart, 10);
             EnterFrames(&page, CTransformAlphaPage::kEnd, 30);
         },
         2},
    };

    // The projects: without the star, then after each change.
    DeleteSelected(*scene, true);
    const std::string without = TempPath("without.QRV");
    ASSERT_TRUE(scene->SaveFile(without));
    star = OpenAndClickTheStar();
    ASSERT_NE(star, nullptr);
    std::vector<std::string> saved;
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    for (const auto& change : changes) {
        change.make();
        saved.push_back(TempPath(std::string(change.name) + ".QRV"));
        ASSERT_TRUE(scene->SaveFile(saved.back()));
        // The picture: moved, wider and fainter, before its life is cut
        // short of the frame shown.
        if (&change == &changes[1]) {
            EXPECT_TRUE(frame->grab().save(
                QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-attribute-panel-transform.png")));
        }
    }
    star = scene->GetCurrentObject();
    EXPECT_LT(star->GetOpacity(), 0.6f);
    EXPECT_EQ(star->GetStartFrame(), 10);
    EXPECT_EQ(star->GetEndFrame(), 30);

    const std::string files = home.Path() + "/frame_";
    const QImage original = RenderFrame(SampleProjectPath(), 0, files + "a");
    const QImage empty = RenderFrame(without, 0, files + "b");
    const QImage moved = RenderFrame(saved[0], 0, files + "c");
    const QImage faint = RenderFrame(saved[1], 0, files + "d");
    ASSERT_FALSE(original.isNull());
    ASSERT_EQ(moved.size(), original.size());
    const double scale = double(original.width()) / double(canvas.x);
    const QPoint oldCentre(int(oldX * scale), int(y * scale));
    const QPoint newCentre(int(newX * scale), int(y * scale));
    // Moved: the star left its place and stands at the new one.
    EXPECT_GT(Difference(original.pixel(oldCentre), moved.pixel(oldCentre)), 40);
    EXPECT_GT(Difference(empty.pixel(newCentre), moved.pixel(newCentre)), 40);
    // Wider: half as wide again along the row through its centre.
    const int wasWide = StarExtent(original, empty, oldCentre);
    const int isWide = StarExtent(moved, empty, newCentre);
    EXPECT_GT(wasWide, 20);
    EXPECT_NEAR(double(isWide) / double(wasWide), 1.5, 0.2);
    // Fainter: nearer what lies behind it.
    EXPECT_LT(Difference(empty.pixel(newCentre), faint.pixel(newCentre)),
              Difference(empty.pixel(newCentre), moved.pixel(newCentre)));
    // Its life: absent before frame 10, there at frame 20.
    EXPECT_EQ(RenderFrame(saved[2], 5, files + "e"), RenderFrame(without, 5, files + "f"));
    EXPECT_NE(RenderFrame(saved[2], 20, files + "g"), RenderFrame(without, 20, files + "h"));

    // Undo takes each change back (a save forgets the steps, so the changes
    // are made again on the sample).
    star = OpenAndClickTheStar();
    ASSERT_NE(star, nullptr);
    std::vector<std::vector<uint8_t>> stages{FigureBytes(*star)};
    for (const auto& change : changes) {
        change.make();
        stages.push_back(FigureBytes(*scene->GetCurrentObject()));
        EXPECT_NE(stages.back(), stages[stages.size() - 2]) << change.name;
    }
    CComandmanger& undo = scene->GetUndoManager();
    for (size_t i = std::size(changes); i-- > 0;) {
        SCOPED_TRACE(changes[i].name);
        for (int step = 0; step < changes[i].steps; ++step)
            ASSERT_EQ(undo.Undo(), 1);
        EXPECT_EQ(FigureBytes(*scene->GetCurrentObject()), stages[i]);
    }
    EXPECT_FALSE(undo.CanUndo());
}

namespace {

// How many pixels of two frames of one size differ by more than a trace.
int PixelsChanged(const QImage& a, const QImage& b) {
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            changed += Difference(a.pixel(x, y), b.pixel(x, y)) > 24 ? 1 : 0;
    return changed;
}

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// The user's road through both pages of the side panel: the star clicked
// on the canvas, the decoration tool's page gives it an Edge and a cast
// Shadow whose cast point is dragged in its dialog, then the selection
// tool's page makes it fainter. Each change shows in the frame the
// headless renderer makes of the saved project, and undo takes each back
// to the bytes the star had.
TEST_F(GlAttributePanel, DecorationsAndOpacityMadeInTheSidePanelShowInTheRenderedFrames) {
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    CAttributePanel& panel = *frame->AttributePanel();
    CObjectPropertyDlg& decorations = *panel.DecorationPage();
    const auto addThroughMenu = [&](const QString& name) {
        CBmpBtn* addButton = StripButton(decorations.Strip(), CObjectPropertyDlg::kAddCommand);
        // Lets what the last change queued run first: a popup open while it
        // does would close.
        QTest::qWait(20);
        ClickPanelWidget(addButton);
        ASSERT_TRUE(decorations.AddMenu()->isVisible()) << "the Add button opens the menu";
        for (QAction* action : decorations.AddMenu()->actions()) {
            if (action->text() == name) {
                action->trigger();
                decorations.AddMenu()->hide();
                return;
            }
        }
        FAIL() << "no menu entry " << name.toStdString();
    };
    const auto shadowControl = [&](int id) -> QWidget* {
        CAdronOptionDlg* sub = decorations.DecorationPanel();
        return sub && sub->Kind() == CAdron::kShadow ? sub->Control(id) : nullptr;
    };
    // The cast point dialog: the marker dragged, then OK.
    context.runModal = [&](QDialog& dialog) {
        auto* cast = dynamic_cast<CShadowPointDlg*>(&dialog);
        if (!cast)
            return int(QDialog::Rejected);
        CPointMarkerCtrl* field = cast->Field();
        const QPoint from = field->Marker(0);
        SendMouse(field, QEvent::MouseButtonPress, from, Qt::LeftButton);
        SendMouse(field, QEvent::MouseMove, from + QPoint(-15, 10), Qt::LeftButton);
        SendMouse(field, QEvent::MouseButtonRelease, from + QPoint(-30, 20), Qt::NoButton);
        return int(QDialog::Accepted);
    };

    const struct {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"edge",
         [&] {
             ChooseTool(kToolSkirl);
             ASSERT_TRUE(decorations.isVisible()) << "the decoration tool shows its page";
             decorations.List()->setCurrentRow(-1);
             addThroughMenu(QStringLiteral("Edge"));
         }},
        {"cast shadow",
         [&] {
             addThroughMenu(QStringLiteral("Shadow"));
             ASSERT_NE(shadowControl(CAdronOptionDlg::kTypeId), nullptr);
             QTest::keyClick(shadowControl(CAdronOptionDlg::kTypeId), Qt::Key_End); // "Cast"
             ASSERT_TRUE(shadowControl(CAdronOptionDlg::kCastPointId)->isEnabled());
             QTest::mouseClick(shadowControl(CAdronOptionDlg::kCastPointId), Qt::LeftButton);
         }},
        {"opacity",
         [&] {
             ChooseTool(kToolSelection);
             CTransformAlphaPage& page = *panel.TransformPage();
             ASSERT_TRUE(page.isVisible());
             DragSlider(FindControlAs<CSliderCtrlEdit>(&page, CTransformAlphaPage::kTransparency),
                        {60, 30});
         }},
    };

    // Each change saved and rendered: every frame differs from the one
    // before it around the star.
    CGraph* star = OpenAndClickTheStar();
    ASSERT_NE(star, nullptr);
    const std::string files = home.Path() + "/deco_";
    QImage previous = RenderFrame(SampleProjectPath(), 0, files + "0_");
    ASSERT_FALSE(previous.isNull());
    int index = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        if (::testing::Test::HasFatalFailure())
            return;
        if (&change == &changes[1]) {
            QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
            EXPECT_TRUE(frame->grab().save(
                QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-attribute-panel.png")));
        }
        const std::string saved = TempPath(std::string("deco") + std::to_string(++index) + ".QRV");
        ASSERT_TRUE(scene->SaveFile(saved));
        const QImage rendered = RenderFrame(saved, 0, files + std::to_string(index) + "_");
        ASSERT_EQ(rendered.size(), previous.size());
        EXPECT_GT(PixelsChanged(previous, rendered), 100);
        previous = rendered;
    }
    const auto& kinds = scene->GetCurrentObject()->decorations->decorations;
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[kinds.size() - 2]->kind, CAdron::kShadow);
    EXPECT_EQ(kinds.back()->kind, CAdron::kEdge);

    // Undo: the changes made again on the sample (a save forgets the
    // steps), then taken back one change at a time.
    star = OpenAndClickTheStar();
    ASSERT_NE(star, nullptr);
    CComandmanger& undo = scene->GetUndoManager();
    std::vector<std::vector<uint8_t>> stages{FigureBytes(*star)};
    std::vector<int> steps;
    for (const auto& change : changes) {
        // Each step is a before and an after entry on the stack.
        const int before = undo.GetUndoStack().GetCount();
        change.make();
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << change.name;
        steps.push_back((undo.GetUndoStack().GetCount() - before) / 2);
        EXPECT_GE(steps.back(), 1) << change.name;
        stages.push_back(FigureBytes(*scene->GetCurrentObject()));
        EXPECT_NE(stages.back(), stages[stages.size() - 2]) << change.name;
    }
    for (size_t i = std::size(changes); i-- > 0;) {
        SCOPED_TRACE(changes[i].name);
        for (int step = 0; step < steps[i]; ++step)
            ASSERT_EQ(undo.Undo(), 1);
        EXPECT_EQ(FigureBytes(*scene->GetCurrentObject()), stages[i]);
    }
}
