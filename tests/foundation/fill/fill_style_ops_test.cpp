/*
 * Pins down what a fill style compares, copies, stores and blends. Small builders make solid,
 * gradient and image fills, and the tests then change single details through the public fields. A
 * fill's kind and its typed part are separate state: SetGradient fills the part without touching
 * the kind, so several cases combine the two on purpose. The archive tests patch stored bytes at
 * fixed offsets and therefore depend on the exact record layout, while the blending tests take
 * LerpColor as their reference for colours.
 */
#include "foundation/fill/fill_style.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/colour.h"
#include "test_support.h"
#include "test_textures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

CFillStyle Solid(uint32_t colour) {
    CFillStyle fill;
    fill.SetSolidColour(colour);
    return fill;
}

// Sets the kind by hand because SetGradient writes only the typed part and would leave the kind as
// the constructor made it.
CFillStyle Gradient(const CGradientFill& gradient) {
    CFillStyle fill;
    fill.kind = 1;
    fill.SetGradient(gradient);
    return fill;
}

// The kind is set before the path because SetImageFile looks at it: a kind-2 fill keeps an
// existing image part, other kinds get a new one.
CFillStyle Image(const std::string& path) {
    CFillStyle fill;
    fill.kind = 2;
    fill.SetImageFile(path);
    return fill;
}

// Unchecked downcast: the fill must hold a CImageFill as its typed part, as the fills from Image()
// do. The reference ends with that part, so a call that replaces the part invalidates it.
CImageFill& ImageOf(CFillStyle& fill) {
    return static_cast<CImageFill&>(*fill.typedPart);
}

// Gives the expected colours through LerpColor itself, so the blend tests follow its rounding
// without repeating it.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    LerpColor(a, b, out, t);
    return out;
}

// --- Comparison ---

TEST(FillStyleEquality, Cases) {
    struct Case {
        const char* name;
        CFillStyle (*a)();
        CFillStyle (*b)();
        bool equal;
    };
    const Case cases[] = {
        {"same colour", [] { return Solid(0xFF112233); }, [] { return Solid(0xFF112233); }, true},
        {"other colour", [] { return Solid(0xFF112233); }, [] { return Solid(0xFF112234); }, false},
        {"other kind", [] { return Solid(0xFF112233); },
         [] {
             CFillStyle f = Solid(0xFF112233);
             f.kind = 1;
             return f;
         },
         false},
        {"images with other colours",
         [] {
             CFillStyle f = Image("a.png");
             // For image fills the colour is not part of the comparison, so 1 against 2 still
             // counts as equal.
             f.colour = 1;
             return f;
         },
         [] {
             CFillStyle f = Image("a.png");
             f.colour = 2;
             return f;
         },
         true},
        {"other image", [] { return Image("a.png"); }, [] { return Image("A.png"); }, false},
        {"other placement", [] { return Image("a.png"); },
         [] {
             CFillStyle f = Image("a.png");
             ImageOf(f).placement.mirror = 1;
             return f;
         },
         false},
        {"crop rectangles do not count", [] { return Image("a.png"); },
         [] {
             CFillStyle f = Image("a.png");
             ImageOf(f).crop = RECT{1, 2, 3, 4};
             return f;
         },
         true},
        {"gradient unused stop", [] { return Gradient(CGradientFill()); },
         [] {
             CGradientFill g;
             g.colours[200] = 0xFFFFFFFF; // past the count, still compared
             return Gradient(g);
         },
         false},
        {"gradient point", [] { return Gradient(CGradientFill()); },
         [] {
             CGradientFill g;
             g.points[3].y = 1.0f;
             return Gradient(g);
         },
         false},
        {"second gradient does not count", [] { return Gradient(CGradientFill()); },
         [] {
             CFillStyle f = Gradient(CGradientFill());
             static_cast<CGradientPairFill&>(*f.typedPart).second.angle = 3.0f;
             return f;
         },
         true},
        {"one side without typed part",
         [] {
             CFillStyle f;
             // A typed part missing on one side is not counted as a difference, so kind 1 without
             // a part equals a gradient fill.
             f.kind = 1;
             return f;
         },
         [] { return Gradient(CGradientFill()); }, true},
        {"image against gradient part",
         [] {
             CFillStyle f = Image("a.png");
             // The kinds now agree, but an image part stands against a gradient part, and that
             // makes the fills differ.
             f.kind = 1;
             return f;
         },
         [] { return Gradient(CGradientFill()); }, false},
        {"optional parts do not count", [] { return Solid(5); },
         [] {
             CFillStyle f = Solid(5);
             f.placedPart = std::make_unique<CPlacedImageFill>();
             return f;
         },
         true},
        {"other texture", [] { return Solid(5); },
         [] {
             CFillStyle f = Solid(5);
             COffsetTexture::SetInto(f.texture, 1.0f);
             return f;
         },
         false},
    };
    for (const Case& c : cases) {
        const CFillStyle a = c.a(), b = c.b();
        EXPECT_EQ(a.IsEqual(b), c.equal) << c.name;
        EXPECT_EQ(b.IsEqual(a), c.equal) << c.name;
    }
}

