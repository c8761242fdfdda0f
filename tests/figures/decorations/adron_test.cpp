/*
 * Checks the figure decorations (adrons) and the parts they own: starting values, deep cloning,
 * the archive record and blending. Objects come from CreateAdron and CreateAdronPartForLoad or are
 * built directly, and the As helpers then reach the fields of the concrete class. The archive
 * tests load into an object already made with the matching kind, and compare or patch the stored
 * bytes at known offsets. The blending tests call Interpolate on a target whose own starting
 * values show which fields the blend leaves alone.
 */
#include "figures/decorations/adron.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/colour.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The cast is to a reference, so an object of the wrong class throws std::bad_cast instead of
// giving a null to test.
template <class T> T& As(CAdron& adron) {
    return dynamic_cast<T&>(adron);
}
template <class T> T& As(CAdronPart& part) {
    return dynamic_cast<T&>(part);
}

// A null is recorded as a failure but still returned, and callers dereference the result at once,
// so pass only the kinds the factory knows, 0 to 5.
std::unique_ptr<CAdron> Make(int32_t kind) {
    std::unique_ptr<CAdron> adron = CreateAdron(kind);
    EXPECT_NE(adron, nullptr) << kind;
    return adron;
}

// Expected colours come from LerpColor itself, so the blend tests pin down which two colours and
// which t are combined, not how a channel is rounded.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    LerpColor(a, b, out, t);
    return out;
}

// --- Defaults ---

struct KindDefaults {
    int32_t kind;
    uint32_t colour;
    int32_t blur;
};

TEST(Adron, KindsAndTheirCommonDefaults) {
    const KindDefaults cases[] = {{0, 0xff000000, 0}, {1, 0xff000000, 0}, {2, 0xff000000, 6},
                                  {3, 0xff9f6f00, 0}, {4, 0xff000000, 0}, {5, 0xff000000, 0}};
    for (const KindDefaults& c : cases) {
        std::unique_ptr<CAdron> adron = Make(c.kind);
        EXPECT_EQ(adron->kind, c.kind);
        EXPECT_EQ(adron->fill.kind, 0) << c.kind;
        EXPECT_EQ(adron->fill.colour, c.colour) << c.kind;
        EXPECT_EQ(adron->blur, c.blur) << c.kind;
        EXPECT_EQ(adron->enabled, 1) << c.kind;
        // ASSERT, because the next line dereferences the part: even a new decoration owns one, of
        // kind 0.
        ASSERT_NE(adron->part, nullptr);
        EXPECT_EQ(adron->part->kind, 0) << c.kind;
    }
    // The numbers just outside 0 to 5 give null, not a fallback decoration.
    EXPECT_EQ(CreateAdron(6), nullptr);
    EXPECT_EQ(CreateAdron(-1), nullptr);
}

TEST(Adron, OwnDefaults) {
    CEdgeAdron edge;
    EXPECT_EQ(edge.mode, 1);
    EXPECT_EQ(edge.width, 3.0f);
    CShadowAdron shadow;
    EXPECT_EQ(shadow.mode, 0);
    EXPECT_EQ(shadow.distance, 2.0f);
    EXPECT_EQ(shadow.angle, 315.0f);
    EXPECT_EQ(shadow.castPoint.x, 0.5f);
    EXPECT_EQ(shadow.castPoint.y, 0.5f);
    EXPECT_EQ(shadow.castPoint.z, 10.0f);
    EXPECT_EQ(shadow.castPoint.w, 1.0f);
    CFrameAdron frame;
    EXPECT_EQ(frame.margins.left, 8);
    EXPECT_EQ(frame.margins.bottom, 8);
    EXPECT_EQ(frame.thickness, 8);
    EXPECT_EQ(frame.cornerRadius, 8);
    EXPECT_EQ(frame.clip, 1);
    CBrushAdron brush;
    EXPECT_EQ(brush.strokeMode, 2);
    EXPECT_EQ(brush.brush.size, 16.0f);
    CPipeAdron pipe;
    EXPECT_EQ(pipe.width, 8.0f);
}

