// The decoration page standing alone on a scene, driven as a user would on
// the offscreen platform: the list's add, delete and move, the sub-panels,
// the border, the list's fills and the skew, each one undo step announced
// once; picture figures; live dialogs cancelled after a drag; a figure
// deleted under the page; and the user's whole road through the sample
// project to the rendered frame.
#include "app/panels/decoration/decoration_page.h"
#include "app/panels/decoration/decoration_sub_panels.h"
#include "app/panels/decoration/eye_light_dialog.h"
#include "app/panels/decoration/shadow_point_dialog.h"
#include "app_fixture.h"
#include "command_runner.h"
#include "figure_bytes.h"
#include "figures/decorations/adron.h"
#include "figures/kinds/star_object.h"
#include "panel_clicks.h"
#include "png_file.h"
#include "scene/undo_manager.h"
#include "tools/media_tools.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/slider_bar.h"
#include "ui/value_edit.h"
#include "undo_step.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The held argument is the button state after the event, so a press and the moves of a drag pass
// Qt::LeftButton and the release passes Qt::NoButton. sendEvent delivers at once, so the widget
// has reacted by the time this returns.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Works on a real scene and a real page: helpers press the page's widgets, and tests compare the
// figure's own data with what the page shows. The scene, the collected reports and the app context
// come from CAppTest. Nothing here connects the page to that context, so a test that needs a modal
// dialog run must call SetAppContext itself.
class DecorationPage : public CAppTest {
public:
    // A star with decorations of the kinds given, selected and shown on the
    // page.
    CGraph& AddStar(const std::vector<int>& kinds) {
        auto star = std::make_unique<CStarObject>();
        star->radius = 40;
        star->SetStarParams(0.5f, 5, 0.2f, 10.0f, 1);
        // The constructor's own decorations go first, so that the list holds exactly the kinds
        // asked for and rows in the tests equal indexes into them.
        star->decorations->decorations.clear();
        for (int kind : kinds)
            star->decorations->decorations.push_back(CreateAdron(kind));
        // The reference is taken before the move, because star is null once the scene owns the
        // figure.
        CGraph& added = *star;
        scene->AddObject(std::move(star));
        added.PostLoad();
        scene->SelectOnly(added);
        // The page gets the figure directly here, after its decorations are complete. The sample
        // project test lets the page find the selected figure through OnSceneUpdate instead.
        page.LoadFromFigure(&added);
        return added;
    }
    // Reads the figure itself, while Names reads the list widget, so comparing both with one
    // expectation shows whether the page and the figure have drifted apart.
    std::vector<int> Kinds(CGraph& figure) const {
        std::vector<int> kinds;
        for (const auto& decoration : figure.decorations->decorations)
            kinds.push_back(decoration->kind);
        return kinds;
    }
    std::vector<QString> Names() const {
        std::vector<QString> names;
        for (int row = 0; row < page.List()->count(); ++row)
            names.push_back(page.List()->item(row)->text());
        return names;
    }
    // Row -1 clears the selection, which is how a case asks for an Add with nothing selected.
    void Select(int row) { page.List()->setCurrentRow(row); }
    // The Add button, then the menu's entry of the kind's name.
    void AddThroughMenu(const QString& name) {
        ClickPanelWidget(StripButton(page.Strip(), CObjectPropertyDlg::kAddCommand));
        // A failed ASSERT or FAIL in this helper returns from the helper alone. The calling test
        // is marked as failed but runs on.
        ASSERT_TRUE(page.AddMenu()->isVisible()) << "the Add button opens the menu";
        for (QAction* action : page.AddMenu()->actions()) {
            if (action->text() == name) {
                // trigger() runs the entry's action without closing the popup as a mouse click
                // would, so the menu is hidden by hand before the next call opens it again.
                action->trigger();
                page.AddMenu()->hide();
                return;
            }
        }
        FAIL() << "no menu entry " << name.toStdString();
    }
    void Strip(int command) { ClickPanelWidget(StripButton(page.Strip(), command)); }
    // Types the value into the edit and commits it with Enter.
    static void Enter(QWidget* edit, const QString& value) {
        // The widget must be a CValueEditCtrl: the cast gives null for any other type and for a
        // missing control, and the result is used unchecked.
        QLineEdit* line = qobject_cast<CValueEditCtrl*>(edit)->Edit();
        line->setFocus();
        // Selecting the old text makes the typed keys replace it. Otherwise typing 90 into an edit
        // that shows 45 would leave a mixture of both.
        line->selectAll();
        QTest::keyClicks(line, value);
        QTest::keyClick(line, Qt::Key_Return);
    }
    QWidget* SubControl(int id) const {
        // Asks the page for its current sub-panel at each call rather than keeping a pointer,
        // since the panel depends on the selected decoration. Without a panel the result is null.
        return page.DecorationPanel() ? page.DecorationPanel()->Control(id) : nullptr;
    }
    QWidget* BorderControl(int id) const {
        return page.BorderPanel() ? page.BorderPanel()->Control(id) : nullptr;
    }

