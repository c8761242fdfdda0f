// What every image effect shares: registration, keys, presets, Step,
// streams, the missing parameter page and the change protocol.
#include "builtins/builtins.h"
#include "effects/core/effect_registry.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/graph.h"
#include "figures/kinds/scene_services.h"
#include "imagefx/blur_effect.h"
#include "imagefx/colour_effects.h"
#include "imagefx/emboss_effect.h"
#include "imagefx/light_effect.h"
#include "imagefx/mosaic_effect.h"
#include "record_bytes.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Checks the image effects through the registry and the base-class interface, then checks single
// key and effect classes directly. Tables of ids drive the shared tests: each row creates a fresh
// effect by id, works on its live key and compares values, stored bytes or reports. The fixture
// registers the builtins before each test, because lookup and creation by id depend on it. Tests
// that change global state, namely the registry or the scene services, put it back at their end.
class ImageFxScheme : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
};

struct CRegisteredEffect {
    int id;
    const char* name;
};

// The order matters as well as the content: the missing-page test walks this table and expects the
// first report to name its first row, "Light".
const CRegisteredEffect kEffects[] = {
    {100, "Light"}, {102, "Blur"},   {103, "Color Change"},
    {200, "Gray"},  {201, "Emboss"}, {202, "Bright Contrast"},
    {203, "Noise"}, {205, "Flare"},  {300, "Mosaic"},
};

TEST_F(ImageFxScheme, EveryEffectRegistersWithItsNameAndKeyAndCategoryZero) {
    const CEffectRegistry& registry = GetImageEffectRegistry();
    for (const CRegisteredEffect& e : kEffects) {
        SCOPED_TRACE(e.name);
        const CEffectRegInfo* info = registry.Find(e.id);
        // Fatal, because info is dereferenced on the next line; a missing registration ends the
        // test for the remaining rows too.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->name, e.name);
        EXPECT_EQ(info->family, EEffectFamily::Image);
        const std::unique_ptr<CImageEffect> effect = CreateImageEffect(e.id);
        EXPECT_EQ(effect->GetId(), e.id);
        EXPECT_EQ(effect->GetName(), e.name);
        EXPECT_EQ(effect->IsStayOnly(), 0);
        EXPECT_EQ(effect->GetOutputSize(), (CPixelSize{0, 0}));
        EXPECT_EQ(effect->Prepare(nullptr, CPixelSize{0, 0}, 0), 1);
        const std::unique_ptr<CEffectParam> key = info->createKey();
        EXPECT_EQ(key->GetId(), e.id);
        // The effect's live key and the registry's key are of one class.
        EXPECT_TRUE(key->IsEqual(*effect->GetParamKey()));
        // typeid of a dereferenced base pointer gives the dynamic class, so a CreateNew inherited
        // from a parent key and returning that parent would fail here.
        EXPECT_EQ(typeid(*key->CreateNew()), typeid(*key));
    }
}

// The keys' main value after each preset and after Step from a value.
struct CPresetCase {
    int id;
    std::function<float(CEffectParam&)> value;
    std::function<void(CEffectParam&, float)> set;
    // Expected values after kPresetEnter, kPresetLeave and kPresetFull, in that order.
    float enter, leave, stay;
    std::vector<std::pair<float, float>> steps; // value before -> after Step
};

