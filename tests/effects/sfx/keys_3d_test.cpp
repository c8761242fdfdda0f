// The 3-D form effects in the registry, their keys (presets, equality,
// blending, record streams), their own streams and their steps.
#include "builtins/builtins.h"
#include "effects/core/canvas_window.h"
#include "effects/core/effect_registry.h"
#include "effects/sfx/cylinder_sphere.h"
#include "effects/sfx/explode.h"
#include "effects/sfx/flag.h"
#include "effects/sfx/page_curl.h"
#include "effects/sfx/rotate_3d.h"
#include "effects/sfx/tile.h"
#include "effects/sfx/twist.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

namespace {

// Gives exactly the bytes a key's Serialize writes, with nothing around them, so the tests can
// check sizes and offsets directly.
std::vector<uint8_t> StoredKey(CEffectParam& key) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    key.Serialize(ar);
    return file.Detach();
}

} // namespace

TEST(Effects3DRegistry, EveryEffectIsRegisteredAsA3DFormEffect) {
    RegisterBuiltins();
    struct Case {
        int id;
        const char* name;
        int stayOnly;
    };
    const Case cases[] = {
        {5, "Flag", 1},       {10, "Rotate 3D", 0},
        {15, "Page Curl", 0}, {30, "Scroll With Rotate 3D", 1},
        {200, "Twist", 0},    {203, "Explode", 0},
        {302, "Cylinder", 1}, {303, "Sphere", 1},
        {1001, "Tile", 0},    {10000, "Tile Transition", 0},
    };
    for (const Case& c : cases) {
        const CEffectRegInfo* info = GetFormEffectRegistry().Find(c.id);
        ASSERT_NE(info, nullptr) << c.id;
        EXPECT_EQ(info->name, c.name);
        EXPECT_EQ(info->family, EEffectFamily::Form3D) << c.name;
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(c.id);
        // The id and the flag come from the created effect, the name and family from the
        // registry's entry, so a factory registered under the wrong id fails here.
        EXPECT_EQ(effect->GetId(), c.id);
        EXPECT_EQ(effect->IsStayOnly(), c.stayOnly) << c.name;
        // The registry's key is the effect's key class, under the key's id.
        const std::unique_ptr<CEffectParam> key = info->createKey();
        EXPECT_EQ(key->GetId(), effect->GetParamKey()->GetId()) << c.name;
        // A new key need not equal the key of a new effect: a Page Curl key starts at 0 but its
        // effect at 0.5. The values are therefore copied first, and the comparison then shows that
        // both are of one class.
        key->CopyFrom(*effect->GetParamKey());
        EXPECT_EQ(key->IsEqual(*effect->GetParamKey()), 1) << c.name;
    }
}

TEST(Keys3D, PageCurlKeyStoresDegreeAloneAndComparesWithinATolerance) {
    CPageCurlParam a, b;
    EXPECT_EQ(a.degree, 0.0f);
    a.degree = 12.5f;
    // 12.5 is 0x41480000 as a float, stored with its lowest byte first. There is no id before it.
    EXPECT_EQ(StoredKey(a), (std::vector<uint8_t>{0x00, 0x00, 0x48, 0x41}));
    // The difference of 0.0019 still counts as equal and the 0.003 below does not, so the
    // tolerance lies between the two.
    b.degree = 12.5019f;
    EXPECT_EQ(a.IsEqual(b), 1);
    b.degree = 12.503f;
    EXPECT_EQ(a.IsEqual(b), 0);
    CPageCurlEffect effect;
    EXPECT_EQ(effect.Key().degree, 0.5f);
}