    // Initialised from *scene, so the base class must have made the scene in its constructor.
    // Creating it in SetUp would be too late, because that runs after the members are built.
    CObjectPropertyDlg page{*scene, nullptr};
};

} // namespace

// Every case starts from face, edge, shadow on an emptied project and makes one user action. Then
// the figure's kinds, the names in the list, the current row and the open sub-panel must all
// agree.
TEST_F(DecorationPage, AddDeleteAndMoveKeepTheListAndTheSelectionInStep) {
    const int face = CAdron::kFace, edge = CAdron::kEdge, shadow = CAdron::kShadow,
              pipe = CAdron::kPipe;
    struct Case {
        const char* name;
        // The row selected before the action, or -1 for none.
        int selected;
        std::function<void(DecorationPage&)> act;
        std::vector<int> kinds;
        // Also used as an index into kinds, so it has to be a valid row even where the case began
        // without a selection.
        int selectedAfter;
    };
    // An added decoration takes the selected row and pushes that one down: with row 2 selected the
    // pipe becomes row 2 and the shadow row 3. With no selection it goes to the end, row 3. Either
    // way the newcomer is selected. Deleting row 2 of three leaves rows 0 and 1, so the selection
    // falls back to 1. A move takes the selection along with the decoration.
    const Case cases[] = {
        {"add with the third selected inserts third",
         2,
         [](DecorationPage& t) { t.AddThroughMenu(QStringLiteral("Pipe")); },
         {face, edge, pipe, shadow},
         2},
        {"add without a selection appends",
         -1,
         [](DecorationPage& t) { t.AddThroughMenu(QStringLiteral("Pipe")); },
         {face, edge, shadow, pipe},
         3},
        {"delete the last selects the new last",
         2,
         [](DecorationPage& t) { t.Strip(CObjectPropertyDlg::kDeleteCommand); },
         {face, edge},
         1},
        {"delete the first keeps the place",
         0,
         [](DecorationPage& t) { t.Strip(CObjectPropertyDlg::kDeleteCommand); },
         {edge, shadow},
         0},
        {"front moves one towards the start",
         1,
         [](DecorationPage& t) { t.Strip(CObjectPropertyDlg::kFrontCommand); },
         {edge, face, shadow},
         0},
        {"back moves one towards the end",
         1,
         [](DecorationPage& t) { t.Strip(CObjectPropertyDlg::kBackCommand); },
         {face, shadow, edge},
         2},
        {"front of the first does nothing",
         0,
         [](DecorationPage& t) { t.Strip(CObjectPropertyDlg::kFrontCommand); },
         {face, edge, shadow},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the star of the case before, so that each case has a single figure in the scene.
        scene->ClearProject();
        CGraph& star = AddStar({face, edge, shadow});
        Select(c.selected);
        c.act(*this);
        EXPECT_EQ(Kinds(star), c.kinds);
        // The expected names come from the page's own NameOfKind, so this checks the order of the
        // rows and not the wording of the names.
        std::vector<QString> expected;
        for (int kind : c.kinds)
            expected.push_back(CObjectPropertyDlg::NameOfKind(kind));
        EXPECT_EQ(Names(), expected) << "the list shows the decorations in order";
        EXPECT_EQ(page.List()->currentRow(), c.selectedAfter);
        // Stops here if no panel is open, since the next check dereferences it.
        ASSERT_NE(page.DecorationPanel(), nullptr);
        EXPECT_EQ(page.DecorationPanel()->Kind(), c.kinds[size_t(c.selectedAfter)])
            << "the sub-panel is the selected decoration's";
    }
}

// Checks the picture word and the tip of each button, then renders the buttons and examines the
// pixels, so a button that names a picture but draws none still fails.
TEST_F(DecorationPage, TheStripButtonsShowTheProgramsPictures) {
    AddStar({CAdron::kFace, CAdron::kEdge});
    // The page is sized and shown and its events are processed first, so that the layout has given
    // the buttons their real sizes before they are rendered.
    page.resize(page.sizeHint());
    page.show();
    QCoreApplication::processEvents();
    const struct {
        int command;
        const char* word;
        const char* tip;
    } cases[] = {{CObjectPropertyDlg::kAddCommand, "ADRON_ADD", "Add Decoration"},
                 {CObjectPropertyDlg::kDeleteCommand, "ADRON_DELETE", "Delete Decoration"},
                 {CObjectPropertyDlg::kFrontCommand, "ADRON_MOVEFRONT", "Move Decoration Front"},
                 {CObjectPropertyDlg::kBackCommand, "ADRON_MOVEBACK", "Move Decoration Back"}};
    std::vector<QImage> shots;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        CBmpBtn* button = StripButton(page.Strip(), c.command);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled());
        // The word is compared in upper case, so its spelling in the program may differ in case.
        EXPECT_EQ(button->ProgramPictureWord().toUpper(), QString::fromLatin1(c.word));
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.tip));
        // Drawn at twice the size, the picture is coloured, not a plain
        // grey mark: some pixels have a clear hue.
        QPixmap shot(button->size() * 2);
        // With a ratio of 2 the pixmap's logical size equals the button's while it holds four
        // times the pixels: a 20 by 20 button is drawn on 40 by 40. Without it the button would
        // cover just a quarter of the pixmap.
        shot.setDevicePixelRatio(2);
        // White has no saturation, so background that the button leaves unpainted does not count
        // as coloured below.
        shot.fill(Qt::white);
        button->render(&shot);
        const QImage image = shot.toImage();
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                // The comparison adds 1 for a pixel that passes. Greys have saturation 0 and fail
                // the first test; the second drops nearly black pixels, whose hue can't be seen.
                coloured += colour.hsvSaturation() > 80 && colour.value() > 60;
            }
        // More than a twentieth of the pixels must be coloured: of 40 by 40, which is 1600, at
        // least 81.
        EXPECT_GT(coloured, image.width() * image.height() / 20);
        shots.push_back(image);
    }
    // Four different pictures.
    for (size_t i = 0; i < shots.size(); ++i)
        for (size_t j = i + 1; j < shots.size(); ++j)
            EXPECT_NE(shots[i], shots[j]) << i << " and " << j;
    // save() does not create folders, so the artifact folder has to exist before the picture is
    // written.
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    QPixmap strip(page.Strip()->size() * 2);
    strip.setDevicePixelRatio(2);
    strip.fill(Qt::white);
    page.Strip()->render(&strip);
    EXPECT_TRUE(strip.save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/decoration-strip-2x.png")));
}