std::vector<CPresetCase> PresetCases() {
    // Builds a row for a key derived from CSingleValueParam, with one number serving for both
    // enter and leave. The casts are unchecked, so only ids whose key has that base may be passed.
    const auto single = [](int id, float enter, float stay,
                           std::vector<std::pair<float, float>> steps) {
        return CPresetCase{
            id,
            [](CEffectParam& k) { return static_cast<CSingleValueParam&>(k).value; },
            [](CEffectParam& k, float v) { static_cast<CSingleValueParam&>(k).value = v; },
            enter,
            enter,
            stay,
            std::move(steps)};
    };
    // The step pairs pin where the wrap happens. Gray goes from 99.5 to 100.5, so its limit is
    // tested on the value before the addition, and only a start at 100 returns to 0. Flare (205)
    // wraps to -100 instead, and Blur (102) enters at 60 although it steps up to 100.
    std::vector<CPresetCase> cases = {
        single(200, 100, 0, {{0, 1}, {99.5f, 100.5f}, {100, 0}}),
        single(203, 100, 0, {{4, 5}, {100, 0}}),
        single(300, 100, 0, {{4, 5}, {100, 0}}),
        single(201, 100, 0, {{4, 5}, {100, 0}}),
        single(102, 60, 0, {{4, 5}, {99, 100}, {100, 0}}),
        single(205, 100, 0, {{4, 5}, {99, 100}, {100, -100}}),
    };
    // The one row whose enter and leave differ, -100 against 100. Only contrast is observed here;
    // the key's light is not.
    cases.push_back(CPresetCase{
        202,
        [](CEffectParam& k) { return static_cast<CBrightContrastParam&>(k).contrast; },
        [](CEffectParam& k, float v) { static_cast<CBrightContrastParam&>(k).contrast = v; },
        -100,
        100,
        0,
        {{99, 100}, {100, -100}, {-100, -99}}});
    // Hue advances by 2 and the sum is held against 360: 358 gives 360, which is kept, while 359
    // would give 361 and becomes 0.
    cases.push_back(
        CPresetCase{103,
                    [](CEffectParam& k) { return static_cast<CColorChangeParam&>(k).hue; },
                    [](CEffectParam& k, float v) { static_cast<CColorChangeParam&>(k).hue = v; },
                    360,
                    360,
                    0,
                    {{0, 2}, {358, 360}, {359, 0}}});
    // Unlike Gray, Light does not pass its limit: 99.5 would become 100.5 and goes to 0 instead.
    cases.push_back(CPresetCase{
        100,
        [](CEffectParam& k) { return static_cast<CLightEffectParam&>(k).position; },
        [](CEffectParam& k, float v) { static_cast<CLightEffectParam&>(k).position = v; },
        100,
        100,
        0,
        {{50, 51}, {99.5f, 0}, {100, 0}}});
    return cases;
}

TEST_F(ImageFxScheme, PresetsAndStepFollowEachEffectsTable) {
    for (const CPresetCase& c : PresetCases()) {
        SCOPED_TRACE(c.id);
        const std::unique_ptr<CImageEffect> effect = CreateImageEffect(c.id);
        // A reference to the effect's own key, not a copy, so values set through it are what
        // effect->Step() advances. It is valid only while effect lives.
        CEffectParam& key = *effect->GetParamKey();
        key.SetPreset(kPresetEnter);
        EXPECT_EQ(c.value(key), c.enter);
        key.SetPreset(kPresetLeave);
        EXPECT_EQ(c.value(key), c.leave);
        key.SetPreset(kPresetFull);
        EXPECT_EQ(c.value(key), c.stay);
        // 33 is no preset value in the table, so a kind of 3 or -1 that fell through to a real
        // preset would show.
        c.set(key, 33.0f);
        key.SetPreset(3);
        key.SetPreset(-1);
        EXPECT_EQ(c.value(key), 33.0f) << "an unknown preset kind changes nothing";
        for (const auto& [before, after] : c.steps) {
            // Each pair starts from its own value, so the pairs do not depend on one another or on
            // their order.
            c.set(key, before);
            effect->Step();
            EXPECT_EQ(c.value(key), after) << "Step from " << before;
        }
    }
}

TEST_F(ImageFxScheme, ColorChangePresetsTouchSaturationAndValueOnlyWhenStaying) {
    CColorChangeParam key;
    // Non-zero starting values make both outcomes visible: kept at 30 and 40 after the leave
    // preset, cleared to 0 after the full one.
    key.saturation = 30;
    key.value = 40;
    key.SetPreset(kPresetLeave);
    EXPECT_EQ(key.hue, 360.0f);
    EXPECT_EQ(key.saturation, 30.0f);
    EXPECT_EQ(key.value, 40.0f);
    key.SetPreset(kPresetFull);
    EXPECT_EQ(key.hue, 0.0f);
    EXPECT_EQ(key.saturation, 0.0f);
    EXPECT_EQ(key.value, 0.0f);
}

