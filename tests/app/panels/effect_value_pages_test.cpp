// The own pages of the simple 2-D form effects and of the image effects that
// recolour or average the picture. Each effect of the table opens its own
// page with the controls its row lists (captions, units, ranges, items,
// what shows, the values of the effect's defaults); a change on each kind
// of control is one undo step that keys the effect at the frame shown, and
// redo brings back what the effect stores; Fly's strip count shows for the
// curtain directions alone; a value out of its control's range is not
// written back by a change of another. Then the user's road in the main
// window for a form and an image effect, the frame shown equal to the one
// the headless renderer makes of the saved project; and a picture of every
// page, whose texts are all whole.
#include "app/core/command_ids.h"
#include "app/panels/attribute_panel.h"
#include "app/panels/colour/colour_page.h"
#include "app/panels/colour/colour_texture_dlg.h"
#include "app/panels/effect_panel.h"
#include "app/panels/effect_param_dialog.h"
#include "app/panels/form2d_effect_pages.h"
#include "app/panels/image_effect_pages.h"
#include "app/timeline/frame_edit_bar.h"
#include "app/timeline/keyframes_setup_dialog.h"
#include "app_fixture.h"
#include "clipped_texts.h"
#include "effect_page_fixture.h"
#include "effects/block_scale_form.h"
#include "effects/circle_form.h"
#include "effects/core/effect_ids.h"
#include "effects/core/effect_registry.h"
#include "effects/fly_effect.h"
#include "effects/librate_form.h"
#include "effects/skew_effect.h"
#include "effects/twirl_effect.h"
#include "figure_bytes.h"
#include "figures/animation/effect_key_track.h"
#include "figures/animation/key_item.h"
#include "figures/animation/key_mode.h"
#include "figures/animation/key_track_set.h"
#include "imagefx/blur_effect.h"
#include "imagefx/colour_effects.h"
#include "imagefx/emboss_effect.h"
#include "imagefx/light_effect.h"
#include "imagefx/mosaic_effect.h"
#include "panel_clicks.h"
#include "rendered_frames.h"
#include "scene/undo_manager.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/image_list_ctrl.h"
#include "ui/slider_bar.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

enum class ECtl { Slider, Combo, Colour };

// One control of a page as the user sees it: a slider's "Caption|Unit" and
// range, a combo box's caption and items, a colour swatch's caption; what
// it shows for the effect's defaults (value, item index or colour); whether
// it shows at all.
struct CControlRow {
    ECtl kind;
    int id;
    const char* text;
    int minimum = 0;
    int maximum = 0;
    double shows = 0;
    bool shown = true;
    std::vector<const char*> items = {};
};

CControlRow Slider(int id, const char* text, int minimum, int maximum, double shows,
                   bool shown = true) {
    return {ECtl::Slider, id, text, minimum, maximum, shows, shown};
}
CControlRow Combo(int id, const char* caption, std::vector<const char*> items, int shows) {
    return {ECtl::Combo, id, caption, 0, 0, double(shows), true, std::move(items)};
}
CControlRow Colour(int id, const char* caption, uint32_t shows) {
    return {ECtl::Colour, id, caption, 0, 0, double(shows)};
}

struct CPageRow {
    const char* name;
    EEffectKind kind;
    int effectId;
    int templateId;
    std::vector<CControlRow> controls;
};

constexpr EEffectKind kForm = EEffectKind::Form;
constexpr EEffectKind kImage = EEffectKind::Image;