// Deleting from a list of one must be refused with a single message, leaving the figure's bytes
// and the undo list as they were.
TEST_F(DecorationPage, TheLastDecorationIsNotDeleted) {
    CGraph& star = AddStar({CAdron::kEdge});
    const std::vector<uint8_t> before = FigureBytes(star);
    Strip(CObjectPropertyDlg::kDeleteCommand);
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, "There is at least one decoration!");
    EXPECT_EQ(FigureBytes(star), before);
    // The undo list is not cleared beforehand, so this also relies on AddStar leaving no undo step
    // of its own.
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
}

TEST_F(DecorationPage, APictureFigureEmptiesTheListAndDisablesItsControls) {
    AddStar({CAdron::kFace, CAdron::kEdge});
    // Makes sure the list was filled, so that the count of 0 further down shows that the page
    // emptied it.
    ASSERT_EQ(page.List()->count(), 2);
    const std::string picture = TempPath("still.png");
    // Four bytes for each of 10 by 7 pixels, 280 in all, which must match the size passed to
    // WriteRgbaPng.
    const std::vector<uint8_t> rgba(10 * 7 * 4, 0xC0);
    ASSERT_TRUE(WriteRgbaPng(picture, rgba.data(), 10, 7));
    CGraph* image = CreateImageFigure(*scene, picture, 0, 40, RECT{0, 0, 0, 0});
    ASSERT_NE(image, nullptr);
    scene->SelectOnly(*image);
    // Taken before the page loads the figure, so that anything written while filling the controls
    // would show up as a difference.
    const std::vector<uint8_t> before = FigureBytes(*image);

    page.LoadFromFigure(image);
    EXPECT_EQ(page.List()->count(), 0);
    EXPECT_EQ(page.DecorationPanel(), nullptr);
    const int disabled[] = {CObjectPropertyDlg::kBackgroundId,
                            CObjectPropertyDlg::kMaskId,
                            CObjectPropertyDlg::kTextureId,
                            CObjectPropertyDlg::kMaskTransparencyId,
                            CObjectPropertyDlg::kTextureTransparencyId,
                            CObjectPropertyDlg::kSkirlXId,
                            CObjectPropertyDlg::kSkirlYId,
                            CObjectPropertyDlg::kTrapeziaTopId,
                            CObjectPropertyDlg::kTrapeziaBottomId};
    for (int id : disabled) {
        SCOPED_TRACE(id);
        ASSERT_NE(FindControl(&page, id), nullptr);
        EXPECT_FALSE(FindControl(&page, id)->isEnabled());
    }
    EXPECT_FALSE(page.BorderCombo()->isEnabled());
    EXPECT_FALSE(StripButton(page.Strip(), CObjectPropertyDlg::kAddCommand)->isEnabled());
    EXPECT_EQ(FigureBytes(*image), before) << "showing the figure wrote nothing into it";

    // A figure that takes decorations enables them again.
    AddStar({CAdron::kFace});
    EXPECT_TRUE(FindControl(&page, CObjectPropertyDlg::kBackgroundId)->isEnabled());
    EXPECT_TRUE(page.BorderCombo()->isEnabled());
}