TEST_F(ImageFxScheme, BlurStepStopsAtTheEffectsOwnLimit) {
    CBlurEffect blur;
    // The limit is a field of the effect, not of the key. With 10 in place, 9 steps to 10, and the
    // next step starts at the limit and returns to 0, where the preset table shows a default Blur
    // going on to 100.
    blur.stepLimit = 10;
    blur.Key().value = 9;
    blur.Step();
    EXPECT_EQ(blur.Key().value, 10.0f);
    blur.Step();
    EXPECT_EQ(blur.Key().value, 0.0f);
}

TEST_F(ImageFxScheme, KeysCopyCompareAndBlendOnlyTheirOwnClass) {
    CGrayParam a, b, out;
    a.value = 10;
    b.value = 30;
    // 10 + 0.25 * (30 - 10) = 15. The same 15 must survive the foreign CopyFrom below, which
    // leaves the target as it was instead of taking 77.
    out.Interpolate(a, b, 0.25f);
    EXPECT_EQ(out.value, 15.0f);
    CNoiseParam noise;
    noise.value = 77;
    out.CopyFrom(noise);
    EXPECT_EQ(out.value, 15.0f) << "a Noise key is no Gray key";
    EXPECT_FALSE(out.IsEqual(noise));
    out.CopyFrom(b);
    EXPECT_TRUE(out.IsEqual(b));
    EXPECT_EQ(out.GetId(), 200) << "the id is not copied";

    CBrightContrastParam bc0, bc1, bc;
    bc1.light = 50;
    bc1.contrast = -100;
    // bc0 keeps its defaults, light 0 and contrast 100, so halfway gives (0 + 50) / 2 = 25 and
    // (100 - 100) / 2 = 0. A changed default contrast would break this expectation.
    bc.Interpolate(bc0, bc1, 0.5f);
    EXPECT_EQ(bc.light, 25.0f);
    EXPECT_EQ(bc.contrast, 0.0f);

    CColorChangeParam cc0, cc1, cc;
    cc1.hue = 360;
    cc1.saturation = 10;
    cc1.value = -20;
    cc.Interpolate(cc0, cc1, 0.5f);
    EXPECT_EQ(cc.hue, 180.0f);
    EXPECT_EQ(cc.saturation, 5.0f);
    EXPECT_EQ(cc.value, -10.0f);
    EXPECT_FALSE(cc.IsEqual(cc1));
    cc.CopyFrom(cc1);
    EXPECT_TRUE(cc.IsEqual(cc1));
}

TEST_F(ImageFxScheme, LightKeyBlendsColourBytesAndKeepsItsOwnAlpha) {
    CLightEffectParam a, b, out;
    // The two alphas, 0x10 and 0xF0, differ from each other and from the target's 0x7F. Blending
    // them would give 0x80, so the result tells a kept alpha from a blended or copied one.
    a.colour = 0x10000000 | 0x00FF0010;
    b.colour = 0xF0000000 | 0x0000FF20;
    a.width = 100;
    b.width = 200;
    out.colour = 0x7F000000;
    out.Interpolate(a, b, 0.5f);
    // Red 255 -> 0 gives trunc(127.5); green 0 -> 255 the same; blue 16 -> 32.
    EXPECT_EQ(out.colour, 0x7F7F7F18u);
    EXPECT_EQ(out.width, 150.0f);
    EXPECT_FALSE(out.IsEqual(a));
    out.CopyFrom(a);
    EXPECT_TRUE(out.IsEqual(a));
    // CopyFrom, unlike Interpolate, does take the alpha: the whole word must match, 0x10 included.
    EXPECT_EQ(out.colour, a.colour);
}

// The byte streams of the effects and their keys, in figure-record order.
struct CStreamCase {
    int id;
    std::vector<uint8_t> bytes;
};

// Builds an expected stream from 32-bit words; floats go in through F, so integers and floats can
// share one list.
std::vector<uint8_t> Le(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        AppendInt32(out, int32_t(w));
    return out;
}
// The bit pattern of a float as a word. memcpy is used because reading a float through a uint32_t
// pointer breaks the aliasing rules.
uint32_t F(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u;
}