// --- Parts ---

TEST(FillStyleParts, GradientInAndOut) {
    CFillStyle fill = Solid(1);
    CGradientFill out;
    EXPECT_FALSE(fill.GetGradient(out));
    CGradientFill g;
    g.stopCount = 2;
    g.angle = 10.0f;
    fill.SetGradient(g);
    EXPECT_EQ(fill.kind, 0); // the kind stays
    ASSERT_TRUE(fill.GetGradient(out));
    EXPECT_EQ(out.stopCount, 2);
    EXPECT_EQ(out.angle, 10.0f);
    // SetGradient writes only the first gradient of the pair; the second keeps its default angle
    // instead of 10.
    EXPECT_EQ(fill.GradientPart()->second.angle, CGradientFill().angle);
}

TEST(FillStyleParts, SetImageFile) {
    // On a kind-0 fill holding a gradient part: replaced by an image part.
    CFillStyle fill = Solid(1);
    fill.SetGradient(CGradientFill());
    fill.SetImageFile("x.png");
    std::string path;
    ASSERT_TRUE(fill.GetImageFile(path));
    EXPECT_EQ(path, "x.png");
    EXPECT_EQ(fill.GradientPart(), nullptr);

    // A kind-2 fill keeps its part's placement.
    CFillStyle image = Image("a.png");
    ImageOf(image).placement.fillStyle = 4;
    image.SetImageFile("b.png");
    EXPECT_EQ(ImageOf(image).path, "b.png");
    EXPECT_EQ(ImageOf(image).placement.fillStyle, 4);

    // Any other kind starts a fresh part.
    CFillStyle other = Image("a.png");
    ImageOf(other).placement.fillStyle = 4;
    other.kind = 0;
    other.SetImageFile("c.png");
    EXPECT_EQ(ImageOf(other).placement.fillStyle, 0);
}

TEST(FillStyleParts, UsesImageFile) {
    CFillStyle image = Image("/p/a.png");
    EXPECT_TRUE(image.UsesImageFile("/p/a.png"));
    EXPECT_FALSE(image.UsesImageFile("/p/A.png"));
    // The image part still holds the path after this line, so the false below comes from the kind
    // alone.
    image.kind = 0;
    EXPECT_FALSE(image.UsesImageFile("/p/a.png"));
    EXPECT_FALSE(Gradient(CGradientFill()).UsesImageFile(""));
}

TEST(FillStyleParts, CopyIsDeep) {
    CFillStyle source = Image("a.png");
    ImageOf(source).crop = RECT{1, 2, 3, 4};
    source.weightedPart = std::make_unique<CWeightedImageFill>();
    source.weightedPart->weight = 0.25f;
    COffsetTexture::SetInto(source.texture, 2.0f);
    CFillStyle copy;
    copy.Copy(source);
    EXPECT_TRUE(copy.IsEqual(source));
    EXPECT_NE(copy.typedPart.get(), source.typedPart.get());
    EXPECT_EQ(ImageOf(copy).crop.bottom, 4);
    EXPECT_NE(copy.texture.texture.get(), source.texture.texture.get());
    ASSERT_NE(copy.weightedPart, nullptr);
    EXPECT_EQ(copy.weightedPart->weight, 0.25f);
    // Copying a fill onto itself must not lose anything: clearing the target's parts before
    // cloning the source's would destroy both here.
    copy.Copy(copy);
    EXPECT_TRUE(copy.IsEqual(source));
}

