// Spray Light: its key, its stream, the mouse steps and the rays it builds
// from the outline.
#include "builtins/builtins.h"
#include "effects/core/canvas_window.h"
#include "effects/core/effect_registry.h"
#include "effects/sfx/bezier_nodes.h"
#include "effects/sfx/spray_light.h"
#include "foundation/gl/frame_request.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/shape.h"
#include "polygon_outline.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace {

// The picture is 64 by 48 and its middle is (64, 64), which is also the middle of the 128 pixel
// frame and the pivot used by the transform test.
constexpr int kFrameSize = 128;
const RECT kPictureRect{32, 40, 96, 88};

CVector3 Minus(const CVector3& a, const CVector3& b) {
    return CVector3(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The tolerance holds for each component by itself, not for the distance between the two points.
void ExpectNear(const CVector3& got, const CVector3& want, float tolerance, const char* what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// An effect over kPictureRect whose outline is the shape, with the key.
struct CRays {
    // The effect is handed the address of this member, so the shape is declared first: members are
    // destroyed in reverse order and the effect goes before the shape it points to.
    CShape shape;
    CSprayLightEffect effect;

    CRays(float longitude, float latitude, float length) {
        shape.contours.push_back(Polygon(RectCorners(kPictureRect)));
        effect.SetRect(kPictureRect);
        effect.SetShape(&shape);
        effect.Key().longitude = longitude;
        effect.Key().latitude = latitude;
        effect.Key().length = length;
    }
    // The mesh is built from the state at the time of the call, so a test may change the key,
    // maxLength or the shape after construction and then ask for it.
    std::unique_ptr<CSprayLightMesh> Mesh() const {
        return effect.CreateRayMesh(CFrameRequest::Output(kFrameSize, kFrameSize));
    }
};

TEST(SprayLightKey, PresetsInterpolationAndStream) {
    struct Case {
        int kind;
        float length;
    };
    // The angles start at 30 and 60 so that a preset which fails to reset them shows; only the
    // length differs between the kinds.
    for (const Case c : {Case{kPresetEnter, 0}, Case{kPresetLeave, 0}, Case{kPresetFull, 100}}) {
        CSprayLightParam key;
        key.longitude = 30;
        key.latitude = 60;
        key.SetPreset(c.kind);
        EXPECT_EQ(key.longitude, 0) << c.kind;
        EXPECT_EQ(key.latitude, 0) << c.kind;
        EXPECT_EQ(key.length, c.length) << c.kind;
    }
    CSprayLightParam other;
    other.longitude = 7;
    // The longitude of 7 is a value none of the three presets writes, so an unwanted reset could
    // not go unnoticed.
    other.SetPreset(5);
    EXPECT_EQ(other.longitude, 7) << "other kinds change nothing";

    CSprayLightParam a, b, mid;
    a.longitude = 0, a.latitude = 10, a.length = 0;
    b.longitude = 200, b.latitude = 90, b.length = 100;
    // A quarter of the way from a to b: 0 + 200 * 0.25 = 50, 10 + 80 * 0.25 = 30 and 100 * 0.25 =
    // 25. The longitude is blended as a plain number; going the short way round the circle from 0
    // to 200 would give -40 instead.
    mid.Interpolate(a, b, 0.25f);
    EXPECT_FLOAT_EQ(mid.longitude, 50);
    EXPECT_FLOAT_EQ(mid.latitude, 30);
    EXPECT_FLOAT_EQ(mid.length, 25);
    // Checked before the copy, so that the equality after CopyFrom is known to come from the copy.
    EXPECT_FALSE(mid.IsEqual(a));
    a.CopyFrom(mid);
    EXPECT_TRUE(mid.IsEqual(a));

    // Three floats, nothing else.
    const std::vector<uint8_t> bytes = StoreToBytes(mid);
    EXPECT_EQ(bytes.size(), 12u);
    CSprayLightParam loaded;
    EXPECT_TRUE(LoadFromBytes(bytes, loaded, kProgramDocumentVersion));
    EXPECT_TRUE(loaded.IsEqual(mid));
}

TEST(SprayLightEffect, StreamHoldsColourMaxLengthThenTheKeyAndRoundTrips) {
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        // One 32-bit colour and four floats make 20 bytes. The values all differ, so two fields
        // read in the wrong order fail the checks below, and the floats have exact binary forms,
        // which allows comparing with EXPECT_EQ.
        ar << uint32_t(0x80FFC020u) << 250.0f << 12.5f << 45.0f << 75.0f;
    }
    // Taken only after the archive has left its scope, when nothing can write to the memory file
    // any more.
    const std::vector<uint8_t> bytes = out.Detach();
    CSprayLightEffect effect;
    {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        effect.Serialize(ar);
        ASSERT_TRUE(ar.IsOk()) << ar.Error();
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }
    EXPECT_EQ(effect.lightColour, 0x80FFC020u);
    EXPECT_EQ(effect.maxLength, 250.0f);
    EXPECT_EQ(effect.Key().longitude, 12.5f);
    EXPECT_EQ(effect.Key().latitude, 45.0f);
    EXPECT_EQ(effect.Key().length, 75.0f);
    // Storing must give back the bytes written by hand above, which ties the store order to the
    // load order.
    EXPECT_EQ(StoreToBytes(effect), bytes);

    // A short stream fails rather than reading past its end.
    CSprayLightEffect cut;
    // The colour and the maximum length take 8 bytes, so a stream of 10 ends two bytes into the
    // longitude.
    CMemFile file(bytes.data(), 10);
    CArchive ar(&file, CArchive::load);
    cut.Serialize(ar);
    EXPECT_TRUE(ar.IsBad());
}

TEST(SprayLightEffect, DefaultsAndRegistration) {
    // The builtins are registered before the lookup and the creation below, which both go by the
    // effect's id.
    RegisterBuiltins();
    const CEffectRegInfo* info = GetFormEffectRegistry().Find(kSprayLightEffectId);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "Spray Light");
    EXPECT_EQ(info->family, EEffectFamily::Special);
    const std::unique_ptr<CFormEffect> created = CreateFormEffect(kSprayLightEffectId);
    // Only a view of the object: created keeps the ownership and must stay alive while effect is
    // used.
    auto* effect = dynamic_cast<CSprayLightEffect*>(created.get());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->IsStayOnly(), 0);
    // Alpha 0x32 is 50 of 255, with full red and no green or blue; the ray test below expects the
    // same colour in the vertices.
    EXPECT_EQ(effect->lightColour, 0x32FF0000u);
    EXPECT_EQ(effect->maxLength, 50.0f);
    EXPECT_EQ(effect->Key().length, 50.0f);
}

