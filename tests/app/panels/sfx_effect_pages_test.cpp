// The pages of the 3-D form effects and of the special effects Spray Light
// and Fire: each effect opens its own page with its captions, ranges, lists
// and switches; a change is one undo step, keyed at the frame shown unless
// it is a setting that applies at every frame; Page Curl's "Modify Light"
// runs the light dialog and Cancel gives the lights back byte for byte.
// Through the main window a value on the page changes the frame as the
// headless renderer shows it of the saved project. Each page is laid out
// at the screen's scale with no text cut off, and photographed.
#include "app/core/command_ids.h"
#include "app/panels/attribute_panel.h"
#include "app/panels/decoration/eye_light_dialog.h"
#include "app/panels/effect_panel.h"
#include "app/panels/effect_param_dialog.h"
#include "app/panels/form3d_effect_pages.h"
#include "app/panels/form_effect_pages.h"
#include "app/panels/no_effect_page.h"
#include "app/panels/spray_fire_pages.h"
#include "app/shell/main_frame.h"
#include "app/timeline/frame_edit_bar.h"
#include "app/timeline/keyframes_setup_dialog.h"
#include "app_fixture.h"
#include "clipped_texts.h"
#include "effect_page_fixture.h"
#include "effects/core/effect_ids.h"
#include "effects/core/effect_registry.h"
#include "effects/core/effect_table.h"
#include "effects/sfx/cylinder_sphere.h"
#include "effects/sfx/fire_effect.h"
#include "effects/sfx/page_curl.h"
#include "effects/sfx/rotate_3d.h"
#include "effects/sfx/spray_light.h"
#include "effects/sfx/tile.h"
#include "figure_bytes.h"
#include "figures/animation/effect_key_track.h"
#include "figures/animation/key_item.h"
#include "figures/animation/key_track.h"
#include "foundation/io/archive.h"
#include "panel_clicks.h"
#include "rendered_frames.h"
#include "scene/undo_manager.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/slider_bar.h"
#include "undo_step.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The ids of the effects whose pages these tests look at.
const int kPageEffects[] = {
    kPageCurlEffectId,       kExplodeEffectId,  kCylinderEffectId,       kSphereEffectId,
    kTwistEffectId,          kRotate3DEffectId, kScrollRotate3DEffectId, kTileEffectId,
    kTileTransitionEffectId, kFlagEffectId,     kSprayLightEffectId,     kFireEffectId,
};

// A figure without a form effect track counts as not keyed. The times are compared exactly, so a
// key at frame 6 does not make frame 7 keyed.
bool KeyedAt(CGraph& figure, int frame) {
    CEffectKeyTrack* track = figure.GetKeyTracks().GetFormEffectTrack();
    if (!track)
        return false;
    for (int i = 0; i < track->GetKeyCount(); ++i)
        if (track->GetKey(i)->GetTime() == frame)
            return true;
    return false;
}

// Writes the three lights through their own Serialize into memory and hands back the bytes.
// Comparing two such results covers whatever Serialize writes, so the tests need not list the
// fields of a light.
std::vector<uint8_t> LightBytes(std::array<CLightParams, 3>& lights) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    for (CLightParams& light : lights)
        light.Serialize(ar);
    return file.Detach();
}

class SfxEffectPagesTest : public CFormEffectPageTest {
protected:
    // The scene's only figure: the star with a new effect of the id, at
    // frame 0.
    CGraph& StarWith(int effectId) {
        // The scene is emptied first because Effect() and the tests look the star up as object 0;
        // a figure left from an earlier case would be found instead.
        while (scene->GetObjectCount() > 0)
            scene->RemoveObjectAt(0);
        // Some cases leave the scene at frame 7, so the frame is put back before the star is
        // added.
        scene->SetCurrentFrame(0, true);
        return AddStar(CreateFormEffect(effectId));
    }
    CEffectParamDialog* Page() const { return ShownPage(); }
    // Looks the effect up in the scene at each call instead of holding a pointer, so it stays
    // right when an undo or a change has put another object there. The scene must hold a figure;
    // there is no null check.
    CFormEffect* Effect() const { return scene->GetObjectAt(0)->GetFormEffect(); }
};

struct CSliderRow {
    // Ids are unique within a page only: 1147 is "Degree" on the tile page and "Accelerate" on
    // Explode's. A slider is therefore looked up in its own page.
    int id;
    const char* text; // caption and unit as the slider shows them
    int minimum;
    int maximum;
    // False marks a slider that exists on the page but is hidden, as Twist's "Max Angle" is. It
    // must still be listed, because the test counts hidden sliders too.
    bool shown = true;
};