TEST_F(ImageFxScheme, EffectStreamsHoldTheirFieldsInTheirOrder) {
    // These are the bytes of freshly created effects, so they pin the default values as well as
    // the field order. The id is not always first: Flare and Blur store a field of their own
    // before the key.
    const std::vector<CStreamCase> cases = {
        {200, Le({200, F(4)})},
        {203, Le({203, F(4)})},
        {300, Le({300, F(4)})},
        {202, Le({202, F(0), F(100)})},
        {103, Le({103, F(0), F(0), F(0)})},
        {205, Le({0xFFFFFFFF, 205, F(100)})},
        {102, Le({F(0), 102, F(4)})},
        // Key first (colour, Width, Focus, Position, no id), then Frequency
        // and Style.
        {100, Le({0xFFF0F0F0, F(120), F(10), F(50), 1, 2})},
        // Base colour; the relief part (kind, Height, mode, Direction,
        // Softness, light colour); the key.
        {201, Le({0xFF808080, 1, 5, 0, 45, 0, 0xFFFFFFFF, 201, F(4)})},
    };
    for (const CStreamCase& c : cases) {
        SCOPED_TRACE(c.id);
        const std::unique_ptr<CImageEffect> effect = CreateImageEffect(c.id);
        EXPECT_EQ(StoreToBytes(*effect), c.bytes);
        const std::unique_ptr<CImageEffect> loaded = CreateImageEffect(c.id);
        // Moves the key before loading, so that a load which reads nothing is noticed: Gray's
        // value goes to 100 and must come back as 4 from the bytes.
        loaded->GetParamKey()->SetPreset(kPresetEnter);
        EXPECT_TRUE(LoadFromBytes(c.bytes, *loaded, kProgramDocumentVersion));
        EXPECT_TRUE(loaded->GetParamKey()->IsEqual(*effect->GetParamKey()));
        // Storing again also covers the fields outside the key, which the key comparison cannot
        // see.
        EXPECT_EQ(StoreToBytes(*loaded), c.bytes);
    }
}

TEST_F(ImageFxScheme, OwnFieldsRoundTripWhereTheyAreStored) {
    // The values set here differ from the defaults, for example depth 7 against 5 and angle 90
    // against 45, so a field dropped from the stream would come back as its default and fail.
    CFlareEffect flare;
    flare.colour = 0xFF102030;
    CBlurEffect blur;
    blur.direction = 30;
    CLightEffect light;
    light.frequency = 3;
    light.style = 1;
    CEmbossEffect emboss;
    emboss.baseColour = 0xFF112233;
    emboss.relief.depth = 7;
    emboss.relief.angle = 90;
    emboss.relief.blur = 2;
    CFlareEffect flare2;
    CBlurEffect blur2;
    CLightEffect light2;
    CEmbossEffect emboss2;
    ASSERT_TRUE(LoadFromBytes(StoreToBytes(flare), flare2, kProgramDocumentVersion));
    ASSERT_TRUE(LoadFromBytes(StoreToBytes(blur), blur2, kProgramDocumentVersion));
    ASSERT_TRUE(LoadFromBytes(StoreToBytes(light), light2, kProgramDocumentVersion));
    ASSERT_TRUE(LoadFromBytes(StoreToBytes(emboss), emboss2, kProgramDocumentVersion));
    EXPECT_EQ(flare2.colour, 0xFF102030u);
    EXPECT_EQ(blur2.direction, 30.0f);
    EXPECT_EQ(light2.frequency, 3);
    EXPECT_EQ(light2.style, 1);
    EXPECT_EQ(emboss2.baseColour, 0xFF112233u);
    EXPECT_EQ(emboss2.relief.depth, 7);
    EXPECT_EQ(emboss2.relief.angle, 90);
    EXPECT_EQ(emboss2.relief.blur, 2);
}

TEST_F(ImageFxScheme, AKeyStreamNamingAnotherIdFailsTheArchive) {
    CGrayEffect gray;
    // The stream has the right length for a Gray key, one id and one float, so only the id 201 can
    // make the load fail. The next two cases are built the same way.
    EXPECT_FALSE(LoadFromBytes(Le({201, F(50)}), gray, kProgramDocumentVersion));
    CBrightContrastEffect bc;
    EXPECT_FALSE(LoadFromBytes(Le({200, F(1), F(2)}), bc, kProgramDocumentVersion));
    CColorChangeEffect cc;
    EXPECT_FALSE(LoadFromBytes(Le({100, F(1), F(2), F(3)}), cc, kProgramDocumentVersion));
    // Light's key stores no id, so a wrong one cannot be tested; the stream ends after two of its
    // six words instead.
    CLightEffect light;
    EXPECT_FALSE(LoadFromBytes(Le({0xFFF0F0F0, F(120)}), light, kProgramDocumentVersion))
        << "a truncated stream";
}