TEST(AdronPart, ReliefDefaultsByKind) {
    // One class serves the three relief kinds. Only kind 3 differs: it has profile 1, its first
    // two lights sit at y = -8, and its third light is on.
    for (int32_t kind : {2, 3, 4}) {
        CReliefPart part(kind);
        const bool drill = kind == 3;
        EXPECT_EQ(part.kind, kind);
        EXPECT_EQ(part.profile, drill ? 1 : 0);
        EXPECT_EQ(part.softness, 90.0f);
        EXPECT_EQ(part.depth, 30.0f);
        EXPECT_EQ(part.eye.z, 100.0f);
        EXPECT_EQ(part.eye.w, 1.0f);
        EXPECT_EQ(part.exponent, 30.0f);
        EXPECT_EQ(part.specularColour, 0xffa0a0a0u);
        const float y[3] = {drill ? -8.0f : 0.0f, drill ? -8.0f : 1.0f, 0.5f};
        // Expected extraValue of each light: kinds 2 and 4 have the third at 0, kind 3 has all
        // three at 1.
        const int32_t on[3] = {1, 1, drill ? 1 : 0};
        for (size_t i = 0; i < 3; ++i) {
            const CLightParams& light = part.lights[i];
            EXPECT_EQ(light.extraValue, on[i]) << kind << " light " << i;
            EXPECT_EQ(light.direction.x, 0.5f);
            EXPECT_EQ(light.direction.y, y[i]) << kind << " light " << i;
            EXPECT_EQ(light.direction.z, 1000.0f);
            EXPECT_EQ(light.direction.w, 1.0f);
            EXPECT_EQ(light.red, 0.5f);
            EXPECT_EQ(light.blue, 0.5f);
            EXPECT_EQ(light.type, 2);
        }
    }
    CConcaveConvexPart cc;
    EXPECT_EQ(cc.kind, 1);
    EXPECT_EQ(cc.depth, 5);
    EXPECT_EQ(cc.angle, 45);
    EXPECT_EQ(cc.blur, 3);
    EXPECT_EQ(cc.colour, 0xFFFFFF00u);
    CGradientPart gradient;
    EXPECT_EQ(gradient.kind, 5);
    EXPECT_EQ(gradient.extraFloat, 35.0f);
    CLightPart light;
    EXPECT_EQ(light.kind, 7);
    EXPECT_EQ(light.depth, 12.0f);
}

TEST(AdronPart, LoadFactoryTakesKindTwoDefaultsForEveryBevel) {
    for (int32_t kind = 0; kind <= 7; ++kind) {
        std::unique_ptr<CAdronPart> part = CreateAdronPartForLoad(kind);
        ASSERT_NE(part, nullptr) << kind;
        EXPECT_EQ(part->kind, kind);
        if (auto* relief = dynamic_cast<CReliefPart*>(part.get())) {
            EXPECT_TRUE(kind >= 2 && kind <= 4) << kind;
            // Made as "3D Style": the Drill's own lights are not used.
            EXPECT_EQ(relief->profile, 0);
            EXPECT_EQ(relief->lights[2].extraValue, 0);
        }
    }
    // A CConcaveConvexPart built directly has kind 1; the loop above shows that one made here for
    // 6 carries 6 instead.
    EXPECT_NE(dynamic_cast<CConcaveConvexPart*>(CreateAdronPartForLoad(6).get()), nullptr);
    EXPECT_NE(dynamic_cast<CGradientPart*>(CreateAdronPartForLoad(5).get()), nullptr);
    EXPECT_NE(dynamic_cast<CLightPart*>(CreateAdronPartForLoad(7).get()), nullptr);
    EXPECT_EQ(CreateAdronPartForLoad(8), nullptr);
    EXPECT_EQ(CreateAdronPartForLoad(-1), nullptr);
}