// What one page must show. The members after the sliders default to empty, so a row may stop
// early, and an empty member is a check of its own: the page must then show no such control. A row
// that needs a later member fills the ones before it with {}, in the order declared here.
struct CPageRow {
    int effectId;
    const char* pageClass;
    std::vector<CSliderRow> sliders;
    std::vector<const char*> labels = {}; // captions of lists and swatches
    std::vector<const char*> groups = {};
    std::vector<std::vector<const char*>> lists = {};
    std::vector<const char*> checks = {};
    std::vector<const char*> buttons = {};
};

// Uses isVisibleTo, which tells whether a widget would be seen if the page were, so hidden
// controls drop out even when the page itself is not on screen. The order is that of findChildren,
// and the expected captions have to be written in the same order.
template <class T> std::vector<T*> Shown(QWidget& page) {
    std::vector<T*> shown;
    for (T* widget : page.findChildren<T*>())
        if (widget->isVisibleTo(&page))
            shown.push_back(widget);
    return shown;
}

// The callable takes a T& and returns a QString, which lets one helper serve labels, group titles,
// check boxes and buttons, whose caption getters differ.
template <class T, class Text> std::vector<std::string> TextsOf(QWidget& page, const Text& text) {
    std::vector<std::string> texts;
    for (T* widget : Shown<T>(page))
        texts.push_back(text(*widget).toStdString());
    return texts;
}

// Needed for the comparisons: two vectors of const char* would compare addresses, not the
// characters.
std::vector<std::string> Strings(const std::vector<const char*>& texts) {
    return std::vector<std::string>(texts.begin(), texts.end());
}

} // namespace