TEST(SprayLightEffect, StepsWrapPastTheTopInTheSameStep) {
    struct Case {
        int mode;
        float from;
        float to;
    };
    // The top value itself is kept and only a step beyond it wraps. 359 goes to 360, and from 360
    // the next step lands on 0, so 361 is not left behind for a caller to see. Latitude does the
    // same at 90 and length at 100.
    const Case cases[] = {{0, 359, 360}, {0, 360, 0},  {1, 89, 90},
                          {1, 90, 0},    {2, 99, 100}, {2, 100, 0}};
    for (const Case& c : cases) {
        CSprayLightEffect effect;
        effect.mode = c.mode;
        // The place in the array is the mode number: 0 longitude, 1 latitude, 2 length. The
        // pointers lead into this pass's effect, so they are set up anew for every case.
        float* values[3] = {&effect.Key().longitude, &effect.Key().latitude, &effect.Key().length};
        *values[c.mode] = c.from;
        effect.Step();
        EXPECT_EQ(*values[c.mode], c.to) << "mode " << c.mode << " from " << c.from;
    }
}

// A window that ends the edit after a number of timer ticks.
class CScriptedWindow : public ICanvasWindow {
public:
    explicit CScriptedWindow(int ticks) : m_ticks(ticks) {}
    void BeginTracking(int) override {}
    CTrackEvent NextTrackEvent() override {
        // The count is compared before it is lowered, so a window made with 2 gives two timer
        // events and then the button release. Further calls keep returning the release, so a
        // tracking loop cannot wait forever.
        if (m_ticks-- > 0)
            return {ETrackEvent::Timer, POINT{0, 0}};
        return {ETrackEvent::LeftButtonUp, POINT{0, 0}};
    }
    void EndTracking() override {}
    const CViewTransform& GetView() const override { return view; }
    CViewTransform view;

private:
    int m_ticks;
};