// --- Clone ---

TEST(Adron, CloneIsDeep) {
    CShadowAdron shadow;
    // Gives the fill a typed part, so that the pointer check below has two objects to tell apart.
    shadow.fill.SetGradient(CGradientFill());
    shadow.fill.kind = 1;
    auto relief = std::make_unique<CReliefPart>(3);
    relief->softness = 12.0f;
    shadow.part = std::move(relief);
    shadow.castPoint.w = 3.0f;
    shadow.distance = 9.0f;

    std::unique_ptr<CAdron> clone = shadow.Clone();
    auto& copy = As<CShadowAdron>(*clone);
    // Different addresses alone would also fit a fresh default part, and equal values alone would
    // fit a shared one; the copy is deep only if both this and the next check hold.
    EXPECT_NE(copy.part.get(), shadow.part.get());
    EXPECT_EQ(As<CReliefPart>(*copy.part).softness, 12.0f);
    EXPECT_EQ(copy.part->kind, 3);
    EXPECT_TRUE(copy.fill.IsEqual(shadow.fill));
    EXPECT_NE(copy.fill.typedPart.get(), shadow.fill.typedPart.get());
    EXPECT_EQ(copy.distance, 9.0f);
    EXPECT_EQ(copy.castPoint.w, 3.0f);

    CBrushAdron brush;
    brush.brush.size = 40.0f;
    std::unique_ptr<CAdron> brushClone = brush.Clone();
    EXPECT_EQ(As<CBrushAdron>(*brushClone).brush.size, 40.0f);
}

// --- Archive ---

TEST(Adron, RecordLayouts) {
    // Every kind's own fields follow the base record, but the brush's
    // stroke mode comes first.
    struct Case {
        int32_t kind;
        size_t ownBytes;
    };
    // Kind 4 is left out because its stroke mode comes before the base record, so its kind is not
    // at byte 0; it is checked separately below.
    for (const Case c : {Case{0, 0}, Case{1, 8}, Case{2, 24}, Case{3, 28}, Case{5, 4}}) {
        std::unique_ptr<CAdron> adron = Make(c.kind);
        // The base length is measured from kind 0, which adds no bytes, so the table holds only
        // what each kind adds. This relies on all of them starting with the same kind of part and
        // fill.
        const size_t baseBytes = StoreToBytes(*Make(0)).size();
        const std::vector<uint8_t> bytes = StoreToBytes(*adron);
        EXPECT_EQ(bytes.size(), baseBytes + c.ownBytes) << c.kind;
        int32_t kind = -1;
        std::memcpy(&kind, bytes.data(), 4);
        EXPECT_EQ(kind, c.kind);
    }
    CBrushAdron brush;
    brush.strokeMode = 7;
    const std::vector<uint8_t> bytes = StoreToBytes(brush);
    int32_t first[2];
    std::memcpy(first, bytes.data(), 8);
    EXPECT_EQ(first[0], 7);
    // The base record begins after the four-byte stroke mode, so its leading kind is the second
    // integer.
    EXPECT_EQ(first[1], 4);

    CFrameAdron frame;
    frame.thickness = 1;
    frame.cornerRadius = 2;
    frame.clip = 0;
    // Seven different values, so two fields stored in swapped order cannot pass.
    frame.margins = RECT{3, 4, 5, 6};
    const std::vector<uint8_t> frameBytes = StoreToBytes(frame);
    int32_t tail[7];
    // Seven int32 values take 28 bytes. Counting back from the end keeps the check independent of
    // the length of the base record.
    std::memcpy(tail, frameBytes.data() + frameBytes.size() - 28, 28);
    const int32_t expected[7] = {1, 2, 0, 3, 4, 5, 6};
    EXPECT_TRUE(std::equal(tail, tail + 7, expected));
}