// Every effect whose page is built here.
std::vector<CPageRow> PageRows() {
    return {
        {"BlockScale Form",
         kForm,
         kBlockScaleFormEffectId,
         11185,
         {Slider(1082, "Degree|%", 0, 100, 0), Slider(1294, "Horizon Count", 1, 80, 4),
          Slider(1295, "Vertical Count", 1, 80, 4)}},
        {"Fly",
         kForm,
         kFlyEffectId,
         11105,
         {Combo(1081, "Direction",
                {"Left to right", "Right to left", "Top to bottom", "Bottom to top",
                 "Right top to left bottom", "Left bottom to right top", "Left top to right bottom",
                 "Right bottom to left top", "Center to Left and right", "Left right open curtain",
                 "Center to top and bottom", "Top bottom open curtain", "Center to around"},
                1),
          Slider(1082, "Degree|%", 0, 100, 0),
          Slider(1087, "Curtain Strip Count", 2, 512, 120, false)}},
        {"Twirl",
         kForm,
         kTwirlEffectId,
         11120,
         {Slider(1147, "Degree|%", 0, 100, 4), Slider(1148, "Max Angle|A", 0, 360, 180, false)}},
        {"Circle Form", kForm, kCircleFormEffectId, 11117, {Slider(1145, "Degree|%", 0, 100, 0)}},
        {"Rotate Circle",
         kForm,
         kRotateCircleEffectId,
         11187,
         {Slider(1145, "Degree|%", 0, 100, 0), Slider(1134, "Radius", 0, 1000, 10)}},
        {"Sphere Wave", kForm, kSphereWaveEffectId, 11205, {Slider(1147, "Degree|%", 0, 100, 4)}},
        {"Scale Len", kForm, kScaleLenEffectId, 11191, {Slider(1147, "Degree|%", 0, 100, 4)}},
        {"Librate Form",
         kForm,
         kLibrateFormEffectId,
         11186,
         {Slider(1145, "Progress|%", 0, 100, 0), Slider(1106, "Strength", 0, 100, 5),
          Slider(1109, "Frequency", 1, 100, 10), Slider(1112, "Velocity", 0, 100, 5)}},
        {"Skew",
         kForm,
         kSkewEffectId,
         11112,
         {Slider(1112, "Skew Horizon|%", -1000, 1000, 0),
          Slider(1113, "Skew Vertical|%", -1000, 1000, 0)}},
        {"Gray", kImage, kGrayEffectId, 11117, {Slider(1145, "Degree|%", 0, 100, 4)}},
        {"Noise", kImage, kNoiseEffectId, 11117, {Slider(1145, "Degree|%", 0, 100, 4)}},
        {"Mosaic", kImage, kMosaicEffectId, 11117, {Slider(1145, "Degree|%", 0, 100, 4)}},
        {"Bright Contrast",
         kImage,
         kBrightContrastEffectId,
         11119,
         {Slider(1146, "Light", -100, 100, 0), Slider(1147, "Contrast", -100, 100, 100)}},
        {"Color Change",
         kImage,
         kColorChangeEffectId,
         11103,
         {Slider(1075, "Hue", 0, 360, 0), Slider(1076, "Saturation|%", 0, 100, 0, false),
          Slider(1077, "Value|%", 0, 100, 0, false)}},
        {"Flare",
         kImage,
         kFlareEffectId,
         11121,
         {Slider(1148, "Degree|%", 0, 100, 100), Colour(3174, "Color", 0xFFFFFFFF)}},
        {"Blur",
         kImage,
         kBlurEffectId,
         11102,
         {Slider(1074, "Direction|A", 0, 360, 0), Slider(1073, "Degree|Pixel", 0, 256, 4)}},
        {"Emboss",
         kImage,
         kEmbossEffectId,
         11118,
         {Slider(1145, "Degree|%", 0, 100, 4), Slider(224, "Softness", 0, 10, 0),
          Slider(222, "Height", 1, 10, 5), Slider(129, "Direction|A", 0, 360, 45),
          Colour(606, "Light Color", 0xFFFFFFFF), Colour(607, "Color", 0xFF808080)}},
        {"Light",
         kImage,
         kLightEffectId,
         11100,
         {Slider(1065, "Position|%", 0, 100, 50), Slider(1063, "Width", 1, 1000, 120),
          Slider(1062, "Focus", 1, 100, 10), Slider(1064, "Frequency", 1, 256, 1),
          Colour(3174, "Color", 0xFFF0F0F0),
          Combo(1088, "Style",
                {"Left to right", "Top to bottom", "Left top to right bottom",
                 "Left bottom to right top"},
                2)}},
    };
}

// The caption a label gives the control.
QString CaptionOf(const QWidget& page, const QWidget* control) {
    for (const QLabel* label : page.findChildren<QLabel*>())
        if (label->buddy() == control)
            return label->text();
    return {};
}

QComboBox* ComboOf(const QWidget& page, int id) {
    return page.findChild<QComboBox*>(QString::number(id));
}

bool KeyedAt(const CKeyTrack& track, int frame) {
    for (int i = 0; i < track.GetKeyCount(); ++i)
        if (track.GetKey(i)->GetTime() == frame)
            return true;
    return false;
}

template <class T> T& EffectOf(CGraph& figure) {
    if constexpr (std::is_base_of_v<CFormEffect, T>)
        return dynamic_cast<T&>(*figure.GetFormEffect());
    else
        return dynamic_cast<T&>(*figure.GetImageEffect());
}