TEST(SprayLightEffect, EachPressAnimatesTheNextValue) {
    // One effect serves all three presses, because the choice of value has to carry over from
    // press to press: latitude, then length, then longitude, which are modes 1, 2 and 0 of the
    // step test.
    CSprayLightEffect effect;
    effect.Key().length = 10;
    const POINT at{0, 0};
    // The first press: latitude, one step at the press and one per tick.
    CScriptedWindow first(2);
    effect.TrackMouse(0, first, at);
    EXPECT_EQ(effect.Key().latitude, 3);
    // With no ticks only the step at the press itself is left, taking the length from 10 to 11.
    CScriptedWindow second(0);
    effect.TrackMouse(0, second, at);
    EXPECT_EQ(effect.Key().length, 11);
    // One step at the press and four ticks give 5. The latitude must still be 3, since a press
    // moves a single value.
    CScriptedWindow third(4);
    effect.TrackMouse(0, third, at);
    EXPECT_EQ(effect.Key().longitude, 5);
    EXPECT_EQ(effect.Key().latitude, 3);
}

TEST(SprayLightRays, ThreeVerticesAndFourTrianglesPerOutlinePoint) {
    CRays rays(30, 60, 50);
    std::vector<CFPoint> points;
    // The outline is flattened here in the same way the mesh is expected to do it, so the counts
    // below follow the real number of points and not a fixed one.
    FlattenBezierNodes(rays.shape.contours[0]->nodes, points);
    const int n = int(points.size());
    ASSERT_GE(n, 4);
    const auto mesh = rays.Mesh();
    ASSERT_EQ(mesh->VertexCount(), 3 * n);
    ASSERT_EQ(mesh->FaceCount(), 4 * n);
    // The band closes: the last point joins the first.
    const int last = 3 * (n - 1);
    bool closing = false;
    for (const CMeshFace& face : mesh->Faces()) {
        // Tested before the dereference below, as a face may come without indices.
        ASSERT_TRUE(face.indices);
        const auto& i = *face.indices;
        closing = closing || (i[0] == last + 2 && i[1] == last && i[2] == 0);
    }
    EXPECT_TRUE(closing);
    // Colours: clear at the outline and the end, the light's alpha near.
    const float alpha = float(0x32) / 255.0f;
    for (int k = 0; k < n; ++k) {
        const auto& c = mesh->Colours();
        EXPECT_EQ(c[size_t(3 * k)][3], 0.0f);
        EXPECT_EQ(c[size_t(3 * k + 1)][3], 0.0f);
        EXPECT_FLOAT_EQ(c[size_t(3 * k + 2)][3], alpha);
        EXPECT_EQ(c[size_t(3 * k + 2)][0], 1.0f) << "red";
        EXPECT_EQ(c[size_t(3 * k + 2)][1], 0.0f);
    }
}