// Every effect of the 3-D and special families has a page of its own; each
// page built here carries its captions, units, ranges, lists in their
// order, switches and buttons.
TEST_F(SfxEffectPagesTest, EachEffectOpensItsOwnPageWithItsControls) {
    // Walks the effect table rather than a fixed list, so an effect added to either family is
    // tested here without a change to this loop, and fails if it gets the no-effect page.
    for (const CEffectRow& row : EffectTable()) {
        if (row.kind != EEffectKind::Form ||
            (row.family != EEffectFamily::Form3D && row.family != EEffectFamily::Special))
            continue;
        SCOPED_TRACE(std::string(row.name));
        StarWith(row.id);
        ASSERT_NE(Page(), nullptr);
        EXPECT_EQ(dynamic_cast<CNoEffectDlg*>(Page()), nullptr);
    }

    // The order is part of the test, since the choice is made by index: index 2 is "Top to
    // bottom", which the change test below expects to arrive as kScrollTopToBottom.
    const std::vector<const char*> directions{"Left to right", "Right to left", "Top to bottom",
                                              "Bottom to top"};
    const std::vector<const char*> halfTurns{"Horizon Style0", "Horizon Style1", "Vertical Style0",
                                             "Vertical Style1"};
    // Tile has the four half-turn styles and a fifth, "Diagonal style", at index 4; Tile
    // Transition's list must end after the four.
    std::vector<const char*> tileStyles = halfTurns;
    tileStyles.push_back("Diagonal style");
    const std::vector<CSliderRow> turns360{
        {1078, "Rotate X|A", 0, 360}, {1079, "Rotate Y|A", 0, 360}, {1080, "Rotate Z|A", 0, 360}};
    const std::vector<CSliderRow> blocks{{1147, "Degree|%", 0, 100},
                                         {1312, "Horizon Block Count", 1, 10},
                                         {1313, "Vertical Block Count", 1, 10}};
    // Cylinder and Sphere share the page class CWrapPage and these four sliders. Only the upper
    // end of the turns differs, 360 for Cylinder and 720 for Sphere, so it is the parameter.
    const auto wrap = [](int maximum) {
        return std::vector<CSliderRow>{{1078, "X Axis Rotate", 0, maximum},
                                       {1079, "Y Axis Rotate", 0, maximum},
                                       {1080, "Z Axis Rotate", 0, maximum},
                                       {1147, "Degree|%", 0, 100}};
    };
    // Scroll Rotate 3D stops its turns at 360, while Rotate 3D lets the same three ids run to
    // 1080, so that page writes its own rows.
    std::vector<CSliderRow> scroll = turns360;
    scroll.insert(scroll.end(), {{1081, "Center X|%", 0, 100},
                                 {1082, "Center Y|%", 0, 100},
                                 {1084, "Scroll Position|%", 0, 100},
                                 {1086, "Scroll Length|%", 0, 100}});
    const CPageRow rows[] = {
        {kPageCurlEffectId,
         "CPageCurlPage",
         {{1084, "Direction|A", 0, 360}, {1085, "Radius", 2, 1000}, {1083, "Degree|%", 0, 100}},
         {},
         {},
         {},
         {"Enable Light"},
         {"Modify Light"}},
        {kExplodeEffectId,
         "CExplodePage",
         {{1145, "Degree|%", 0, 100},
          {1146, "Velocity", 0, 100},
          {1147, "Accelerate", 0, 100},
          {1148, "Gravity", 0, 100}}},
        {kCylinderEffectId, "CWrapPage", wrap(360)},
        {kSphereEffectId, "CWrapPage", wrap(720)},
        {kTwistEffectId,
         "CTwistPage",
         {{1147, "Degree|%", 0, 100}, {1148, "Max Angle|A", 0, 1080, false}}},
        {kRotate3DEffectId,
         "CRotate3DPage",
         {{1078, "Rotate X|A", 0, 1080},
          {1079, "Rotate Y|A", 0, 1080},
          {1080, "Rotate Z|A", 0, 1080},
          {1081, "Center X|%", 0, 100},
          {1082, "Center Y|%", 0, 100}}},
        {kScrollRotate3DEffectId,
         "CScrollRotate3DPage",
         scroll,
         {"Scroll direction"},
         {},
         {directions}},
        {kTileEffectId, "CTilePage", blocks, {"Style"}, {}, {tileStyles}},
        {kTileTransitionEffectId,
         "CTilePage",
         blocks,
         {"Style"},
         {},
         {halfTurns},
         {},
         {"Transition Image"}},
        {kFlagEffectId,
         "CWaterEffectPage",
         {{1106, "Strength|1/10 Pixel", 0, 200},
          {1109, "Frequency|X 0.1", 10, 100},
          {1112, "Velocity|1/10 Pixel", 10, 100},
          {1113, "Progress", 0, 800}},
         {},
         {},
         {},
         {"Enable Light"},
         {"Modify Light"}},
        {kSprayLightEffectId,
         "CSprayLightPage",
         {{1075, "Longitude|A", 0, 360},
          {1076, "Latitude|A", 0, 90},
          {1065, "Current length|%", 0, 100},
          {1089, "Max length", 0, 1000}},
         {"Light Color"},
         {"Light Direction"}},
        {kFireEffectId,
         "CFirePage",
         {{1308, "Number", 0, 5000},
          {1310, "Velocity(1/10 Pixel)", 0, 500},
          {1306, "Wind X", 0, 50},
          {1307, "Wind Y", 0, 50},
          {1311, "Life", 0, 200},
          {1309, "Size|(1/10 Pixel)", 0, 500},
          {903, "Alpha|%", 0, 100},
          {1312, "Emit Source Count", -100, 100}},
         {},
         {},
         {},
         {"Mix Add", "Emit Fire", "Vapor"}},
    };
    for (const CPageRow& row : rows) {
        SCOPED_TRACE(row.pageClass + std::string(" of ") +
                     std::string(EffectRowName(EEffectKind::Form, row.effectId)));
        StarWith(row.effectId);
        CEffectParamDialog* page = Page();
        ASSERT_NE(page, nullptr);
        EXPECT_STREQ(page->metaObject()->className(), row.pageClass);
        // The page must work on the very effect the figure holds; a page bound to a copy would
        // show the right controls yet change nothing in the scene.
        EXPECT_EQ(page->GetFormEffect(), Effect());
        // Counts all the sliders, hidden ones included. Without this a slider that is missing from
        // the table would go unnoticed, because the loop below looks only for the listed ids.
        EXPECT_EQ(page->findChildren<CSliderCtrlEdit*>().size(), row.sliders.size());
        for (const CSliderRow& s : row.sliders) {
            auto* slider = FindControlAs<CSliderCtrlEdit>(page, s.id);
            ASSERT_NE(slider, nullptr) << s.text;
            EXPECT_EQ(slider->Text().toStdString(), s.text);
            // Exact comparison of floats is fine here, as whole numbers of this size have an exact
            // float value.
            EXPECT_EQ(slider->GetMinimum(), float(s.minimum)) << s.text;
            EXPECT_EQ(slider->GetMaximum(), float(s.maximum)) << s.text;
            EXPECT_EQ(slider->isVisibleTo(page), s.shown) << s.text;
        }
        EXPECT_EQ(TextsOf<QLabel>(*page, [](QLabel& l) { return l.text(); }), Strings(row.labels));
        EXPECT_EQ(TextsOf<QGroupBox>(*page, [](QGroupBox& g) { return g.title(); }),
                  Strings(row.groups));
        EXPECT_EQ(TextsOf<QCheckBox>(*page, [](QCheckBox& c) { return c.text(); }),
                  Strings(row.checks));
        EXPECT_EQ(TextsOf<QPushButton>(*page, [](QPushButton& b) { return b.text(); }),
                  Strings(row.buttons));
        const std::vector<QComboBox*> lists = Shown<QComboBox>(*page);
        // An assertion, not an expectation, because the loop below uses the same index for the
        // lists shown and the lists expected.
        ASSERT_EQ(lists.size(), row.lists.size());
        for (size_t i = 0; i < lists.size(); ++i) {
            std::vector<std::string> items;
            for (int item = 0; item < lists[i]->count(); ++item)
                items.push_back(lists[i]->itemText(item).toStdString());
            EXPECT_EQ(items, Strings(row.lists[i]));
        }
    }
}