TEST_F(DecorationPage, EachChangeIsOneUndoStepAnnouncedOnce) {
    using Page = CObjectPropertyDlg;
    struct Case {
        const char* name;
        int selected;
        // Left empty by most cases, and an empty std::function tests as false, so the loop skips
        // it.
        std::function<void(DecorationPage&)> act;
        // What the user did before (a border chosen), not part of the step.
        std::function<void(DecorationPage&)> prepare = nullptr;
    };
    // For 80 this reports 40 and 80 as changing and then one completion. The loop expects a single
    // announcement and one undo step for the three notifications, so a page that recorded each
    // changing value would fail.
    const auto slider = [](DecorationPage& t, int id, int value) {
        auto* bar = FindControlAs<CSliderCtrlBar>(&t.page, id);
        // A drag through two values, reported as the slider reports it.
        bar->SetValue(value / 2);
        emit bar->Notify(id, kSliderNotifyChanging);
        bar->SetValue(value);
        emit bar->Notify(id, kSliderNotifyChanging);
        emit bar->Notify(id, kSliderNotifyComplete);
    };
    // The selected rows refer to the star built in the loop: 0 face, 1 edge, 2 shadow, 3 frame, 4
    // brush, 5 pipe. Changing that order means changing the rows here, because the control ids are
    // looked up in the selected decoration's sub-panel.
    const Case cases[] = {
        {"edge length", 1,
         [](DecorationPage& t) {
             Enter(t.SubControl(CAdronOptionDlg::kLengthId), QStringLiteral("12.5"));
         }},
        {"edge type", 1,
         [](DecorationPage& t) {
             QTest::keyClick(t.SubControl(CAdronOptionDlg::kTypeId), Qt::Key_Down);
         }},
        {"shadow direction", 2,
         [](DecorationPage& t) {
             Enter(t.SubControl(CAdronOptionDlg::kDirectionId), QStringLiteral("90"));
         }},
        {"face softness", 0,
         [](DecorationPage& t) {
             Enter(t.SubControl(CAdronOptionDlg::kSoftnessId), QStringLiteral("7"));
         }},
        {"show", 0,
         [](DecorationPage& t) {
             qobject_cast<QCheckBox*>(t.SubControl(CAdronOptionDlg::kShowId))->click();
         }},
        {"decoration colour", 1,
         [](DecorationPage& t) {
             CFillStyle fill;
             fill.SetSolidColour(0xff123456);
             qobject_cast<CColorIconCtrl*>(t.SubControl(CAdronOptionDlg::kColourId))
                 ->ChangeFillFromUser(fill);
         }},
        {"border kind", 1,
         [](DecorationPage& t) { QTest::keyClick(t.page.BorderCombo(), Qt::Key_Down); }},
        {"background", 0,
         [](DecorationPage& t) {
             CFillStyle fill;
             fill.SetSolidColour(0xff00ff00);
             FindControlAs<CColorIconCtrl>(&t.page, Page::kBackgroundId)->ChangeFillFromUser(fill);
         }},
        {"mask transparency", 0,
         [slider](DecorationPage& t) { slider(t, Page::kMaskTransparencyId, 80); }},
        {"texture transparency", 0,
         [slider](DecorationPage& t) { slider(t, Page::kTextureTransparencyId, 10); }},
        {"skirl", 0,
         [](DecorationPage& t) {
             Enter(FindControl(&t.page, Page::kSkirlXId), QStringLiteral("25"));
         }},
        {"trapezia", 0,
         [](DecorationPage& t) {
             Enter(FindControl(&t.page, Page::kTrapeziaBottomId), QStringLiteral("-30"));
         }},
        {"anti-alias", 0,
         [](DecorationPage& t) { QTest::keyClick(t.page.AntiAliasCombo(), Qt::Key_Up); }},
        {"frame bound extension", 3,
         [](DecorationPage& t) { Enter(t.SubControl(1325), QStringLiteral("20")); }},
        {"frame cut", 3,
         [](DecorationPage& t) { qobject_cast<QCheckBox*>(t.SubControl(913))->click(); }},
        {"brush width", 4,
         [](DecorationPage& t) { Enter(t.SubControl(709), QStringLiteral("9")); }},
        {"brush aspect", 4,
         [](DecorationPage& t) { Enter(t.SubControl(802), QStringLiteral("0.25")); }},
        {"pipe length", 5,
         [](DecorationPage& t) {
             Enter(t.SubControl(CAdronOptionDlg::kLengthId), QStringLiteral("30"));
         }},
        {"concave-convex height", 1,
         [](DecorationPage& t) { Enter(t.BorderControl(222), QStringLiteral("12")); },
         [](DecorationPage& t) {
             // Starts from a known entry, so that one Down key lands on entry 1 whichever border
             // was current before. The key press then makes the choice as a user would.
             t.page.BorderCombo()->setCurrentIndex(0);
             QTest::keyClick(t.page.BorderCombo(), Qt::Key_Down); // "Concave Convex"
         }},
        {"relief width", 1,
         [](DecorationPage& t) { Enter(t.BorderControl(224), QStringLiteral("40")); },
         [](DecorationPage& t) {
             // The same way to entry 2: index 1 is set first and the key moves one further.
             t.page.BorderCombo()->setCurrentIndex(1);
             QTest::keyClick(t.page.BorderCombo(), Qt::Key_Down); // "3D Style"
         }},
        {"add", 0, [](DecorationPage& t) { t.AddThroughMenu(QStringLiteral("Frame")); }},
        {"delete", 1, [](DecorationPage& t) { t.Strip(Page::kDeleteCommand); }},
        {"move back", 0, [](DecorationPage& t) { t.Strip(Page::kBackCommand); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->ClearProject();
        CGraph& star = AddStar({CAdron::kFace, CAdron::kEdge, CAdron::kShadow, CAdron::kFrame,
                                CAdron::kBrush, CAdron::kPipe});
        Select(c.selected);
        if (c.prepare)
            c.prepare(*this);
        // Selecting and preparing may leave traces, so the undo list, the modified flag, the bytes
        // and the spy are all set up after them. What is measured below then belongs to the case's
        // action alone.
        scene->GetUndoManager().ClearAll();
        scene->SetModified(0);
        const std::vector<uint8_t> before = FigureBytes(star);
        QSignalSpy announced(&page, &CObjectPropertyDlg::figureChanged);

        c.act(*this);
        const std::vector<uint8_t> after = FigureBytes(star);
        // Guards against an action without effect, such as a Down key on a combo's last entry,
        // which would otherwise leave nothing to undo or announce.
        EXPECT_NE(after, before) << "the page changed the figure";
        ASSERT_EQ(announced.count(), 1);
        // The signal's first argument is the same for every kind of change, whether it came from a
        // sub-panel, the border, the list or the strip.
        EXPECT_EQ(announced.at(0).at(0).toInt(), 7);
        EXPECT_TRUE(scene->IsModified());
        ExpectOneUndoStep(*scene, before, after);
    }
}

// The Frame's bound extension edits both sides of its axis: the extent
// pairs stay equal.
TEST_F(DecorationPage, TheFrameExtentsStayInPairs) {
    CGraph& star = AddStar({CAdron::kFrame});
    // No row is selected by hand: loading the star has already selected its first decoration. The
    // two values differ, so edits that reached the wrong axis would show.
    Enter(SubControl(1325), QStringLiteral("21"));
    Enter(SubControl(1326), QStringLiteral("5"));
    const RECT& margins =
        dynamic_cast<const CFrameAdron&>(*star.decorations->decorations[0]).margins;
    EXPECT_EQ(margins.left, 21);
    EXPECT_EQ(margins.right, 21);
    EXPECT_EQ(margins.top, 5);
    EXPECT_EQ(margins.bottom, 5);
}

// Showing the same figure again keeps the selection and the open
// sub-panel; a figure with other decorations refills the list.
TEST_F(DecorationPage, ReloadingTheSameListKeepsTheSelection) {
    CGraph& star = AddStar({CAdron::kFace, CAdron::kEdge, CAdron::kShadow});
    Select(2);
    // The address is kept to show that reloading the same list leaves the very same panel in
    // place, rather than building an equal one.
    const CAdronOptionDlg* panel = page.DecorationPanel();
    page.LoadFromFigure(&star);
    EXPECT_EQ(page.List()->currentRow(), 2);
    EXPECT_EQ(page.DecorationPanel(), panel);

    // Changes the figure behind the page's back and removes the selected row 2, so the page has to
    // notice the difference by itself at the next load.
    star.decorations->decorations.pop_back();
    page.LoadFromFigure(&star);
    EXPECT_EQ(page.List()->count(), 2);
    EXPECT_EQ(page.List()->currentRow(), 0) << "a changed list starts at its first entry";
    ASSERT_NE(page.DecorationPanel(), nullptr);
    EXPECT_EQ(page.DecorationPanel()->Kind(), CAdron::kFace);
}

// A value shown and not touched is never written back rounded: the
// slider shows a truncated percent, yet another change keeps the stored
// amount as it was.
TEST_F(DecorationPage, ShowingAndOtherChangesKeepTheStoredValues) {
    scene->ClearProject();
    auto star = std::make_unique<CStarObject>();
    star->SetStarParams(0.5f, 5, 0.2f, 10.0f, 1);
    star->decorations->decorations.clear();
    star->decorations->decorations.push_back(CreateAdron(CAdron::kShadow));
    // 0.505 is shown as 50 percent. Writing that back would store 0.5, which the exact comparison
    // at the end would catch.
    star->decorations->mask.amount = 0.505f;
    // As a float this is about 0.28999999, so cutting 100 times its value to a whole number could
    // give 28. The slider is expected to show 29, while 50.5 above must still come out as 50.
    star->decorations->material.amount = 0.29f;
    star->shear = {12.25f, -3.5f};
    dynamic_cast<CShadowAdron&>(*star->decorations->decorations[0]).distance = 2.345f;
    CGraph& figure = *star;
    scene->AddObject(std::move(star));
    const std::vector<uint8_t> stored = FigureBytes(figure);

    // Loaded twice on purpose: the first call fills the controls and the second refreshes controls
    // that already show this figure. Neither may write to it.
    page.LoadFromFigure(&figure);
    page.LoadFromFigure(&figure);
    EXPECT_EQ(FigureBytes(figure), stored) << "showing wrote nothing back";
    EXPECT_EQ(
        FindControlAs<CSliderCtrlBar>(&page, CObjectPropertyDlg::kMaskTransparencyId)->GetValue(),
        50);
    // A percent the user set shows as set, though the float is a little
    // below it.
    EXPECT_EQ(FindControlAs<CSliderCtrlBar>(&page, CObjectPropertyDlg::kTextureTransparencyId)
                  ->GetValue(),
              29);

    // Two edits on different routes, one through the page's own fill control and one through the
    // shadow's sub-panel. The values next to them must survive both.
    CFillStyle fill;
    fill.SetSolidColour(0xff204060);
    FindControlAs<CColorIconCtrl>(&page, CObjectPropertyDlg::kBackgroundId)
        ->ChangeFillFromUser(fill);
    Enter(SubControl(CAdronOptionDlg::kDirectionId), QStringLiteral("45"));
    const CAdronList& list = *figure.decorations;
    EXPECT_EQ(list.fill.colour, 0xff204060u) << "the colour the user chose, as chosen";
    // Exact float comparison is intended here, since a trip through the rounded display is just
    // what it should reveal.
    EXPECT_EQ(list.mask.amount, 0.505f);
    EXPECT_EQ(list.material.amount, 0.29f);
    EXPECT_EQ(figure.shear.x, 12.25f);
    const auto& shadow = dynamic_cast<const CShadowAdron&>(*list.decorations[0]);
    EXPECT_EQ(shadow.distance, 2.345f);
    EXPECT_EQ(shadow.angle, 45.0f);
}

// The cast point and light dialogs: while the user drags a marker, the
// figure follows and the page's list keeps still; Cancel gives every byte
// back and leaves no undo step; OK is one step.
TEST_F(DecorationPage, LiveDialogsRestoreOnCancelAndAreOneStepOnOk) {
    struct Case {
        const char* name;
        // Whether the dialog ends with OK or with Cancel.
        bool confirm;
        bool light;
    };
    const Case cases[] = {{"cast point cancelled", false, false},
                          {"cast point confirmed", true, false},
                          {"light cancelled", false, true},
                          {"light confirmed", true, true}};
    // Gives the page the modal runner that each case replaces below. Without a context the button
    // would just report that its dialog is not available.
    page.SetAppContext(&context);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->ClearProject();
        CGraph& star = AddStar({CAdron::kFace, CAdron::kShadow});
        Select(1);
        if (c.light) {
            // Index 2 followed by one Down key selects entry 3.
            page.BorderCombo()->setCurrentIndex(2);
            QTest::keyClick(page.BorderCombo(), Qt::Key_Down); // "Drill", a relief
        } else {
            QTest::keyClick(SubControl(CAdronOptionDlg::kTypeId), Qt::Key_End); // "Cast"
        }
        // Choosing the border or the shadow's type is itself an undo step, so the list is cleared
        // before the dialog's own step is judged.
        scene->GetUndoManager().ClearAll();
        const std::vector<uint8_t> before = FigureBytes(star);
        // Filled in during the dialog's run and checked after the click. GoogleTest's fatal
        // assertions can't be used inside the lambda, because it returns a value.
        bool followed = false, keptStill = false, ran = false;
        // Stands in for the modal loop: it performs the drag on the live dialog and returns the
        // result as if the user had closed it. It is assigned again in each case, because it
        // refers to that case's star and starting bytes.
        context.runModal = [&](QDialog& dialog) {
            ran = true;
            keptStill = !page.List()->isEnabled() && !page.BorderCombo()->isEnabled();
            // The cast gives both branches of the conditional the same pointer type. The
            // dynamic_cast to a reference throws if the button opened a dialog of the wrong class.
            CPointMarkerCtrl* field =
                c.light
                    ? static_cast<CPointMarkerCtrl*>(dynamic_cast<CEyeLightDlg&>(dialog).Field())
                    : dynamic_cast<CShadowPointDlg&>(dialog).Field();
            // Read once before the press, so that both moves are offsets from the marker's
            // starting place and the drag ends 20 right and 12 down, even though the marker moves
            // meanwhile.
            const QPoint from = field->Marker(0);
            SendMouse(field, QEvent::MouseButtonPress, from, Qt::LeftButton);
            SendMouse(field, QEvent::MouseMove, from + QPoint(10, 6), Qt::LeftButton);
            SendMouse(field, QEvent::MouseMove, from + QPoint(20, 12), Qt::LeftButton);
            SendMouse(field, QEvent::MouseButtonRelease, from + QPoint(20, 12), Qt::NoButton);
            // Compared before the dialog returns, so it shows that the figure changes during the
            // drag and not first on OK.
            followed = FigureBytes(star) != before;
            return c.confirm ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        QWidget* button = c.light ? BorderControl(CBorderPartDlg::kLightId)
                                  : SubControl(CAdronOptionDlg::kCastPointId);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        // click() returns after the runner has finished, so the flags are ready to be checked on
        // the next lines.
        qobject_cast<QPushButton*>(button)->click();

        ASSERT_TRUE(ran) << "the button ran the dialog";
        EXPECT_TRUE(followed) << "the figure followed the drag";
        EXPECT_TRUE(keptStill) << "the list and the border were disabled during the run";
        EXPECT_TRUE(page.List()->isEnabled()) << "and enabled again after it";
        EXPECT_TRUE(page.BorderCombo()->isEnabled());
        if (c.confirm) {
            EXPECT_NE(FigureBytes(star), before);
            ExpectOneUndoStep(*scene, before, FigureBytes(star));
        } else {
            EXPECT_EQ(FigureBytes(star), before);
            EXPECT_FALSE(scene->GetUndoManager().CanUndo());
        }
    }
}

// Without the program's modal runner (a page standing alone) the button
// says that the dialog is not available, and changes nothing.
TEST_F(DecorationPage, WithoutItsDialogTheCastPointButtonSaysSo) {
    AddStar({CAdron::kShadow});
    QTest::keyClick(SubControl(CAdronOptionDlg::kTypeId), Qt::Key_End);
    ASSERT_TRUE(SubControl(CAdronOptionDlg::kCastPointId)->isEnabled());
    QTest::keyClick(SubControl(CAdronOptionDlg::kTypeId), Qt::Key_Home);
    EXPECT_FALSE(SubControl(CAdronOptionDlg::kCastPointId)->isEnabled())
        << "only a cast shadow has a cast point";
    // Back to the last type, because the Home key above disabled the button and a disabled button
    // ignores click().
    QTest::keyClick(SubControl(CAdronOptionDlg::kTypeId), Qt::Key_End);
    // Messages from the setup are dropped, so that the single entry expected below is the one from
    // this click.
    reports.entries.clear();
    const std::vector<uint8_t> before = FigureBytes(*scene->GetObjectAt(0));
    QSignalSpy announced(&page, &CObjectPropertyDlg::figureChanged);
    qobject_cast<QPushButton*>(SubControl(CAdronOptionDlg::kCastPointId))->click();
    EXPECT_EQ(FigureBytes(*scene->GetObjectAt(0)), before);
    EXPECT_EQ(announced.count(), 0) << "nothing changed, nothing announced";
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_NE(reports.entries[0].text.find("not available"), std::string::npos);
}

// The figure leaves the scene without a call to the page, which still shows it. The next presses
// on the strip must find that out, change nothing and empty the list.
TEST_F(DecorationPage, AFigureDeletedUnderThePageIsNotTouched) {
    AddStar({CAdron::kFace, CAdron::kEdge});
    scene->RemoveObjectAt(0);
    QSignalSpy announced(&page, &CObjectPropertyDlg::figureChanged);
    AddThroughMenu(QStringLiteral("Edge"));
    Strip(CObjectPropertyDlg::kBackCommand);
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(page.List()->count(), 0) << "the page let the figure go";
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
}

namespace {

// The frame the headless renderer draws of a saved project.
QImage RenderedFrame(const std::string& project, const std::string& folder, int frame) {
    // A range with the same frame at both ends, such as 12-12, renders a single picture.
    const std::string range = std::to_string(frame) + "-" + std::to_string(frame);
    // The renderer puts the frame number in place of %d, so frame 12 is written to f_12.png, the
    // name read back below. If the run fails, the image comes back null and the caller has to
    // check for it.
    const CCommandResult run =
        RunCommand({QUORVANE_RENDER_BIN, project, "-o", folder + "/f_%d.png", "--frames", range});
    EXPECT_EQ(run.status, 0) << run.err;
    return QImage(QString::fromStdString(folder + "/f_" + std::to_string(frame) + ".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The user's road: the sample project, its star selected, an Edge and a
// Shadow added through the Add menu and the shadow's length typed; the
// saved project renders the star differently; undo takes each step back.
TEST_F(DecorationPage, TheSampleStarTakesAnEdgeAndAShadowThroughThePage) {
    ASSERT_TRUE(scene->OpenFile(SampleProjectPath(), RECT{0, 0, 0, 0}));
    CGraph* star = nullptr;
    // Runs through all objects without stopping, so with several stars the last one is taken.
    for (int i = 0; i < scene->GetObjectCount(); ++i) {
        if (scene->GetObjectAt(i)->GetTypeName() == "star")
            star = scene->GetObjectAt(i);
    }
    ASSERT_NE(star, nullptr);
    scene->SelectOnly(*star);
    page.resize(page.sizeHint().expandedTo(QSize(260, 760)));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The page fetches the selected figure from the scene here, as it would in the running
    // program.
    page.OnSceneUpdate();
    ASSERT_EQ(page.List()->count(), int(star->decorations->decorations.size()));
    const std::vector<uint8_t> original = FigureBytes(*star);
    const int frame = star->GetStartFrame();
    const std::string plainFolder = TempPath("plain");
    const std::string decoratedFolder = TempPath("decorated");
    QDir().mkpath(QString::fromStdString(plainFolder));
    QDir().mkpath(QString::fromStdString(decoratedFolder));
    // Saved before any decoration is added, as the picture to compare with. The undo list is
    // cleared after it, so that it counts just the page's steps.
    ASSERT_TRUE(scene->SaveFile(plainFolder + "/plain.QRV"));
    scene->GetUndoManager().ClearAll();

    // With no selection the Edge goes to the end and becomes the selected row. The Shadow then
    // takes that row and pushes the Edge down. From one decoration that gives the Shadow row 1 and
    // the Edge row 2, so the Shadow sits at size minus 2.
    page.List()->setCurrentRow(-1);
    AddThroughMenu(QStringLiteral("Edge"));
    AddThroughMenu(QStringLiteral("Shadow"));
    ASSERT_NE(page.DecorationPanel(), nullptr);
    ASSERT_EQ(page.DecorationPanel()->Kind(), CAdron::kShadow) << "the new shadow is selected";
    Enter(SubControl(CAdronOptionDlg::kLengthId), QStringLiteral("12"));
    // The shadow went before the edge, which was selected when it came.
    const auto& decorations = star->decorations->decorations;
    ASSERT_EQ(page.List()->currentRow(), int(decorations.size()) - 2);
    ASSERT_EQ(decorations.back()->kind, CAdron::kEdge);
    const auto& shadow = dynamic_cast<const CShadowAdron&>(*decorations[decorations.size() - 2]);
    EXPECT_EQ(shadow.distance, 12.0f);
    // The stack holds two entries for each step, so the two additions and the typed length make 6.
    EXPECT_EQ(scene->GetUndoManager().GetUndoStack().GetCount(), 6) << "three steps";
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(page.grab().save(
        QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-decoration-page.png")));

    // Undo takes each step back to the star as it was; redo brings them
    // again (saving empties the undo list, so it comes first).
    const auto findStar = [this] {
        CGraph* found = nullptr;
        for (int i = 0; i < scene->GetObjectCount(); ++i) {
            if (scene->GetObjectAt(i)->GetTypeName() == "star")
                found = scene->GetObjectAt(i);
        }
        return found;
    };
    const std::vector<uint8_t> decoratedBytes = FigureBytes(*star);
    for (int step = 0; step < 3; ++step)
        ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    // Exactly three steps were there: each Undo above succeeded and nothing is left.
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
    ASSERT_NE(findStar(), nullptr);
    EXPECT_EQ(FigureBytes(*findStar()), original);
    for (int step = 0; step < 3; ++step)
        ASSERT_EQ(scene->GetUndoManager().Redo(), 1);
    ASSERT_NE(findStar(), nullptr);
    EXPECT_EQ(FigureBytes(*findStar()), decoratedBytes);

    // Redo has brought the decorations back by now, so the saved file holds the edge and the
    // shadow.
    ASSERT_TRUE(scene->SaveFile(decoratedFolder + "/decorated.QRV"));
    // Both projects are rendered at the star's own start frame, each into its own folder, because
    // the two pictures have the same file name.
    const QImage plain = RenderedFrame(plainFolder + "/plain.QRV", plainFolder, frame);
    const QImage decorated =
        RenderedFrame(decoratedFolder + "/decorated.QRV", decoratedFolder, frame);
    ASSERT_FALSE(plain.isNull());
    // Also fails if the second picture is missing, because a null image has size 0 by 0. The loop
    // below can then read both at the same coordinates.
    ASSERT_EQ(plain.size(), decorated.size());
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x)
            changed += plain.pixel(x, y) != decorated.pixel(x, y);
    }
    EXPECT_GT(changed, 100) << "the edge and the shadow show in the rendered frame";
}