class EffectValuePagesTest : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        RegisterEffectPages();
        scene->SetFrameRange(0, 100);
        panel = std::make_unique<CAttributePanel>(*scene, nullptr);
        panel->resize(320, 760);
        panel->show();
    }
    void TearDown() override {
        panel.reset();
        CAppTest::TearDown();
    }
    // A star, current and selected, with the effect (and no other).
    CGraph& AddStar(EEffectKind kind, int id) {
        while (scene->GetObjectCount() > 0)
            scene->RemoveObjectAt(0);
        CGraph& added = AddEffectStar(*scene);
        if (kind == kForm)
            added.SetFormEffect(CreateFormEffect(id), nullptr);
        else
            added.SetImageEffect(CreateImageEffect(id), nullptr);
        added.PostLoad();
        added.ApplyKeys(0, KeyMode::Record);
        scene->SelectOnly(added);
        panel->ShowPage(kind == kForm ? EAttributePage::FormEffect : EAttributePage::ImageEffect);
        scene->NotifyObservers(kHintProject);
        scene->GetUndoManager().ClearAll();
        return added;
    }
    CEffectParamDialog* Page(EEffectKind kind) const {
        CEffectPanelDlg* effects =
            kind == kForm ? panel->FormEffectPage() : panel->ImageEffectPage();
        return effects->ParamDialog();
    }
    CKeyTrack& Track(EEffectKind kind) const {
        CKeyTrackSet& tracks = scene->GetObjectAt(0)->GetKeyTracks();
        return kind == kForm ? *tracks.GetFormEffectTrack() : *tracks.GetImageEffectTrack();
    }
    int UndoRecords() const { return scene->GetUndoManager().GetUndoStack().GetCount(); }

    std::unique_ptr<CAttributePanel> panel;
};

} // namespace

TEST_F(EffectValuePagesTest, EachEffectOpensItsOwnPageWithTheControlsOfItsRow) {
    std::vector<std::string> degreeClasses;
    for (const CPageRow& row : PageRows()) {
        SCOPED_TRACE(row.name);
        AddStar(row.kind, row.effectId);
        CEffectParamDialog* page = Page(row.kind);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetEffectId(), row.effectId);
        EXPECT_EQ(page->TemplateId(), row.templateId);
        ASSERT_TRUE(page->isVisible());
        QCoreApplication::processEvents();

        // The row's controls and no others.
        size_t sliders = 0, combos = 0, colours = 0;
        int lastY = -1;
        for (const CControlRow& c : row.controls) {
            SCOPED_TRACE(c.text);
            QWidget* control = nullptr;
            switch (c.kind) {
            case ECtl::Slider: {
                ++sliders;
                auto* slider = FindControlAs<CSliderCtrlEdit>(page, c.id);
                ASSERT_NE(slider, nullptr);
                const QString text = QString::fromUtf8(c.text);
                EXPECT_EQ(slider->Caption(), text.section(u'|', 0, 0));
                EXPECT_EQ(slider->HasUnit(), text.contains(u'|'));
                EXPECT_EQ(slider->Unit(), text.section(u'|', 1, 1));
                EXPECT_EQ(slider->GetMinimum(), float(c.minimum));
                EXPECT_EQ(slider->GetMaximum(), float(c.maximum));
                EXPECT_EQ(slider->GetValue(), float(c.shows));
                control = slider;
                break;
            }
            case ECtl::Combo: {
                ++combos;
                QComboBox* combo = ComboOf(*page, c.id);
                ASSERT_NE(combo, nullptr);
                EXPECT_EQ(CaptionOf(*page, combo), QString::fromUtf8(c.text));
                ASSERT_EQ(size_t(combo->count()), c.items.size());
                for (int i = 0; i < combo->count(); ++i)
                    EXPECT_EQ(combo->itemText(i), QString::fromUtf8(c.items[size_t(i)]));
                EXPECT_EQ(combo->currentIndex(), int(c.shows));
                control = combo;
                break;
            }
            case ECtl::Colour: {
                ++colours;
                auto* swatch = FindControlAs<CColorIconCtrl>(page, c.id);
                ASSERT_NE(swatch, nullptr);
                EXPECT_EQ(CaptionOf(*page, swatch), QString::fromUtf8(c.text));
                EXPECT_EQ(CColorIconCtrl::AcceptedFillKind(swatch->Style()), 0)
                    << "a plain colour alone";
                EXPECT_EQ(swatch->GetFillStyle().kind, 0);
                EXPECT_EQ(swatch->GetFillStyle().colour, uint32_t(c.shows));
                control = swatch;
                break;
            }
            }
            EXPECT_EQ(control->isVisibleTo(page), c.shown);
            // Shown in the row's order, top to bottom.
            if (c.shown) {
                const int y = control->mapTo(page, QPoint(0, 0)).y();
                EXPECT_GT(y, lastY);
                lastY = y;
            }
        }
        EXPECT_EQ(size_t(page->findChildren<CSliderCtrlEdit*>().size()), sliders);
        EXPECT_EQ(size_t(page->findChildren<QComboBox*>().size()), combos);
        EXPECT_EQ(size_t(page->findChildren<CColorIconCtrl*>().size()), colours);
        if (row.templateId == 11117)
            degreeClasses.push_back(typeid(*page).name());
    }
    // Circle Form, Gray, Noise and Mosaic share their template, and so
    // their page.
    ASSERT_EQ(degreeClasses.size(), 4u);
    for (const std::string& name : degreeClasses)
        EXPECT_EQ(name, degreeClasses[0]);
}