TEST(Adron, EveryKindAndPartRoundTrips) {
    CTempHome home;
    for (int32_t kind = 0; kind <= 5; ++kind) {
        for (int32_t partKind = 0; partKind <= 7; ++partKind) {
            std::unique_ptr<CAdron> adron = Make(kind);
            adron->part = CreateAdronPartForLoad(partKind);
            // These values differ from what every kind starts with, so a load that skipped a field
            // would leave the default and be noticed.
            adron->blur = 11;
            adron->enabled = 0;
            adron->fill.colour = 0x12345678;
            std::vector<uint8_t> bytes = StoreToBytes(*adron);
            // Loading fills an existing object and does not choose its class, so the reader must
            // be made with the stored kind first.
            std::unique_ptr<CAdron> read = Make(kind);
            ASSERT_TRUE(LoadFromBytes(bytes, *read, kProgramDocumentVersion))
                << kind << "/" << partKind;
            EXPECT_EQ(read->part->kind, partKind);
            EXPECT_EQ(read->blur, 11);
            EXPECT_EQ(read->enabled, 0);
            EXPECT_EQ(read->fill.colour, 0x12345678u);
            // Storing again covers every stored field, including those of the part that are not
            // checked by name above.
            EXPECT_EQ(StoreToBytes(*read), bytes) << kind << "/" << partKind;
        }
    }
}

TEST(Adron, DamagedRecordsFailTheLoad) {
    struct Case {
        const char* name;
        size_t offset; // of the int32 to replace
        int32_t value;
    };
    // Edge record: kind, blur, enabled, part kind, the part's own kind.
    const Case cases[] = {
        {"kind inside the record", 0, 0},
        {"part kind above 7", 12, 8},
        {"negative part kind", 12, -1},
        {"part record of another kind", 16, 2},
    };
    CEdgeAdron edge;
    // This part has kind 1, so the integers at offsets 12 and 16 agree in the good record; the
    // last case makes them differ while both stay in range.
    edge.part = std::make_unique<CConcaveConvexPart>();
    const std::vector<uint8_t> good = StoreToBytes(edge);
    for (const Case& c : cases) {
        // Each case patches a fresh copy, so just one value is wrong at a time.
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        CEdgeAdron read;
        EXPECT_FALSE(LoadFromBytes(bytes, read, kProgramDocumentVersion)) << c.name;
    }
    // Cut anywhere, the record fails; it never reads past its bytes.
    for (size_t length = 0; length < good.size(); ++length) {
        CEdgeAdron read;
        EXPECT_FALSE(LoadFromBytes(std::vector<uint8_t>(good.begin(), good.begin() + length), read,
                                   kProgramDocumentVersion))
            << length;
    }
}

// --- Interpolation ---

TEST(Adron, FaceBlendsFillPartAndBlur) {
    CFaceAdron a, b, out;
    a.fill.colour = 0xFFFF0000;
    b.fill.colour = 0xFF0000FF;
    a.blur = 3;
    b.blur = 8;
    out.Interpolate(a, b, 0.5f);
    EXPECT_EQ(out.fill.colour, Mix(0xFFFF0000, 0xFF0000FF, 0.5f));
    EXPECT_EQ(out.blur, 5); // trunc(4) + trunc(1.5)
}