// --- Archive ---

TEST(FillStyleArchive, ImagePlacementFromVersion30) {
    CFillStyle fill = Image("pic.tga");
    ImageOf(fill).placement = CTexturePlacement{1.0f, 2.0f, 3.0f, 4.0f, 1, 0, 5};
    std::vector<uint8_t> bytes = StoreToBytes(fill);
    // kind, colour, two flags, typed flag, kind, the part's kind, the path.
    const size_t placementAt = 7 * 4 + CArchive::StringRecordSize(7);
    // After the path come the placement, seven 4-byte fields making 28 bytes, and the texture
    // reference, 9 bytes for a fill without an effect.
    ASSERT_EQ(bytes.size(), placementAt + 28 + 9);

    CFillStyle read;
    ASSERT_TRUE(LoadFromBytes(bytes, read, kProgramDocumentVersion));
    EXPECT_TRUE(read.IsEqual(fill));

    // Version 29: no placement, no texture; a kept part's values stay put.
    std::vector<uint8_t> old(bytes.begin(), bytes.begin() + long(placementAt));
    CFillStyle older;
    // The bytes end right after the path, so the version-29 load succeeds only if it asks for
    // neither placement nor texture. The 5 stored in fillStyle is gone and the new part's 0
    // remains.
    ASSERT_TRUE(LoadFromBytes(old, older, 29));
    EXPECT_EQ(ImageOf(older).path, "pic.tga");
    EXPECT_EQ(ImageOf(older).placement.fillStyle, 0);
}

TEST(FillStyleArchive, GradientOf256Stops) {
    CGradientFill g;
    g.stopCount = 256;
    CFillStyle fill = Gradient(g);
    const std::vector<uint8_t> bytes = StoreToBytes(fill);
    // A gradient: u16 count, n colours and positions, n - 1 mid-points,
    // four 4-byte settings, four points, the extra value. The second one
    // keeps its five stops.
    auto gradient = [](size_t n) { return 2 + n * 8 + (n - 1) * 4 + 16 + 32 + 4; };
    // gradient(256) is 3122 bytes and gradient(5) is 110, so the whole record takes 28 + 3122 +
    // 110 + 9 = 3269 bytes.
    EXPECT_EQ(bytes.size(), 7 * 4 + gradient(256) + gradient(5) + 9);
    CFillStyle read;
    ASSERT_TRUE(LoadFromBytes(bytes, read, kProgramDocumentVersion));
    EXPECT_TRUE(read.IsEqual(fill));
}

TEST(FillStyleArchive, StopCountPastTheArraysIsKeptToThem) {
    // A count set past 256 by an edit never reads or writes past the
    // arrays: the record stores, reads back and blends 256 stops.
    CGradientFill g;
    g.stopCount = 300;
    // Marks the last array slot, so that its colour coming back proves stop 255 was stored and
    // read.
    g.colours[255] = 0xFF00FF00;
    CFillStyle fill = Gradient(g);
    CFillStyle read;
    ASSERT_TRUE(LoadFromBytes(StoreToBytes(fill), read, kProgramDocumentVersion));
    CGradientFill back;
    ASSERT_TRUE(read.GetGradient(back));
    EXPECT_EQ(back.stopCount, 256);
    EXPECT_EQ(back.colours[255], 0xFF00FF00u);

    CGradientFill out;
    InterpolateGradient(g, g, 0.5f, out);
    EXPECT_EQ(out.stopCount, 256);
    CFillStyle blended;
    // At t = 1 a blended stop has fully reached the solid white; stop 255 turning from green to
    // white shows that the blend runs to the last slot.
    InterpolateFillStyle(fill, Solid(0xFFFFFFFF), blended, 1.0f);
    ASSERT_TRUE(blended.GetGradient(out));
    EXPECT_EQ(out.colours[255], 0xFFFFFFFFu);
}