namespace {

// What the user does on a page, and the value it sets in the effect.
struct CChangeRow {
    const char* name;
    EEffectKind kind;
    int effectId;
    std::function<void(CEffectParamDialog& page)> change;
    std::function<double(CGraph& figure)> value;
    // A value of the key: the change keys the effect at the frame shown.
    // Other values leave the key as it was, and the track with it.
    bool key;
    // Not stored: a redo, which makes the effect again from its stream,
    // gives it this default instead.
    bool stored;
    double otherwise = 0;
};

std::function<void(CEffectParamDialog&)> DragTo(int id, double fraction) {
    return [id, fraction](CEffectParamDialog& page) {
        auto* slider = FindControlAs<CSliderCtrlEdit>(&page, id);
        ASSERT_NE(slider, nullptr);
        ASSERT_TRUE(slider->isVisible());
        DragSlider(slider, {int(slider->width() * fraction)});
    };
}

std::function<void(CEffectParamDialog&)> Choose(int id, int item) {
    return [id, item](CEffectParamDialog& page) {
        QComboBox* combo = ComboOf(page, id);
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(item);
    };
}

// A colour as the program's colour chooser gives it to the swatch.
std::function<void(CEffectParamDialog&)> PickColour(int id, uint32_t colour) {
    return [id, colour](CEffectParamDialog& page) {
        auto* swatch = FindControlAs<CColorIconCtrl>(&page, id);
        ASSERT_NE(swatch, nullptr);
        CFillStyle fill(swatch->GetFillStyle());
        fill.SetSolidColour(colour);
        swatch->ChangeFillFromUser(fill);
    };
}

std::vector<CChangeRow> ChangeRows() {
    return {
        {"BlockScale Form count", kForm, kBlockScaleFormEffectId, DragTo(1294, 0.75),
         [](CGraph& g) { return double(EffectOf<CBlockScaleFormEffect>(g).horizonCount); }, false,
         false, 4},
        {"Fly direction", kForm, kFlyEffectId, Choose(1081, 11),
         [](CGraph& g) { return double(EffectOf<CFlyEffect>(g).direction); }, false, true},
        {"Twirl degree", kForm, kTwirlEffectId, DragTo(1147, 0.6),
         [](CGraph& g) { return double(EffectOf<CTwirlEffect>(g).Key().value); }, true, true},
        {"Rotate Circle radius", kForm, kRotateCircleEffectId, DragTo(1134, 0.5),
         [](CGraph& g) { return double(EffectOf<CRotateCircleEffect>(g).radius); }, false, false,
         10},
        {"Librate Form strength", kForm, kLibrateFormEffectId, DragTo(1106, 0.5),
         [](CGraph& g) { return double(EffectOf<CLibrateFormEffect>(g).wave.strength); }, false,
         false, 5},
        {"Skew vertical", kForm, kSkewEffectId, DragTo(1113, 0.3),
         [](CGraph& g) { return double(EffectOf<CSkewEffect>(g).Key().skew.y); }, true, true},
        {"Mosaic degree", kImage, kMosaicEffectId, DragTo(1145, 0.5),
         [](CGraph& g) { return double(EffectOf<CMosaicEffect>(g).Key().value); }, true, true},
        {"Bright Contrast light", kImage, kBrightContrastEffectId, DragTo(1146, 0.8),
         [](CGraph& g) { return double(EffectOf<CBrightContrastEffect>(g).Key().light); }, true,
         true},
        {"Color Change hue", kImage, kColorChangeEffectId, DragTo(1075, 0.5),
         [](CGraph& g) { return double(EffectOf<CColorChangeEffect>(g).Key().hue); }, true, true},
        {"Flare colour", kImage, kFlareEffectId, PickColour(3174, 0xFFFF0000),
         [](CGraph& g) { return double(EffectOf<CFlareEffect>(g).colour); }, false, true},
        {"Blur direction", kImage, kBlurEffectId, DragTo(1074, 0.5),
         [](CGraph& g) { return double(EffectOf<CBlurEffect>(g).direction); }, false, true},
        {"Emboss height", kImage, kEmbossEffectId, DragTo(222, 0.9),
         [](CGraph& g) { return double(EffectOf<CEmbossEffect>(g).relief.depth); }, false, true},
        {"Emboss light colour", kImage, kEmbossEffectId, PickColour(606, 0xFF00FF00),
         [](CGraph& g) { return double(EffectOf<CEmbossEffect>(g).relief.colour); }, false, true},
        {"Light colour", kImage, kLightEffectId, PickColour(3174, 0xFF0000FF),
         [](CGraph& g) { return double(EffectOf<CLightEffect>(g).Key().colour); }, true, true},
        {"Light style", kImage, kLightEffectId, Choose(1088, 0),
         [](CGraph& g) { return double(EffectOf<CLightEffect>(g).style); }, false, true},
        {"Light frequency", kImage, kLightEffectId, DragTo(1064, 0.5),
         [](CGraph& g) { return double(EffectOf<CLightEffect>(g).frequency); }, false, true},
    };
}

} // namespace