TEST(Keys3D, DegreeKeysStoreTheirIdAndRunTheirPresets) {
    struct Case {
        std::unique_ptr<CEffectParam> key;
        float enter, full, leave;
    };
    Case cases[] = {
        {std::make_unique<CPageCurlParam>(), 100, 0, 100},
        {std::make_unique<CExplodeParam>(), 100, 0, 100},
        {std::make_unique<CTwistParam>(), 100, 0, 100},
        {std::make_unique<CTileParam>(), 0, 100, 0},
        {std::make_unique<CTileTransitionParam>(), 0, 100, 0},
    };
    for (Case& c : cases) {
        // The keys have no common access to their degree, so it is read from the stream, where it
        // is the last float of each of these keys whether or not an id comes first.
        auto degree = [&c] {
            const std::vector<uint8_t> bytes = StoredKey(*c.key);
            float v = 0;
            std::memcpy(&v, bytes.data() + bytes.size() - 4, 4);
            return v;
        };
        c.key->SetPreset(kPresetEnter);
        EXPECT_EQ(degree(), c.enter) << c.key->GetId();
        c.key->SetPreset(kPresetFull);
        EXPECT_EQ(degree(), c.full) << c.key->GetId();
        c.key->SetPreset(kPresetLeave);
        EXPECT_EQ(degree(), c.leave) << c.key->GetId();
        // 9 is no known preset and must leave the key as it was, here at its Leave value.
        c.key->SetPreset(9);
        EXPECT_EQ(degree(), c.leave) << c.key->GetId();
        // Page Curl, id 15, stores its degree alone. The others write four bytes of id and four of
        // degree.
        if (c.key->GetId() != 15) {
            const std::vector<uint8_t> bytes = StoredKey(*c.key);
            ASSERT_EQ(bytes.size(), 8u);
            int32_t id = 0;
            std::memcpy(&id, bytes.data(), 4);
            EXPECT_EQ(id, c.key->GetId());
        }
    }
}

TEST(Keys3D, RotationKeys) {
    CCylinderParam cylinder;
    cylinder.SetPreset(kPresetEnter);
    EXPECT_EQ(cylinder.degree, 50);
    EXPECT_EQ(cylinder.rotation, CVector3(45, 360, 0));
    CCylinderParam stay;
    stay.SetPreset(kPresetFull);
    CCylinderParam half;
    // Halfway from 50 to the stay's 30 is 40, and from 360 to 0 degrees about y is 180. The 45
    // about x is the same in both presets, so it does not move.
    half.Interpolate(cylinder, stay, 0.5f);
    EXPECT_FLOAT_EQ(half.degree, 40);
    EXPECT_EQ(half.rotation, CVector3(45, 180, 0));
    // id, Degree, three angles.
    EXPECT_EQ(StoredKey(half).size(), 20u);
    CCylinderParam near = half;
    // The two additions build up: 0.0015 off is still equal, 0.0025 off is not.
    near.rotation.z += 0.0015f;
    EXPECT_EQ(near.IsEqual(half), 1);
    near.rotation.z += 0.001f;
    EXPECT_EQ(near.IsEqual(half), 0);
    // A Sphere key is never a Cylinder key.
    CSphereParam sphere;
    // The first check rules out that a Sphere key simply never equals anything, which would make
    // the second one pass for the wrong reason.
    EXPECT_EQ(sphere.IsEqual(CSphereParam()), 1);
    EXPECT_EQ(cylinder.IsEqual(sphere), 0);
    sphere.SetPreset(kPresetLeave);
    EXPECT_EQ(sphere.rotation, CVector3(0, 360, 0));

    CRotate3DParam rotate;
    rotate.SetPreset(kPresetEnter);
    EXPECT_EQ(rotate.rotation, CVector3(180, 180, 180));
    // Three angles of four bytes each, without an id, unlike the Cylinder key above.
    EXPECT_EQ(StoredKey(rotate).size(), 12u);
    CScrollRotate3DParam scroll;
    scroll.rotation = CVector3(1, 2, 3);
    // The presets of this key move only the position. The angles 1, 2, 3 are set beforehand to
    // show that they are left alone.
    scroll.SetPreset(kPresetEnter);
    EXPECT_EQ(scroll.position, 100);
    EXPECT_EQ(scroll.rotation, CVector3(1, 2, 3));
    scroll.SetPreset(kPresetFull);
    EXPECT_EQ(scroll.position, 0);
    EXPECT_EQ(StoredKey(scroll).size(), 16u);

    CFlagParam flag;
    // Progress keeps rising through the phases, 0 to 10 to 20, so the flag waves onward on its way
    // out instead of running back.
    for (auto [kind, progress] : {std::pair{kPresetEnter, 0.0f}, std::pair{kPresetFull, 10.0f},
                                  std::pair{kPresetLeave, 20.0f}}) {
        flag.SetPreset(kind);
        EXPECT_EQ(flag.wave.progress, progress);
    }
    EXPECT_EQ(flag.wave.strength, 100);
    EXPECT_EQ(StoredKey(flag).size(), 16u);
}