TEST(FillStyleArchive, MissingOrForeignTypedParts) {
    // A gradient fill without its part stores the flag 0.
    CFillStyle bare;
    bare.kind = 1;
    const std::vector<uint8_t> bytes = StoreToBytes(bare);
    int32_t flag = -1;
    // Kind, colour and the two optional-part flags fill bytes 0 to 15, so the typed part's flag
    // sits at 16.
    std::memcpy(&flag, bytes.data() + 16, 4);
    EXPECT_EQ(flag, 0);

    // A part kind without a record is read as nothing.
    CFillStyle image = Image("p.png");
    std::vector<uint8_t> foreign = StoreToBytes(image);
    const int32_t seven = 7;
    // Offset 20 is the kind stored after the typed part's flag. The image record has to go as
    // well: the load reads no record for kind 7 and expects the 9 texture bytes next.
    std::memcpy(foreign.data() + 20, &seven, 4);
    foreign.erase(foreign.begin() + 24, foreign.end() - 9); // drop the image record
    CFillStyle read;
    ASSERT_TRUE(LoadFromBytes(foreign, read, kProgramDocumentVersion));
    EXPECT_EQ(read.typedPart, nullptr);

    // The part's own record naming another kind is damaged data.
    std::vector<uint8_t> mismatch = StoreToBytes(image);
    const int32_t four = 4;
    // Offset 24 is the part's own copy of the kind. It now says 4 while the word at 20 still says
    // 2, and the load must fail.
    std::memcpy(mismatch.data() + 24, &four, 4);
    EXPECT_FALSE(LoadFromBytes(mismatch, read, kProgramDocumentVersion));
}

// --- Interpolation ---

TEST(FillStyleInterpolation, GradientTowardsColourAndBack) {
    CGradientFill g;
    g.stopCount = 2;
    g.colours[0] = 0xFF000000;
    g.colours[1] = 0xFFFFFFFF;
    const CFillStyle gradient = Gradient(g);
    const CFillStyle solid = Solid(0xFF0000FF);

    CFillStyle out;
    // The gradient keeps its two stops and each moves half way to the solid colour: black becomes
    // 0xFF00007F, white 0xFF8080FF.
    InterpolateFillStyle(gradient, solid, out, 0.5f);
    EXPECT_EQ(out.kind, 1);
    CGradientFill result;
    ASSERT_TRUE(out.GetGradient(result));
    EXPECT_EQ(result.colours[0], Mix(0xFF000000, 0xFF0000FF, 0.5f));
    EXPECT_EQ(result.colours[1], Mix(0xFFFFFFFF, 0xFF0000FF, 0.5f));

    // In this direction the solid colour stands in for each stop at the start. At 0.25 the first
    // stop is 0xFF0000C0; with the ends swapped it would be 0xFF00003F.
    InterpolateFillStyle(solid, gradient, out, 0.25f);
    EXPECT_EQ(out.kind, 1);
    ASSERT_TRUE(out.GetGradient(result));
    EXPECT_EQ(result.colours[0], Mix(0xFF0000FF, 0xFF000000, 0.25f));
    EXPECT_EQ(result.colours[1], Mix(0xFF0000FF, 0xFFFFFFFF, 0.25f));

    // Image fills do not blend: out stays a copy of from.
    InterpolateFillStyle(Image("a.png"), solid, out, 0.5f);
    EXPECT_TRUE(out.IsEqual(Image("a.png")));
}

TEST(FillStyleInterpolation, GradientsBlendStopByStop) {
    CGradientFill a, b;
    a.stopCount = 3;
    b.stopCount = 5;
    a.positions[1] = 0.2f;
    b.positions[1] = 0.6f;
    a.midPoints[1] = 0.1f;
    b.midPoints[1] = 0.9f;
    a.midPoints[2] = 0.3f;
    b.midPoints[2] = 0.7f;
    a.angle = 10.0f;
    b.angle = 80.0f;
    CGradientFill out;
    // Marker values: a blend would give 45 for the angle and 0.5 for mid-point 2, so 33 and 0.42
    // surviving shows that neither was written.
    out.angle = 33.0f;
    out.midPoints[2] = 0.42f;
    InterpolateGradient(a, b, 0.5f, out);
    EXPECT_EQ(out.stopCount, 3); // the smaller count
    EXPECT_FLOAT_EQ(out.positions[1], 0.4f);
    EXPECT_FLOAT_EQ(out.midPoints[1], 0.5f);
    // The mid-point after the last stop of from is not touched, nor the
    // other settings.
    EXPECT_EQ(out.midPoints[2], 0.42f);
    EXPECT_EQ(out.angle, 33.0f);
}

} // namespace