// Each change: one undo step, and a key at the frame shown when a value of
// the key changed; undo gives the value back, redo gives it again when the
// effect stores it and its default when it does not.
TEST_F(EffectValuePagesTest, AChangeIsOneStepKeyedAtTheFrameShownAndStoredAsTheEffectStoresIt) {
    for (const CChangeRow& row : ChangeRows()) {
        SCOPED_TRACE(row.name);
        CGraph& star = AddStar(row.kind, row.effectId);
        scene->SetCurrentFrame(7, true);
        const std::vector<uint8_t> before = FigureBytes(star);
        const double was = row.value(star);
        ASSERT_FALSE(KeyedAt(Track(row.kind), 7));
        CEffectParamDialog* page = Page(row.kind);
        ASSERT_NE(page, nullptr);
        row.change(*page);
        ASSERT_FALSE(HasFatalFailure());
        const double set = row.value(*scene->GetObjectAt(0));
        EXPECT_NE(set, was);
        EXPECT_EQ(UndoRecords(), 2) << "one before/after pair";
        EXPECT_EQ(KeyedAt(Track(row.kind), 7), row.key);

        CComandmanger& undo = scene->GetUndoManager();
        ASSERT_EQ(undo.Undo(), 1);
        EXPECT_EQ(FigureBytes(*scene->GetObjectAt(0)), before);
        EXPECT_EQ(row.value(*scene->GetObjectAt(0)), was);
        EXPECT_FALSE(KeyedAt(Track(row.kind), 7));
        ASSERT_EQ(undo.Redo(), 1);
        EXPECT_EQ(row.value(*scene->GetObjectAt(0)), row.stored ? set : row.otherwise);
        EXPECT_EQ(KeyedAt(Track(row.kind), 7), row.key);
    }
}

// The strip count shows for "Left right open curtain" and "Top bottom open
// curtain" alone, each direction chosen in the list being one step; shown,
// it sets the strips. A page bound to a Fly stored with a curtain direction
// shows it at once.
TEST_F(EffectValuePagesTest, FlysStripCountShowsForTheCurtainDirectionsAlone) {
    AddStar(kForm, kFlyEffectId);
    auto* page = dynamic_cast<CFlyDlg*>(Page(kForm));
    ASSERT_NE(page, nullptr);
    QComboBox* combo = page->DirectionCombo();
    combo->setFocus();
    for (int direction = 0; direction < kFlyDirectionCount; ++direction) {
        SCOPED_TRACE(direction);
        scene->GetUndoManager().ClearAll();
        QTest::keyClick(combo, direction == 0 ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(EffectOf<CFlyEffect>(*scene->GetObjectAt(0)).direction, direction);
        EXPECT_EQ(UndoRecords(), 2);
        const bool curtain = direction == 9 || direction == 11;
        EXPECT_EQ(page->StripCountSlider()->isVisible(), curtain);
        if (curtain) {
            DragSlider(page->StripCountSlider(), {page->StripCountSlider()->width() / 10});
            EXPECT_NE(EffectOf<CFlyEffect>(*scene->GetObjectAt(0)).stripCount, 120);
            scene->GetUndoManager().Undo();
        }
    }

    CGraph& stored = AddStar(kForm, kFlyEffectId);
    EXPECT_FALSE(page->StripCountSlider()->isVisible());
    EffectOf<CFlyEffect>(stored).direction = kFlyTopBottomCurtain;
    scene->NotifyObservers(kHintProject);
    page = dynamic_cast<CFlyDlg*>(Page(kForm));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->DirectionCombo()->currentIndex(), kFlyTopBottomCurtain);
    EXPECT_TRUE(page->StripCountSlider()->isVisible());
}