// Every effect with values away from its defaults stores, loads into a new
// effect and stores again the same bytes.
TEST(Effects3DStreams, EveryEffectRoundTrips) {
    RegisterBuiltins();
    for (int id : {5, 10, 15, 30, 200, 203, 302, 303, 1001, 10000}) {
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(id);
        // The preset, the rectangle and the tile style move the effect off its defaults. Otherwise
        // a field missing from the stream could go unnoticed, as a new effect would already hold
        // the same value.
        effect->GetParamKey()->SetPreset(kPresetEnter);
        effect->SetRect(RECT{3, 4, 50, 40});
        if (auto* tile = dynamic_cast<CTileEffect*>(effect.get()))
            tile->style = kTileDiagonal;
        const std::vector<uint8_t> first = StoreToBytes(*effect);
        std::unique_ptr<CFormEffect> loaded = CreateFormEffect(id);
        ASSERT_TRUE(LoadFromBytes(first, *loaded, kProgramDocumentVersion)) << id;
        // Equal bytes alone would not reveal a field that is never written, so the keys are
        // compared as well.
        EXPECT_EQ(StoreToBytes(*loaded), first) << id;
        EXPECT_EQ(loaded->GetParamKey()->IsEqual(*effect->GetParamKey()), 1) << id;
    }
}

TEST(Effects3DStreams, OlderDocumentsLeaveOutLightsAndThePath) {
    // The sink has to exist before the loads, as the last line checks that none of them reported
    // anything.
    CCapturingReportSink reports;
    CPageCurlEffect curl;
    curl.radius = 33;
    const std::vector<uint8_t> full = StoreToBytes(curl);
    // Radius, Direction, two floats, two ints, 3 lights of 32 bytes, Degree.
    ASSERT_EQ(full.size(), 24u + 96u + 4u);
    // The older layout is built by cutting out the 96 bytes of lights: the first 24 bytes and the
    // 4 of Degree remain.
    std::vector<uint8_t> old(full.begin(), full.begin() + 24);
    old.insert(old.end(), full.end() - 4, full.end());
    CPageCurlEffect read;
    // 0.9 marks the light in the reading effect. It must survive, since a document without lights
    // leaves the present ones untouched.
    read.lights[0].red = 0.9f;
    ASSERT_TRUE(LoadFromBytes(old, read, 37));
    EXPECT_EQ(read.radius, 33);
    EXPECT_EQ(read.lights[0].red, 0.9f);

    CTileTransitionEffect transition;
    const std::vector<uint8_t> bytes = StoreToBytes(transition);
    // Without a path: style, blocks, id and Degree.
    std::vector<uint8_t> withoutPath(bytes.begin(), bytes.begin() + 12);
    // The last 8 bytes are the key's id and Degree; whatever lies between them and the first 12
    // belongs to the path.
    withoutPath.insert(withoutPath.end(), bytes.end() - 8, bytes.end());
    CTileTransitionEffect back;
    EXPECT_TRUE(LoadFromBytes(withoutPath, back, 36));
    EXPECT_TRUE(reports.entries.empty());
}