TEST(Adron, KindsBlendTheirOwnFields) {
    CEdgeAdron ea, eb, eo;
    ea.width = 3.0f;
    eb.width = 7.0f;
    // Neither source has mode 3, so a mode copied from either would show.
    eo.mode = 3;
    eo.Interpolate(ea, eb, 0.25f);
    EXPECT_FLOAT_EQ(eo.width, 4.0f);
    EXPECT_EQ(eo.mode, 3); // not blended

    CShadowAdron sa, sb, so;
    sb.distance = 10.0f;
    sb.angle = 45.0f;
    sb.castPoint = CVector3(1.5f, 2.5f, 30.0f);
    sb.castPoint.w = 3.0f;
    so.Interpolate(sa, sb, 0.5f);
    EXPECT_FLOAT_EQ(so.distance, 6.0f);
    // The angle is blended as a plain number: 315 and 45 meet at 180, not at 0 by the shorter way
    // round the circle.
    EXPECT_FLOAT_EQ(so.angle, 180.0f);
    EXPECT_FLOAT_EQ(so.castPoint.x, 1.0f);
    EXPECT_FLOAT_EQ(so.castPoint.y, 1.5f);
    EXPECT_FLOAT_EQ(so.castPoint.z, 20.0f);
    EXPECT_FLOAT_EQ(so.castPoint.w, 2.0f);

    CFrameAdron fa, fb, fo;
    fb.thickness = 13;
    fb.cornerRadius = 3;
    fb.margins = RECT{1, 1, 1, 1};
    fo.clip = 0;
    fo.Interpolate(fa, fb, 0.5f);
    EXPECT_EQ(fo.thickness, 6 + 4);    // trunc(6.5) + trunc(4)
    EXPECT_EQ(fo.cornerRadius, 1 + 4); // trunc(1.5) + trunc(4)
    // Blending 8 and 1 would give trunc(0.5) + trunc(4) = 4, so 8 shows that margins take no part.
    EXPECT_EQ(fo.margins.left, 8);
    EXPECT_EQ(fo.clip, 0);

    CBrushAdron ba, bb, bo;
    bb.brush.size = 32.0f;
    bo.Interpolate(ba, bb, 0.25f);
    // t weights the second source: 16 * 0.75 + 32 * 0.25 = 20.
    EXPECT_FLOAT_EQ(bo.brush.size, 20.0f);

    CPipeAdron pa, pb, po;
    pb.width = 16.0f;
    po.Interpolate(pa, pb, 0.5f);
    EXPECT_FLOAT_EQ(po.width, 12.0f);
}

TEST(Adron, DifferentKindsDoNotBlend) {
    // An edge between a face and a shadow keeps everything.
    CFaceAdron face;
    CShadowAdron shadow;
    face.fill.colour = 0xFFFFFFFF;
    CEdgeAdron edge;
    edge.width = 5.0f;
    edge.Interpolate(face, shadow, 0.5f);
    EXPECT_EQ(edge.width, 5.0f);
    // White and black would have mixed to a grey; the default black shows that the base fields
    // were skipped along with the width.
    EXPECT_EQ(edge.fill.colour, 0xff000000u);

    // A pipe has no kind test for its base blend; its width blends only
    // between two pipes.
    CPipeAdron pipe;
    pipe.Interpolate(face, shadow, 0.5f);
    EXPECT_EQ(pipe.width, 8.0f);
    EXPECT_EQ(pipe.fill.colour, Mix(0xFFFFFFFF, 0xff000000, 0.5f));
}