// Values a stored project may hold beyond what the page offers show held to
// the controls' ranges; a drag of another slider leaves them as they were.
TEST_F(EffectValuePagesTest, AnotherValuesChangeLeavesAValueOutOfItsRangeAlone) {
    const struct {
        const char* name;
        EEffectKind kind;
        int effectId;
        std::function<void(CGraph&)> store;
        std::function<double(CGraph&)> value;
        int dragged;
    } cases[] = {
        {"Emboss height 0", kImage, kEmbossEffectId,
         [](CGraph& g) { EffectOf<CEmbossEffect>(g).relief.depth = 0; },
         [](CGraph& g) { return double(EffectOf<CEmbossEffect>(g).relief.depth); }, 1145},
        {"Fly direction 20", kForm, kFlyEffectId,
         [](CGraph& g) { EffectOf<CFlyEffect>(g).direction = 20; },
         [](CGraph& g) { return double(EffectOf<CFlyEffect>(g).direction); }, 1082},
        {"Light width 4000", kImage, kLightEffectId,
         [](CGraph& g) { EffectOf<CLightEffect>(g).Key().width = 4000; },
         [](CGraph& g) { return double(EffectOf<CLightEffect>(g).Key().width); }, 1065},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGraph& star = AddStar(c.kind, c.effectId);
        c.store(star);
        const double stored = c.value(star);
        scene->NotifyObservers(kHintProject);
        CEffectParamDialog* page = Page(c.kind);
        ASSERT_NE(page, nullptr);
        DragTo(c.dragged, 0.5)(*page);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(UndoRecords(), 2);
        EXPECT_EQ(c.value(*scene->GetObjectAt(0)), stored);
    }
}

// --- The main window ---------------------------------------------------------------