TEST(Effects3DStreams, AFlagGridLargerThanItsStreamFailsCleanly) {
    CFlagEffect flag;
    flag.SetRect(RECT{0, 0, 30, 20});
    // The bytes come from a real flag and only the count is altered, so the load gets as far as
    // the grid before it can fail.
    std::vector<uint8_t> bytes = StoreToBytes(flag);
    // cols at offset 20: a count whose points the stream cannot hold.
    const int32_t cols = 0x40000000;
    std::memcpy(bytes.data() + 20, &cols, 4);
    CFlagEffect read;
    EXPECT_FALSE(LoadFromBytes(bytes, read, kProgramDocumentVersion));
    EXPECT_TRUE(read.gridPoints.empty());
}

TEST(Effects3DSteps, DegreeStepsWrapAndTheFlagRunsOn) {
    CTwistEffect twist;
    // 100 itself is still reached and shown; only the step after it returns to 0.
    twist.Key().degree = 99;
    twist.Step();
    EXPECT_EQ(twist.Key().degree, 100);
    twist.Step();
    EXPECT_EQ(twist.Key().degree, 0);
    CPageCurlEffect curl;
    // A step beyond 100 lands on 0 exactly, without carrying the fraction over.
    curl.Key().degree = 99.5f;
    curl.Step();
    EXPECT_EQ(curl.Key().degree, 0);
    CFlagEffect flag;
    // 800 is far beyond the 20 of the Leave preset: the wave's progress has no end at which it
    // wraps.
    flag.Key().wave.progress = 800;
    flag.Step();
    EXPECT_EQ(flag.Key().wave.progress, 801);
}

namespace {

// A scripted canvas: the events of one drag.
class CScriptedCanvas : public ICanvasWindow {
public:
    std::deque<CTrackEvent> events;
    void BeginTracking(int) override {}
    CTrackEvent NextTrackEvent() override {
        // An empty script answers with a button release, so a tracking loop that reads past the
        // end stops instead of waiting forever.
        if (events.empty())
            return {ETrackEvent::LeftButtonUp, POINT{0, 0}};
        const CTrackEvent e = events.front();
        events.pop_front();
        return e;
    }
    void EndTracking() override {}
    const CViewTransform& GetView() const override { return view; }
    CViewTransform view;
};

// The count is global because the callback takes no argument that could carry it. A test has to
// reset it before the part it measures.
int g_changes = 0;
int CountChange() {
    return ++g_changes;
}

} // namespace

TEST(Effects3DDrag, DraggingTurnsAboutYAndX) {
    CRotate3DEffect rotate;
    rotate.SetChangeCallback(CountChange);
    CTransform2D scaled;
    scaled.scale = CFPoint(2, 2);
    rotate.SetTransform(scaled);
    CScriptedCanvas canvas;
    using E = ICanvasWindow::ETrackEvent;
    // The first move is at the point where the drag starts, so it turns nothing. The last one
    // comes after the release and would swing the figure far round if it were read.
    canvas.events = {{E::MouseMove, POINT{40, 20}},
                     {E::Timer, POINT{0, 0}},
                     {E::MouseMove, POINT{100, 10}},
                     {E::LeftButtonUp, POINT{100, 10}},
                     {E::MouseMove, POINT{500, 500}}};
    g_changes = 0;
    EXPECT_EQ(rotate.TrackMouse(0, canvas, POINT{40, 20}), 1);
    // 60 window pixels right and 10 up at scale 2: 30 and -5 in the
    // figure's own units.
    EXPECT_EQ(rotate.Key().rotation, CVector3(-5, 30, 0));
    // Four events are read but only two changes are reported, so not every event calls back.
    EXPECT_EQ(g_changes, 2);
    // Of the five events the one after the release is still queued, which shows that tracking
    // ended there.
    EXPECT_EQ(canvas.events.size(), 1u);
}