// A change made on a page: how many undo steps it is, whether it keys the
// effect at the frame shown, and what the effect took. A keyed value keys
// the effect; a setting the key does not hold (a radius, a list's choice, a
// picture, Spray Light's colour and maximum length) is one step and no key;
// Fire's "Mix Add", which the project does not keep, is no step at all.
TEST_F(SfxEffectPagesTest, EachChangeIsItsStepAndKeysAsItsFieldIs) {
    const std::string picture = TempPath("second.png");
    {
        QImage image(24, 12, QImage::Format_ARGB32);
        image.fill(QColor(20, 200, 60));
        ASSERT_TRUE(image.save(QString::fromStdString(picture)));
    }
    // Makes a change that drags the slider from its middle to three quarters of its width. If the
    // track filled the whole width, the radius, 2 to 1000, would end near 750. The cases only ask
    // for more than 400, so they do not depend on the exact pixel mapping.
    const auto drag = [](int id) {
        return [id](CEffectParamDialog& page) {
            auto* slider = FindControlAs<CSliderCtrlEdit>(&page, id);
            // ASSERT leaves only this lambda, not the test; the case then goes on and its later
            // checks fail as well.
            ASSERT_NE(slider, nullptr);
            DragSlider(slider, {slider->width() / 2, slider->width() * 3 / 4});
        };
    };
    const auto choose = [](int index) {
        return [index](CEffectParamDialog& page) {
            QComboBox* list = Shown<QComboBox>(page).at(0);
            list->setCurrentIndex(index);
            // In Qt setCurrentIndex does not emit activated, which is kept for a choice by the
            // user. The test emits it itself, so that a page listening for the user's choice hears
            // of it.
            emit list->activated(index);
        };
    };
    // A click on the box of a check box.
    const auto check = [](const char* text) {
        return [text](CEffectParamDialog& page) {
            for (QCheckBox* box : page.findChildren<QCheckBox*>())
                if (box->text() == QLatin1String(text))
                    return QTest::mouseClick(box, Qt::LeftButton, {},
                                             QPoint(box->height() / 2, box->height() / 2));
            ADD_FAILURE() << "no " << text;
        };
    };
    const struct {
        const char* name;
        int effectId;
        // The changes are lambdas of different types, so they are held as std::function. Some
        // capture the picture's path by reference, and the path therefore has to outlive the
        // table.
        std::function<void(CEffectParamDialog&)> change;
        int steps;
        // Whether a key must stand at frame 7 after the change. False is checked too, so a plain
        // setting that starts to make keys fails the test.
        bool keyed;
        std::function<bool(CFormEffect&)> took;
    } cases[] = {
        {"Page Curl radius", kPageCurlEffectId, drag(CPageCurlPage::kRadiusId), 1, false,
         [](CFormEffect& e) { return dynamic_cast<CPageCurlEffect&>(e).radius > 400; }},
        {"Page Curl light switch", kPageCurlEffectId, check("Enable Light"), 1, false,
         [](CFormEffect& e) { return dynamic_cast<CPageCurlEffect&>(e).lightOn == 1; }},
        {"Cylinder turn about y", kCylinderEffectId, drag(1079), 1, true,
         [](CFormEffect& e) { return dynamic_cast<CCylinderEffect&>(e).Key().rotation.y > 150; }},
        {"Scroll direction", kScrollRotate3DEffectId, choose(2), 1, false,
         [](CFormEffect& e) {
             return dynamic_cast<CScrollRotate3DEffect&>(e).direction == kScrollTopToBottom;
         }},
        {"Tile style", kTileEffectId, choose(4), 1, false,
         [](CFormEffect& e) { return dynamic_cast<CTileEffect&>(e).style == kTileDiagonal; }},
        {"Tile Transition picture", kTileTransitionEffectId,
         [&](CEffectParamDialog& page) {
             auto& tile = dynamic_cast<CTilePage&>(page);
             // The program's image dialog answered: the picture chosen.
             tile.Picture()->SetPictureChooser([&](CColorIconCtrl& swatch) {
                 // Starts from a copy of the swatch's own fill, so that only the kind and the
                 // image file differ from what was there.
                 CFillStyle fill(swatch.GetFillStyle());
                 fill.kind = 2;
                 fill.SetImageFile(picture);
                 swatch.ChangeFillFromUser(fill);
             });
             ClickPanelWidget(tile.ChooseButton());
         },
         1, false,
         [&](CFormEffect& e) {
             auto& tile = dynamic_cast<CTileTransitionEffect&>(e);
             // The path alone would also match if the file had never been read; the width above 0
             // shows that the picture was loaded.
             return tile.GetImagePath() == picture && tile.GetTransitionPicture().Width() > 0;
         }},
        {"Spray Light max length", kSprayLightEffectId, drag(CSprayLightPage::kMaxLengthId), 1,
         false, [](CFormEffect& e) { return dynamic_cast<CSprayLightEffect&>(e).maxLength > 400; }},
        {"Spray Light colour", kSprayLightEffectId,
         [](CEffectParamDialog& page) {
             CFillStyle fill;
             // The top byte is 0x80, neither 00 nor FF, so a page that dropped it or forced it to
             // either end would fail the comparison of all 32 bits.
             fill.SetSolidColour(0x8000FF00u);
             dynamic_cast<CSprayLightPage&>(page).Colour()->ChangeFillFromUser(fill);
         },
         1, false,
         [](CFormEffect& e) {
             return dynamic_cast<CSprayLightEffect&>(e).lightColour == 0x8000FF00u;
         }},
        {"Fire flames' number", kFireEffectId, drag(1308), 1, true,
         [](CFormEffect& e) { return dynamic_cast<CFireEffect&>(e).Key().number > 1024; }},
        {"Fire Mix Add", kFireEffectId, check("Mix Add"), 0, false,
         [](CFormEffect& e) { return dynamic_cast<CFireEffect&>(e).mixAdd == 1; }},
        {"Fire vapour", kFireEffectId, check("Vapor"), 1, false,
         [](CFormEffect& e) {
             auto& fire = dynamic_cast<CFireEffect&>(e);
             // The switch has to reach both the effect's own field and its emitter. The emitter's
             // pointer is tested before it is used, so a missing emitter fails the case instead of
             // crashing it.
             return fire.vaper == 1 && fire.GetEmitter() && fire.GetEmitter()->vapour == 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGraph& star = StarWith(c.effectId);
        // Moves away from frame 0, where the star was made, so that a key found at 7 can only come
        // from the change.
        scene->SetCurrentFrame(7, true);
        // Taken after the move to frame 7 and before the change, so the two byte images compared
        // for the undo step differ by the change alone.
        const std::vector<uint8_t> before = FigureBytes(star);
        ASSERT_NE(Page(), nullptr);
        c.change(*Page());
        QCoreApplication::processEvents();
        // The count is not taken relative to an earlier one, so the expected numbers hold only
        // while each case starts from zero steps.
        EXPECT_EQ(UndoCount(), c.steps);
        // The figure is fetched from the scene again rather than through the reference taken
        // before the change, which need not be the object the scene holds now.
        EXPECT_EQ(KeyedAt(*scene->GetObjectAt(0), 7), c.keyed);
        EXPECT_TRUE(c.took(*Effect()));
        // A change that makes no step, as "Mix Add", has nothing to undo, so the undo check is
        // left out for it.
        if (c.steps == 1)
            ExpectOneUndoStep(*scene, before, FigureBytes(*scene->GetObjectAt(0)));
    }
    EXPECT_TRUE(reports.entries.empty());
}

// "Modify Light" opens the lights-only light dialog, which shows which
// lights are on; a light switched there shows at once; Cancel gives every
// byte of the lights back, OK keeps the change, and each run is one step.
TEST_F(SfxEffectPagesTest, PageCurlModifyLightRunsTheLightDialogAndCancelGivesTheLightsBack) {
    StarWith(kPageCurlEffectId);
    auto* page = dynamic_cast<CPageCurlPage*>(Page());
    ASSERT_NE(page, nullptr);
    auto* effect = dynamic_cast<CPageCurlEffect*>(Effect());
    const std::vector<uint8_t> original = LightBytes(effect->lights);
    // Cancel has to come first. Both runs expect light 3 to be off when the dialog opens, and
    // after OK it stays on.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        bool opened = false;
        // Starts at -1, a value the checks do not expect, so a callback that never got as far as
        // the light cannot pass for one that read it.
        int liveType = -1;
        // Queued before the click because the click does not return until the dialog closes. The
        // timer fires inside the dialog's own event loop, works the dialog and ends it.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CEyeLightDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            opened = true;
            EXPECT_EQ(dialog->EyeSliderBar(), nullptr) << "the lights alone";
            // Page Curl's lights 1 and 2 are on, 3 is off.
            EXPECT_TRUE(dialog->LightCheck(0)->isChecked());
            EXPECT_TRUE(dialog->LightCheck(1)->isChecked());
            EXPECT_FALSE(dialog->LightCheck(2)->isChecked());
            QTest::mouseClick(dialog->LightCheck(2), Qt::LeftButton);
            // Read from the scene's effect while the dialog is still open, which shows that the
            // switch acts at once and not only on OK.
            liveType = dynamic_cast<CPageCurlEffect&>(*Effect()).lights[2].type;
            if (ok)
                dialog->accept();
            else
                dialog->reject();
        });
        ClickPanelWidget(page->ModifyLightButton());
        // If the cast in the callback fails, its ASSERT leaves the callback only. This line makes
        // the test itself notice that the light dialog never came up.
        EXPECT_TRUE(opened);
        EXPECT_EQ(liveType, 1) << "light 3 on while the dialog runs";
        // Fetched again, since the pointer from before the dialog may no longer be the figure's
        // effect.
        effect = dynamic_cast<CPageCurlEffect*>(Effect());
        if (ok) {
            EXPECT_EQ(effect->lights[2].type, 1);
            EXPECT_EQ(effect->lights[2].extraValue, 0) << "the relief's switch is left alone";
        } else {
            EXPECT_EQ(LightBytes(effect->lights), original);
        }
    }
    // The cancelled run counts as a step as well, although it leaves the lights as they were: two
    // runs, two steps.
    EXPECT_EQ(UndoCount(), 2);
    // Takes back only the OK run. The cancelled step below it ended with the original lights, so
    // one undo is enough to reach the original bytes.
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    effect = dynamic_cast<CPageCurlEffect*>(Effect());
    EXPECT_EQ(LightBytes(effect->lights), original);
}