namespace {

class GlEffectValuePages : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        RegisterEffectPages();
        frame = std::make_unique<CMainFrame>(*scene, context);
        frame->resize(1200, 900);
    }
    void TearDown() override {
        frame.reset();
        CAppTest::TearDown();
    }
    // The sample's star clicked on the canvas, given the effect of the
    // Effect menu's family popup with 10 frames in, 20 of stay and 10 out,
    // and the frame moved on to frame 3, inside the in phase: the star, or
    // null with the failure reported.
    CGraph* StarWithEffectAtFrame3(const QString& family, const QString& name) {
        CGraph* star = OpenSampleAndClickStar(*frame, *scene);
        if (!star)
            return nullptr;
        context.runModal = [](QDialog& dialog) {
            auto* timing = dynamic_cast<CKeyframesSetupDlg*>(&dialog);
            if (!timing)
                return int(QDialog::Rejected);
            timing->InEdit()->setValue(10);
            timing->StayEdit()->setValue(20);
            timing->OutEdit()->setValue(10);
            timing->accept();
            return int(QDialog::Accepted);
        };
        QMenu* effectMenu = nullptr;
        EffectMenuAction(*frame, name, &effectMenu);
        QAction* pick = nullptr;
        for (QMenu* popup : effectMenu ? effectMenu->findChildren<QMenu*>() : QList<QMenu*>{})
            if (popup->title() == family)
                for (QAction* action : popup->actions())
                    if (action->text() == name)
                        pick = action;
        if (!pick) {
            ADD_FAILURE() << "no " << name.toStdString() << " in the Effect menu";
            return nullptr;
        }
        pick->trigger();
        for (int i = 0; i < 3; ++i)
            frame->FrameEditBar()->Action(kCmdNextFrame)->trigger();
        QTest::qWait(20);
        return scene->GetCurrentObject();
    }
    // The frame shown equals the headless renderer's frame of the project
    // saved now; the frame shown.
    QImage ExpectHeadlessFrame(const std::string& name) {
        const std::string saved = TempPath(name + ".QRV");
        EXPECT_TRUE(WriteProjectCopy(*scene, saved));
        const int index = scene->GetCurrentFrame();
        const QImage inProgram = RenderInProgram(*scene, index);
        EXPECT_LE(LargestDifference(inProgram, RenderFrame(saved, index, TempPath(name + "_"))), 2);
        return inProgram;
    }
    // One change on the page: one undo step, which keys the effect at the
    // frame shown when a value of its key changed, and a frame that differs
    // from the one before and equals the saved project's; undo gives the
    // figure its bytes back.
    void ExpectOneStepThatShows(EEffectKind kind, const std::string& name, bool keyed,
                                const std::function<void()>& change) {
        CGraph* star = scene->GetCurrentObject();
        ASSERT_NE(star, nullptr);
        const int index = scene->GetCurrentFrame();
        ASSERT_EQ(index, 3);
        const auto track = [kind](CGraph& figure) -> CKeyTrack& {
            CKeyTrackSet& tracks = figure.GetKeyTracks();
            return kind == kForm ? *tracks.GetFormEffectTrack() : *tracks.GetImageEffectTrack();
        };
        EXPECT_FALSE(KeyedAt(track(*star), index));
        const std::vector<uint8_t> before = FigureBytes(*star);
        CComandmanger& undo = scene->GetUndoManager();
        const int records = undo.GetUndoStack().GetCount();
        const QImage shownBefore = ExpectHeadlessFrame(name + "_before");

        change();
        ASSERT_FALSE(HasFatalFailure());
        QTest::qWait(20);
        star = scene->GetCurrentObject();
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(undo.GetUndoStack().GetCount(), records + 2) << "one before/after pair";
        EXPECT_EQ(KeyedAt(track(*star), index), keyed);
        const QImage shown = ExpectHeadlessFrame(name);
        EXPECT_GT(LargestDifference(shown, shownBefore), 40) << "the change shows";
        QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
        EXPECT_TRUE(
            frame->grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-%1-page.png")
                                   .arg(QString::fromStdString(name))));

        ASSERT_EQ(undo.Undo(), 1);
        EXPECT_EQ(FigureBytes(*scene->GetCurrentObject()), before);
    }

    std::unique_ptr<CMainFrame> frame;
};

} // namespace

// BlockScale Form from the Effect menu, its Degree dragged on its page: the
// cells, small while the star grows in, grow to about 60 percent.
TEST_F(GlEffectValuePages, ABlockScaleDegreeOnThePageRendersAsTheSavedProject) {
    CGraph* star =
        StarWithEffectAtFrame3(QStringLiteral("2D Form Effect"), QStringLiteral("BlockScale Form"));
    ASSERT_NE(star, nullptr);
    ASSERT_EQ(star->GetFormEffect()->GetId(), kBlockScaleFormEffectId);
    auto* page =
        dynamic_cast<CBlockScaleFormDlg*>(frame->AttributePanel()->FormEffectPage()->ParamDialog());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    ExpectOneStepThatShows(kForm, "blockscale-form", true, [&] {
        auto* degree = FindControlAs<CSliderCtrlEdit>(page, 1082);
        ASSERT_NE(degree, nullptr);
        const float was = EffectOf<CBlockScaleFormEffect>(*scene->GetCurrentObject()).Key().value;
        DragSlider(degree, {degree->width() * 3 / 5});
        EXPECT_GT(EffectOf<CBlockScaleFormEffect>(*scene->GetCurrentObject()).Key().value,
                  was + 20);
    });
}

// Flare from the Effect menu, fading out while the star comes in; on its
// page the Degree dragged back a way, then, from the start again, a red
// picked through its colour swatch, which opens the colour panel's picker.
// The colour is not a value of the key: it keys nothing.
TEST_F(GlEffectValuePages, AFlaresDegreeAndColourOnThePageRenderAsTheSavedProject) {
    CGraph* star = StarWithEffectAtFrame3(QStringLiteral("Image Effect"), QStringLiteral("Flare"));
    ASSERT_NE(star, nullptr);
    ASSERT_EQ(star->GetImageEffect()->GetId(), kFlareEffectId);
    auto* page =
        dynamic_cast<CFlareDlg*>(frame->AttributePanel()->ImageEffectPage()->ParamDialog());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    ExpectOneStepThatShows(kImage, "flare-degree", true, [&] {
        auto* degree = FindControlAs<CSliderCtrlEdit>(page, 1148);
        ASSERT_NE(degree, nullptr);
        DragSlider(degree, {degree->width() / 4});
    });
    ExpectOneStepThatShows(kImage, "flare-colour", false, [&] {
        QTest::mouseClick(page->ColourIcon(), Qt::LeftButton, {}, QPoint(3, 3));
        CColorPage* picker = frame->ColourPanel()->ColourPicker();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->isVisible());
        // The picker's red swatch, applied on a single click.
        CImageListCtrl* swatches = picker->SwatchList();
        QTest::mouseClick(swatches, Qt::LeftButton, {}, swatches->CellRect(16).center());
        EXPECT_EQ(EffectOf<CFlareEffect>(*scene->GetCurrentObject()).colour, 0xFFFF0000u);
    });
}