TEST(SprayLightRays, DirectionFollowsLongitudeAndLatitude) {
    struct Case {
        float longitude;
        float latitude;
        CVector3 direction;
    };
    // The directions follow (sin lat * cos lon, sin lat * sin lon, cos lat). At latitude 0 the ray
    // points along +z whatever the longitude, hence three cases with one result; 180 and 60 give
    // (-0.866, 0, 0.5).
    const Case cases[] = {
        {0, 0, {0, 0, 1}},  {123, 0, {0, 0, 1}}, {300, 0, {0, 0, 1}},
        {0, 90, {1, 0, 0}}, {90, 90, {0, 1, 0}}, {180, 60, {-0.8660254f, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        CRays rays(c.longitude, c.latitude, 40);
        rays.effect.maxLength = 200;
        const auto mesh = rays.Mesh();
        // The key's length is a percentage of maxLength: 40 percent of 200 is a ray of 80. The
        // near vertex lies one hundredth along it, 0.8 from the outline, and gets a tighter
        // tolerance to match.
        const float length = 40 * 200 * 0.01f;
        const std::vector<CMeshVertex>& v = mesh->Vertices();
        ASSERT_FALSE(v.empty());
        for (size_t k = 0; k + 2 < v.size(); k += 3) {
            const CVector3 ray = Minus(v[k + 1].position, v[k].position);
            const CVector3 want(c.direction.x * length, c.direction.y * length,
                                c.direction.z * length);
            ExpectNear(ray, want, 1e-3f, "end - outline");
            const CVector3 nearer = Minus(v[k + 2].position, v[k].position);
            ExpectNear(nearer, CVector3(want.x * 0.01f, want.y * 0.01f, want.z * 0.01f), 1e-4f,
                       "near - outline");
        }
    }
}

TEST(SprayLightRays, LengthZeroKeepsEveryVertexOnTheOutline) {
    // Both angles are 45 so that the ray has a direction with no zero component; only the length
    // of 0 can then bring the three vertices together.
    CRays rays(45, 45, 0);
    const auto mesh = rays.Mesh();
    const std::vector<CMeshVertex>& v = mesh->Vertices();
    ASSERT_FALSE(v.empty());
    for (size_t k = 0; k + 2 < v.size(); k += 3) {
        ExpectNear(v[k + 1].position, v[k].position, 1e-5f, "end");
        ExpectNear(v[k + 2].position, v[k].position, 1e-5f, "near");
    }
}

TEST(SprayLightRays, TheOutlineMeetsThePictureUnderTheFiguresTransform) {
    // The transform moves, turns and scales unevenly about the pivot, so a part left out or
    // applied in another order would pull the rays off the picture's corners.
    CRays rays(0, 0, 50);
    CTransform2D t;
    t.position = CFPoint(-6, 9);
    t.angle = 25;
    t.scale = CFPoint(1.25f, 0.75f);
    t.pivot = CFPoint(64, 64);
    rays.effect.SetTransform(t);
    const CFrameRequest request = CFrameRequest::Output(kFrameSize, kFrameSize);
    // The quad gets the camera of the same request and the same transform as the rays, which puts
    // both meshes in one space where positions can be compared directly.
    auto quad = std::make_unique<CSprayLightImageMesh>(CameraForFrame(request), 1.0f);
    const float range[4] = {0, 1, 0, 1};
    SetUpMesh(*quad, kPictureRect, range, t);
    quad->Build();
    const std::vector<CMeshVertex>& corners = quad->Vertices();
    ASSERT_EQ(corners.size(), 4u);
    const auto rayMesh = rays.effect.CreateRayMesh(request);
    // Every corner of the picture has a ray leaving it.
    for (const CMeshVertex& corner : corners) {
        // Starts far above any real distance, so a mesh without rays fails the check. The loop
        // steps by three to look at outline vertices only.
        float nearest = 1e9f;
        for (size_t k = 0; k < rayMesh->Vertices().size(); k += 3) {
            const CVector3 d = Minus(rayMesh->Vertices()[k].position, corner.position);
            nearest = std::min(nearest, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
        }
        EXPECT_LT(nearest, 1e-3f);
    }
}

TEST(SprayLightRays, ContoursOfFewerThanFourNodesGetNoRays) {
    CRays rays(0, 30, 50);
    rays.shape.contours.clear();
    // Three nodes are one short of the minimum, while the angles and length would give visible
    // rays for a larger contour.
    rays.shape.contours.push_back(Polygon({{40, 40}, {80, 40}, {60, 80}}));
    EXPECT_EQ(rays.Mesh()->VertexCount(), 0);
    // Without a shape the effect must still return a mesh, though an empty one, because the result
    // is dereferenced at once.
    rays.effect.SetShape(nullptr);
    EXPECT_EQ(rays.Mesh()->FaceCount(), 0);
}

} // namespace