TEST(AdronPart, PartsBlend) {
    CConcaveConvexPart ca, cb, co;
    cb.depth = 10;
    cb.angle = 90;
    cb.blur = 6;
    cb.colour = 0xFF000000;
    co.mode = 4;
    co.Interpolate(ca, cb, 0.5f);
    EXPECT_EQ(co.depth, 5 + 2); // trunc(5) + trunc(2.5)
    EXPECT_EQ(co.angle, 45 + 22);
    EXPECT_EQ(co.blur, 3 + 1);
    EXPECT_EQ(co.colour, Mix(0xFFFFFF00, 0xFF000000, 0.5f));
    EXPECT_EQ(co.mode, 4);

    CReliefPart ra(2), rb(2), ro(4);
    ra.exponent = 11.0f;
    rb.softness = 50.0f;
    rb.depth = 10.0f;
    rb.eye = CVector3(1.5f, 0.5f, 300.0f);
    // The default direction of this light is (0.5, 1, 1000), so halfway gives (1.5, 2, 500).
    rb.lights[1].direction = CVector3(2.5f, 3.0f, 0.0f);
    rb.lights[1].red = 1.0f;
    rb.specularColour = 0xff000000;
    ro.Interpolate(ra, rb, 0.5f);
    EXPECT_EQ(ro.kind, 2); // copied from a
    // The other source has the default 30, and a blend would give 20.5; the exponent is copied
    // from a, like the kind.
    EXPECT_EQ(ro.exponent, 11.0f);
    EXPECT_FLOAT_EQ(ro.softness, 70.0f);
    EXPECT_FLOAT_EQ(ro.depth, 20.0f);
    EXPECT_FLOAT_EQ(ro.eye.x, 1.0f);
    EXPECT_FLOAT_EQ(ro.eye.z, 200.0f);
    EXPECT_FLOAT_EQ(ro.lights[1].direction.x, 1.5f);
    EXPECT_FLOAT_EQ(ro.lights[1].direction.y, 2.0f);
    EXPECT_FLOAT_EQ(ro.lights[1].direction.z, 500.0f);
    EXPECT_FLOAT_EQ(ro.lights[1].red, 0.75f);
    EXPECT_EQ(ro.lights[2].extraValue, 0);
    EXPECT_EQ(ro.specularColour, Mix(0xffa0a0a0, 0xff000000, 0.5f));

    // Parts of different kinds keep this part as it is.
    CReliefPart drill(3), style(2), untouched(4);
    drill.softness = 10.0f;
    untouched.Interpolate(drill, style, 0.5f);
    EXPECT_EQ(untouched.kind, 4);
    // Blending 10 and 90 would give 50; the target keeps its own default.
    EXPECT_EQ(untouched.softness, 90.0f);

    CGradientPart ga, gb, go;
    ga.profile = 2;
    gb.gradient.colours[0] = 0xFFFFFFFF;
    gb.gradient.positions[1] = 0.5f;
    go.Interpolate(ga, gb, 0.5f);
    EXPECT_EQ(go.profile, 2);
    EXPECT_EQ(go.gradient.colours[0], Mix(ga.gradient.colours[0], 0xFFFFFFFF, 0.5f));
    // Halfway to 0.5 is 0.375 because the default second position is 0.25.
    EXPECT_FLOAT_EQ(go.gradient.positions[1], 0.375f);
}

TEST(Adron, PartOfAnotherClassIsReplacedBeforeBlending) {
    // This face carries a relief part while a and b carry concave-convex
    // parts: the blend must not read a's part as a relief.
    CFaceAdron a, b, out;
    a.part = std::make_unique<CConcaveConvexPart>();
    b.part = std::make_unique<CConcaveConvexPart>();
    As<CConcaveConvexPart>(*b.part).depth = 15;
    out.part = std::make_unique<CReliefPart>();
    out.Interpolate(a, b, 0.5f);
    auto* part = dynamic_cast<CConcaveConvexPart*>(out.part.get());
    ASSERT_NE(part, nullptr);
    // Here cutting each term separately matters: 7.5 and 2.5 become 7 and 2, giving 9, while
    // adding first and cutting once would give 10.
    EXPECT_EQ(part->depth, 7 + 2);
}

TEST(Adron, BlendsWithItself) {
    CEdgeAdron edge, other;
    edge.width = 2.0f;
    other.width = 6.0f;
    edge.fill.colour = 0xFF000000;
    other.fill.colour = 0xFFFFFFFF;
    // The target is also the first source, so its old values must be read before they are
    // overwritten: widths 2 and 6 still give 4.
    edge.Interpolate(edge, other, 0.5f);
    EXPECT_FLOAT_EQ(edge.width, 4.0f);
    EXPECT_EQ(edge.fill.colour, Mix(0xFF000000, 0xFFFFFFFF, 0.5f));
}

} // namespace