// --- Through the main window ---------------------------------------------------------

namespace {

class GlSfxEffectPages : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        RegisterEffectPages();
        frame = std::make_unique<CMainFrame>(*scene, context);
        // Answers the question about unsaved changes in advance; the sample is opened again after
        // the first family has changed the project, and a real prompt would wait for a user.
        frame->SetSaveChangesPrompt([] { return SaveChanges::Discard; });
        frame->resize(1200, 900);
    }
    void TearDown() override {
        // The window was built on the scene and the context of the base fixture, so it has to go
        // before the base takes those down.
        frame.reset();
        CAppTest::TearDown();
    }
    std::unique_ptr<CMainFrame> frame;
};

// "Keyframes Setup" answered with 20 frames of stay and nothing else.
int AnswerStayOnly(QDialog& dialog) {
    auto* timing = dynamic_cast<CKeyframesSetupDlg*>(&dialog);
    // Any other dialog is turned down, so an unexpected one cannot pass as a finished setup.
    if (!timing)
        return int(QDialog::Rejected);
    // 20 frames of stay leave room for the test, which steps to frame 5. The In and Out fields may
    // be absent, hence the null checks, and are set to 0 where they exist.
    timing->StayEdit()->setValue(20);
    if (timing->InEdit())
        timing->InEdit()->setValue(0);
    if (timing->OutEdit())
        timing->OutEdit()->setValue(0);
    timing->accept();
    return int(QDialog::Accepted);
}

} // namespace