TEST_F(ImageFxScheme, AskingForAMissingParameterPageReportsIt) {
    CCapturingReportSink reports;
    for (const CRegisteredEffect& e : kEffects) {
        const std::unique_ptr<CImageEffect> effect = CreateImageEffect(e.id);
        EXPECT_EQ(effect->CreateParamDialog(nullptr), nullptr);
    }
    // One report for each effect asked, neither merged nor repeated.
    ASSERT_EQ(reports.entries.size(), std::size(kEffects));
    EXPECT_NE(reports.entries[0].text.find("\"Light\""), std::string::npos);
}

TEST_F(ImageFxScheme, ABuiltPageIsBoundAndReportsNothing) {
    CCapturingReportSink reports;
    CEffectParamDlg page;
    // A full copy of the registry, taken before the page is attached, so that the test can undo
    // its change.
    const CEffectRegistry before = GetImageEffectRegistry();
    ASSERT_TRUE(
        AttachEffectPage(EEffectKind::Image, kGrayEffectId, [&page](void*) { return &page; }));
    CGrayEffect gray;
    EXPECT_EQ(gray.CreateParamDialog(nullptr), &page);
    EXPECT_EQ(page.GetImageEffect(), &gray);
    EXPECT_EQ(page.GetEffectId(), 200);
    EXPECT_TRUE(reports.entries.empty());
    // The attached factory captures the local page by reference. Left in the global registry, it
    // would hand out a dead object to a later caller.
    GetImageEffectRegistry() = before;
}

// Scene services that hold one current figure and log the undo snapshots.
class CUndoLog : public ISceneServices {
public:
    // Not owned; the test keeps the figure alive and sets this to null for the case without a
    // figure.
    CGraph* current = nullptr;
    std::vector<std::string> log;

    void SetModified(int) override {}
    CGraph* GetCurrentObject() const override { return current; }
    // Only keepRedo tells the two snapshots apart: zero marks the one before a change, non-zero
    // the one after.
    void RecordObjectChange(CGraph&, int keepRedo, int) override {
        log.push_back(keepRedo ? "after" : "before");
    }
};

TEST_F(ImageFxScheme, ChangeProtocolRecordsSnapshotsAroundTheControlsChange) {
    CUndoLog scene;
    SetSceneServices(&scene);
    std::unique_ptr<CGraph> figure = CreateObjectByType("Graph");
    ASSERT_NE(figure, nullptr);
    scene.current = figure.get();
    // Writes to the same log as the snapshots, so one sequence shows how changes and snapshots
    // interleave.
    const auto apply = [&] { scene.log.push_back("apply"); };

    // A drag: Begin and End only take a snapshot and never call apply, while each Change only
    // applies. However many changes come between, there is one pair of snapshots.
    OnEffectParamChange(EParamChange::Begin, apply);
    OnEffectParamChange(EParamChange::Change, apply);
    OnEffectParamChange(EParamChange::Change, apply);
    OnEffectParamChange(EParamChange::End, apply);
    EXPECT_EQ(scene.log, (std::vector<std::string>{"before", "apply", "apply", "after"}));

    scene.log.clear();
    // Whole is a complete edit in one call, giving the snapshot, the change and the second
    // snapshot.
    OnEffectParamChange(EParamChange::Whole, apply);
    EXPECT_EQ(scene.log, (std::vector<std::string>{"before", "apply", "after"}));

    scene.log.clear();
    scene.current = nullptr;
    OnEffectParamChange(EParamChange::Whole, apply);
    EXPECT_EQ(scene.log, (std::vector<std::string>{"apply"})) << "no figure, no snapshot";
    // The services are held by pointer and scene is a local, so they must be cleared before it
    // goes out of scope.
    SetSceneServices(nullptr);
}

} // namespace