// --- Pictures of the pages -----------------------------------------------------------

namespace {

class EffectPageLayout : public CAppTest {};

} // namespace

// Each page bound to an effect of its defaults (Fly with a curtain, so that
// its strip count shows), at the size its layout gives it: no text is cut
// off. The pages of each family are kept in one picture at the screen's
// scale, which this suite is run at 1 and 2.
TEST_F(EffectPageLayout, EveryOwnPageShowsItsTextsWhole) {
    RegisterEffectPages();
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_DOUBLE_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    for (const EEffectKind kind : {kForm, kImage}) {
        std::vector<QImage> shots;
        for (const CPageRow& row : PageRows()) {
            if (row.kind != kind)
                continue;
            SCOPED_TRACE(row.name);
            std::unique_ptr<CFormEffect> form;
            std::unique_ptr<CImageEffect> image;
            CEffectDialogSlot* slot = nullptr;
            if (kind == kForm) {
                form = CreateFormEffect(row.effectId);
                if (auto* fly = dynamic_cast<CFlyEffect*>(form.get()))
                    fly->direction = kFlyLeftRightCurtain;
                slot = form->ParamDialogSlot();
            } else {
                image = CreateImageEffect(row.effectId);
                slot = image->ParamDialogSlot();
            }
            QWidget host;
            std::unique_ptr<QWidget> page(
                dynamic_cast<QWidget*>(CreateEffectDialog(kind, row.effectId, &host)));
            ASSERT_NE(page, nullptr);
            page->setParent(nullptr);
            slot->Bind(*dynamic_cast<CEffectParamDlg*>(page.get()), form.get(), image.get(),
                       row.effectId);
            page->setWindowTitle(QString::fromUtf8(row.name));
            page->adjustSize();
            page->show();
            QCoreApplication::processEvents();
            for (const std::string& line : ClippedTexts(*page, row.name))
                ADD_FAILURE() << line;
            QImage shot = page->grab().toImage();
            shot.setDevicePixelRatio(1);
            // The effect's name over its page.
            QImage titled(shot.width(), shot.height() + 20 * int(ratio), QImage::Format_RGB32);
            titled.fill(Qt::white);
            QPainter painter(&titled);
            QFont font = painter.font();
            font.setPixelSize(14 * int(ratio));
            painter.setFont(font);
            painter.drawText(QRect(0, 0, titled.width(), 20 * int(ratio)), Qt::AlignCenter,
                             QString::fromUtf8(row.name));
            painter.drawImage(0, 20 * int(ratio), shot);
            painter.end();
            shots.push_back(titled);
            page.reset();
        }
        // The pages side by side, in rows of five.
        const int columns = 5;
        int cellWidth = 0, rowHeight = 0;
        for (const QImage& shot : shots) {
            cellWidth = std::max(cellWidth, shot.width());
            rowHeight = std::max(rowHeight, shot.height());
        }
        const int rows = (int(shots.size()) + columns - 1) / columns;
        QImage montage((cellWidth + 8) * columns, (rowHeight + 8) * rows, QImage::Format_RGB32);
        montage.fill(Qt::lightGray);
        QPainter painter(&montage);
        for (size_t i = 0; i < shots.size(); ++i)
            painter.drawImage(int(i % columns) * (cellWidth + 8),
                              int(i / columns) * (rowHeight + 8), shots[i]);
        painter.end();
        QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
        EXPECT_TRUE(montage.save(
            QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/effect-pages-%1-%2x.png")
                .arg(kind == kForm ? QStringLiteral("form2d") : QStringLiteral("image"))
                .arg(int(ratio * 100 + 0.5) / 100.0)));
    }
}