// For a 3-D form effect and a special effect: the sample's star gets the
// effect from the Effect menu, the frame moves on, and a value dragged on
// the effect's page is one undo step, keys the effect at that frame and
// changes the frame, which equals the headless renderer's frame of the
// saved project; undo takes the value back.
TEST_F(GlSfxEffectPages, AValueOnThePageIsOneStepAKeyAndTheSavedFrame) {
    const struct {
        const char* menu;
        const char* pageClass;
        int slider;
        const char* shot;
    } families[] = {
        {"Page Curl", "CPageCurlPage", CPageCurlPage::kDegreeId, "quorvane-page-curl-page.png"},
        {"Spray Light", "CSprayLightPage", CSprayLightPage::kLatitudeId,
         "quorvane-spray-light-page.png"},
    };
    const std::string files = home.Path() + "/frame_";
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    for (const auto& family : families) {
        SCOPED_TRACE(family.menu);
        // The sample is opened anew for each family, so Spray Light does not start from a star
        // that still carries Page Curl.
        CGraph* star = OpenSampleAndClickStar(*frame, *scene);
        ASSERT_NE(star, nullptr);
        // Must be set before the menu action is triggered, because picking the effect is what
        // brings up "Keyframes Setup".
        context.runModal = AnswerStayOnly;
        QMenu* effectMenu = nullptr;
        QAction* pick = EffectMenuAction(*frame, QString::fromLatin1(family.menu), &effectMenu);
        ASSERT_NE(pick, nullptr);
        pick->trigger();
        QTest::qWait(20);
        for (int i = 0; i < 5; ++i)
            frame->FrameEditBar()->Action(kCmdNextFrame)->trigger();
        QTest::qWait(20);
        const int shown = scene->GetCurrentFrame();
        ASSERT_EQ(shown, 5);
        star = scene->GetCurrentObject();
        ASSERT_NE(star, nullptr);
        // Without this the later check for a key would prove nothing, as adding the effect might
        // already have left one at this frame.
        ASSERT_FALSE(KeyedAt(*star, shown));
        const std::vector<uint8_t> before = FigureBytes(*star);
        // The stack is counted in pairs, two entries to a step, so 4 entries make 2 steps. Adding
        // the effect may have left steps of its own, so the test compares with this number and not
        // with 1.
        const int steps = scene->GetUndoManager().GetUndoStack().GetCount() / 2;
        const QImage was = RenderInProgram(*scene, shown);

        CEffectParamDialog* page = frame->AttributePanel()->FormEffectPage()->ParamDialog();
        ASSERT_NE(page, nullptr);
        EXPECT_STREQ(page->metaObject()->className(), family.pageClass);
        auto* slider = FindControlAs<CSliderCtrlEdit>(page, family.slider);
        ASSERT_NE(slider, nullptr);
        // A drag from the middle to three fifths of the width: on Latitude, 0 to 90, roughly from
        // 45 to 54 if the track filled the slider.
        DragSlider(slider, {slider->width() / 2, slider->width() * 3 / 5});
        QTest::qWait(20);

        star = scene->GetCurrentObject();
        EXPECT_EQ(scene->GetUndoManager().GetUndoStack().GetCount() / 2, steps + 1);
        EXPECT_TRUE(KeyedAt(*star, shown));
        const std::string saved = TempPath(std::string(family.menu) + ".QRV");
        ASSERT_TRUE(WriteProjectCopy(*scene, saved));
        const QImage inProgram = RenderInProgram(*scene, shown);
        // This has to hold for the next comparison to mean much: if the value changed nothing on
        // screen, program and renderer could agree without either having used it.
        EXPECT_GT(LargestDifference(inProgram, was), 40) << "the value shows";
        // The renderer works from the saved file, so this covers saving and loading the new key
        // too. The two pictures may differ by at most 2.
        EXPECT_LE(LargestDifference(inProgram, RenderFrame(saved, shown, files + family.menu)), 2);
        EXPECT_TRUE(frame->grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/") +
                                       QLatin1String(family.shot)));

        ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
        EXPECT_EQ(FigureBytes(*scene->GetCurrentObject()), before);
    }
}

// --- Layout ----------------------------------------------------------------------------

// Each page, bound to its effect and laid out at its own size, shows every
// text whole at the screen's scale (this suite runs again at scale 2); the
// pages are photographed side by side.
namespace {

class DialogLayoutSfxPages : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        RegisterEffectPages();
    }
};

} // namespace

TEST_F(DialogLayoutSfxPages, EveryPageShowsItsTextsWhole) {
    // Tile Transition's swatch shows its second picture.
    const std::string picture = TempPath("second.png");
    // Four upright stripes, each 8 pixels wide: x / 8 runs from 0 to 3, the even ones blue and the
    // odd ones orange.
    QImage stripes(32, 24, QImage::Format_ARGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, (x / 8) % 2 ? qRgb(230, 120, 20) : qRgb(30, 90, 200));
    ASSERT_TRUE(stripes.save(QString::fromStdString(picture)));
    std::vector<QImage> shots;
    for (const int id : kPageEffects) {
        const std::string name(EffectRowName(EEffectKind::Form, id));
        SCOPED_TRACE(name);
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(id);
        // The picture is set before the page is made, so the page finds it when it is built. The
        // cast is null for the other effects, which are left as created.
        if (auto* tile = dynamic_cast<CTileTransitionEffect*>(effect.get()))
            tile->SetImagePath(picture);
        QWidget host;
        auto* page = dynamic_cast<QWidget*>(effect->CreateParamDialog(&host));
        ASSERT_NE(page, nullptr);
        // Takes ownership of the page. Locals are destroyed in reverse order, so the page goes
        // before the host and before the effect it is bound to.
        std::unique_ptr<QWidget> shown(page);
        // Makes the page a window of its own. As a child of the host, which is never shown, it
        // would stay invisible after show().
        page->setParent(nullptr);
        page->adjustSize();
        page->show();
        QCoreApplication::processEvents();
        for (const std::string& line : ClippedTexts(*page, name))
            ADD_FAILURE() << line;
        QImage shot = page->grab().toImage();
        // At scale 2 a page of 200 by 100 is grabbed as 400 by 200 pixels with a ratio of 2, and
        // the painter would draw it at half that size. A ratio of 1 makes the drawn size match the
        // pixel sizes used for the layout below.
        shot.setDevicePixelRatio(1);
        shots.push_back(shot);
    }
    // Four pages a row, each at its own pixels.
    constexpr int kColumns = 4;
    // A column is as wide as its widest page and a row as high as its highest, so no photograph
    // overlaps another.
    std::vector<int> widths(kColumns, 0), heights;
    for (size_t i = 0; i < shots.size(); ++i) {
        widths[i % kColumns] = std::max(widths[i % kColumns], shots[i].width());
        // Each fourth page, starting with the first, opens a row. Page 0 does so before back() is
        // first used, so the list of heights is not empty there.
        if (i % kColumns == 0)
            heights.push_back(0);
        heights.back() = std::max(heights.back(), shots[i].height());
    }
    // 8 pixels of white follow each column and each row, the last ones included.
    int width = 0, height = 0;
    for (int w : widths)
        width += w + 8;
    for (int h : heights)
        height += h + 8;
    QImage montage(width, height, QImage::Format_RGB32);
    montage.fill(Qt::white);
    QPainter painter(&montage);
    int y = 0;
    for (size_t i = 0; i < shots.size(); ++i) {
        int x = 0;
        // Adds up the columns to the left: page 6 is in column 2, so its x is the widths of
        // columns 0 and 1 plus 16.
        for (size_t c = 0; c < i % kColumns; ++c)
            x += widths[c] + 8;
        painter.drawImage(x, y, shots[i]);
        // Moves down only after the last column is drawn; after page 7, for example, y grows by
        // the height of row 1 and 8 more.
        if (i % kColumns == kColumns - 1)
            y += heights[i / kColumns] + 8;
    }
    // The painter has to let go of the image before it is saved.
    painter.end();
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    // The scale is part of the file name, rounded to two decimals, so a run at scale 1 and one at
    // scale 2 write "1x" and "2x" and do not overwrite each other.
    EXPECT_TRUE(montage.save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/sfx-effect-pages-%1x.png")
                                 .arg(int(ratio * 100 + 0.5) / 100.0)));
}
