/*
 * Tests the smear and cast-shadow passes on byte masks, mostly by comparing whole outputs byte for
 * byte. Small generators make the sources: a dot, noise, a ring, a blob, lit edges or a filled
 * rect. A source then goes through the renderer, and the result is judged either by the rect it
 * covers or against a second way of making the same picture. For the smear those ways are
 * DrawSmearMask, SmearMaskByShifts and the plain drawing in PlainSmear, and SmearMask must agree
 * with them. Several tests also check that the canvas context is current again, with texturing
 * off, once a pass is over.
 */
#include "foundation/gl/gl_pass.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/raster/byte_mask.h"
#include "gl_fixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using MaskPasses = HeadlessGL;

// Reads one byte of a row-major mask without padding between rows. There is no range check, so x
// and y must lie inside the mask.
uint8_t At(const CByteMask& mask, int x, int y) {
    return mask.Data()[size_t(y) * size_t(mask.width) + size_t(x)];
}

// The rows and columns that hold any coverage; an empty rect for none.
RECT Coverage(const CByteMask& mask, uint8_t threshold = 0) {
    // Starts inside out, with left and top at the far edges and right and bottom at 0, so the
    // first covered pixel sets all four sides. If none is found it stays inverted, which
    // IsRectEmpty reports as empty. Right and bottom are exclusive: a lone pixel at 7,7 gives
    // 7,7,8,8.
    RECT r{mask.width, mask.height, 0, 0};
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (At(mask, x, y) > threshold) {
                r.left = std::min(r.left, int32_t(x));
                r.top = std::min(r.top, int32_t(y));
                r.right = std::max(r.right, int32_t(x + 1));
                r.bottom = std::max(r.bottom, int32_t(y + 1));
            }
    return r;
}

CByteMask Dot(int width, int height, int x, int y) {
    // Only one byte is written, so the tests that expect exact coverage count on a new mask being
    // zero everywhere else.
    CByteMask mask(width, height);
    mask.Data()[size_t(y) * size_t(width) + size_t(x)] = 255;
    return mask;
}

TEST_F(MaskPasses, SmearTurnsADotIntoAStreakAlongTheAngle) {
    const CByteMask dot = Dot(40, 20, 5, 8);
    CByteMask streak;
    renderer.SmearMask(dot, streak, 10.0f, 0.0f);
    ASSERT_EQ(streak.width, 40);
    ASSERT_EQ(streak.height, 20);
    // Twenty copies from offset 0 to 10: every pixel of the run is covered
    // (copies between pixels are filtered over two).
    for (int x = 5; x <= 15; ++x)
        EXPECT_GT(At(streak, x, 8), 100) << x;
    // The last copy lies 10 pixels on, at x = 15, so the exclusive right side is 16. The row must
    // not spread: top and bottom stay 8 and 9.
    EXPECT_EQ(Coverage(streak), (RECT{5, 8, 16, 9}));

    // Downwards at a quarter turn (y grows down).
    CByteMask down;
    renderer.SmearMask(dot, down, 6.0f, float(M_PI / 2));
    // The last copy lands on row 8 + 6 = 14, hence bottom 15. The cosine of the rounded quarter
    // turn is not quite 0, but it must not push the streak into a neighbouring column.
    EXPECT_EQ(Coverage(down), (RECT{5, 8, 6, 15}));
}

TEST_F(MaskPasses, SmearOfTinyDistances) {
    const CByteMask dot = Dot(16, 16, 7, 7);
    CByteMask none;
    // The number of copies is twice the distance, truncated: int(0.8) is 0 here, so nothing is
    // drawn, not even the dot itself. The 0.75 below gives int(1.5) = 1.
    renderer.SmearMask(dot, none, 0.4f, 1.0f);
    EXPECT_TRUE(IsRectEmpty(Coverage(none)));
    // One copy: placed unmoved rather than at 0 / 0 of the way.
    CByteMask one;
    renderer.SmearMask(dot, one, 0.75f, 0.0f);
    EXPECT_EQ(Coverage(one), (RECT{7, 7, 8, 8}));
    EXPECT_EQ(At(one, 7, 7), 255);
}

TEST_F(MaskPasses, SmearKeepsPartialCoverageAsTheUnionOfCopies) {
    CByteMask half(8, 4);
    half.Fill(0);
    half.Data()[1 * 8 + 2] = 128;
    CByteMask out;
    renderer.SmearMask(half, out, 1.0f, 0.0f); // two copies, at 0 and 1
    // The copies do not overlap here, so each of the two pixels gets the 128 of one copy. The
    // tolerance of 1 leaves room for rounding in the blend.
    EXPECT_NEAR(At(out, 2, 1), 128, 1);
    EXPECT_NEAR(At(out, 3, 1), 128, 1);
}

TEST_F(MaskPasses, PassesDrawOffScreenAndGiveTheCanvasBack) {
    settings.independent = true;
    CGLContext* canvas = renderer.GetContext(GLContextSlot::Canvas);
    const CByteMask dot = Dot(16, 16, 7, 7);
    CByteMask smeared, cast;
    renderer.SmearMask(dot, smeared, 3.0f, 0.0f);
    EXPECT_EQ(renderer.GetCurrentContext(), GLContextSlot::Canvas);
    // The renderer's own record and the context GL really has current are checked separately,
    // since one could be restored without the other.
    EXPECT_EQ(CGLContext::GetCurrent(), canvas);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    renderer.ProjectShadowMask(dot, cast, RECT{4, 4, 12, 12}, CVector3(0.5f, 0.5f, 10.0f));
    EXPECT_EQ(CGLContext::GetCurrent(), canvas);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // Drawn in the independent context, the masks are the same.
    settings.independent = false;
    CByteMask smearedOnCanvas, castOnCanvas;
    renderer.SmearMask(dot, smearedOnCanvas, 3.0f, 0.0f);
    renderer.ProjectShadowMask(dot, castOnCanvas, RECT{4, 4, 12, 12}, CVector3(0.5f, 0.5f, 10.0f));
    EXPECT_TRUE(std::equal(smeared.Data(), smeared.Data() + 16 * 16, smearedOnCanvas.Data()));
    EXPECT_TRUE(std::equal(cast.Data(), cast.Data() + 16 * 16, castOnCanvas.Data()));
    // Two blank masks would also compare equal. The dot alone ends at 8, so a larger right side
    // shows that a smear was really drawn.
    EXPECT_GT(Coverage(smeared).right, 8);
}

TEST_F(MaskPasses, SmearWithoutARendererClearsTheDestination) {
    SetGLRenderer(nullptr);
    const CByteMask dot = Dot(8, 8, 3, 3);
    CByteMask out(8, 8);
    // Fills the destination with a non-zero value first, so that a call which returned early and
    // left it alone would fail the test.
    out.Fill(9);
    SmearMask(dot, out, 4.0f, 0.0f);
    EXPECT_TRUE(IsRectEmpty(Coverage(out)));
}

// Bytes that exercise every blend: a fixed pseudo-random mix of all values
// with runs of 0 and 255, and coverage reaching every border.
CByteMask Speckled(int width, int height, uint32_t seed) {
    CByteMask mask(width, height);
    uint32_t state = seed;
    for (size_t i = 0; i < mask.ByteCount(); ++i) {
        // A linear congruential step that relies on unsigned wrap-around. The same seed gives the
        // same mask on each run, so a failure can be repeated.
        state = state * 1664525u + 1013904223u;
        const uint32_t r = state >> 24;
        // The top byte picks the kind and the byte below it the value: under 64 (a quarter of the
        // range) gives 0, 64 to 95 (an eighth) gives 255, and the rest take bits 16 to 23.
        mask.Data()[i] = r < 64 ? 0 : r < 96 ? 255 : uint8_t(state >> 16);
    }
    return mask;
}

// A soft ring, as the edge of a figure gives the shadow.
CByteMask Ring(int width, int height) {
    CByteMask mask(width, height);
    const float cx = float(width) / 2, cy = float(height) / 2;
    // The inset of 12 leaves 8 pixels between the outer fade and the nearest border, so a short
    // smear is not cut off. The shorter side must be over 24 for the radius to be positive.
    const float radius = float(std::min(width, height)) / 2 - 12;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Distance from the ring's centre line, inwards or outwards. Coverage is full up to 2
            // pixels away, 127 at 3 and 0 from 4 on.
            const float d = std::fabs(std::hypot(float(x) - cx, float(y) - cy) - radius);
            mask.Data()[size_t(y) * size_t(width) + size_t(x)] =
                uint8_t(std::clamp(255.0f * (4.0f - d) / 2.0f, 0.0f, 255.0f));
        }
    return mask;
}

struct SmearCase {
    int width, height;
    float distance, angle;
    // Also the return value expected of SmearMaskByShifts. An odd number of copies can put one
    // exactly half way between pixels: distance 5.5 at angle 0 gives 11 copies over 5 pixels, 0.5
    // apart. An even number cannot, as the offsets are then divided by an odd number. The 511x511
    // and 100x60 cases are false because such sizes are sampled linearly.
    bool shifted; // whether the copies are whole-pixel shifts
};

TEST_F(MaskPasses, SmearByShiftsGivesTheDrawnBytes) {
    const float pi = float(M_PI);
    const SmearCase cases[] = {
        {600, 24, 0.75f, 0.0f, true},    {600, 24, 1.0f, 0.0f, true},
        {600, 24, 3.0f, pi, true},       {600, 24, 8.0f, pi / 4, true},
        {24, 600, 8.0f, pi / 2, true},   {24, 600, 7.3f, 3.5f, true},
        {512, 16, 12.0f, -pi / 3, true}, {40, 512, 20.0f, 2.4f, true},
        {600, 24, 2.6f, 5.2f, false},    {600, 24, 5.5f, 0.0f, false},
        {600, 40, 30.0f, -2.0f, true},   {600, 24, 1.6f, 0.7f, false},
        {600, 16, 29.9f, 1.0f, false},   {520, 12, 24.0f, 0.3f, true},
        {511, 511, 4.0f, 0.0f, false},   {100, 60, 8.0f, pi / 4, false},
    };
    uint32_t seed = 1;
    for (const SmearCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " distance " << c.distance
                                        << " angle " << c.angle);
        const CByteMask source = Speckled(c.width, c.height, seed++);
        CByteMask drawn, shifted;
        // The drawn pass is the reference. It runs for the refused cases too, but its bytes are
        // compared only where the shifts apply.
        renderer.DrawSmearMask(source, drawn, c.distance, c.angle);
        ASSERT_EQ(SmearMaskByShifts(source, shifted, c.distance, c.angle), c.shifted);
        if (!c.shifted)
            continue;
        ASSERT_EQ(shifted.width, drawn.width);
        ASSERT_EQ(shifted.height, drawn.height);
        for (size_t i = 0; i < drawn.ByteCount(); ++i)
            ASSERT_EQ(int(shifted.Data()[i]), int(drawn.Data()[i]))
                << "at " << i % size_t(c.width) << "," << i / size_t(c.width);
    }
}

TEST_F(MaskPasses, SmearOfAFigureSizedRingMatchesTheDrawnPass) {
    const CByteMask ring = Ring(520, 495);
    CByteMask drawn, smeared;
    // Distance 8 at an eighth turn gives 16 copies, the last one 5 pixels right and 5 down, since
    // 5.66 is truncated.
    renderer.DrawSmearMask(ring, drawn, 8.0f, float(M_PI / 4));
    renderer.SmearMask(ring, smeared, 8.0f, float(M_PI / 4));
    ASSERT_EQ(smeared.ByteCount(), drawn.ByteCount());
    EXPECT_TRUE(std::equal(drawn.Data(), drawn.Data() + drawn.ByteCount(), smeared.Data()));
    // Rules out that both ways merely handed back the source.
    EXPECT_GT(Coverage(smeared).right, Coverage(ring).right);
}

// The smear drawn the plain way, the yardstick for the pass's reuse of
// textures and buffers and its partial read-back: the mask uploaded as a
// texture of its own as CGLTexture makes it (mipmapped and sampled linearly
// where small), every copy drawn over the whole frame, the whole frame read.
CByteMask PlainSmear(CGLRenderer& renderer, const CByteMask& source, float distance, float angle) {
    const int width = source.width, height = source.height;
    CByteMask out(width, height);
    // Two copies for each pixel of distance, truncated, so a distance below 0.5 returns the blank
    // mask before any GL work.
    const int copies = int(2.0f * distance);
    if (copies < 1)
        return out;
    // Coverage goes into alpha over full green, so 128 becomes 0x8000FF00. Texels without coverage
    // stay 0 in all channels, which matters under linear filtering, where neighbouring colours
    // mix.
    std::vector<uint32_t> texels(source.ByteCount(), 0);
    for (size_t i = 0; i < texels.size(); ++i)
        if (source.Data()[i] != 0)
            texels[i] = uint32_t(source.Data()[i]) << 24 | 0x0000FF00u;
    CGLPassScope pass(renderer, width, height);
    CGLTexture texture;
    texture.SetImageRect(RECT{0, 0, width, height}, 1);
    if (!pass.IsReady() || !texture.SetImage(texels.data(), 0, 0, width, height, 1))
        return out;
    glEnable(GL_BLEND);
    // Over a black frame each copy moves green towards 255 by its alpha, so overlaps build up as a
    // union: 128 over 128 gives about 192, not 256.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture.GetTextureName()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // The filter decides what a copy between pixels looks like: linear spreads it over its
    // neighbours, nearest snaps it to whole pixels. It must match the tested pass or the bytes
    // differ.
    const GLint filter = texture.GetMipmaps() ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    CFPoint u, v;
    texture.GetTexCoordRange(u, v);
    // The whole offset is truncated towards zero before it is shared out, so the last copy always
    // lands on a whole pixel.
    const int dx = int(distance * std::cos(angle)), dy = int(distance * std::sin(angle));
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    for (int k = 0; k < copies; ++k) {
        // Runs from 0 for the first copy to 1 for the last. A single copy would divide 0 by 0, so
        // it gets 0.
        const float share = copies > 1 ? float(k) / float(copies - 1) : 0.0f;
        const float x = float(dx) * share, y = float(dy) * share;
        const float w = float(width), h = float(height);
        glTexCoord2f(u.x, v.x);
        glVertex2f(x, y);
        glTexCoord2f(u.x, v.y);
        glVertex2f(x, y + h);
        glTexCoord2f(u.y, v.y);
        glVertex2f(x + w, y + h);
        glTexCoord2f(u.y, v.x);
        glVertex2f(x + w, y);
    }
    glEnd();
    // The frame has to be read while the pass is still open, before the scope's destructor ends
    // it.
    const CArgbImage frame = ReadFrame(width, height);
    // Bits 8 to 15 are the green channel, where the blended coverage was gathered.
    for (size_t i = 0; i < out.ByteCount(); ++i)
        out.Data()[i] = uint8_t(frame.Pixels()[i] >> 8);
    // Released by hand while the pass is open, because GL deletes a texture name in whichever
    // context is current.
    texture.Release();
    glDisable(GL_TEXTURE_2D);
    return out;
}

// A blob of partial coverage well inside the mask.
CByteMask Blob(int width, int height) {
    CByteMask mask(width, height);
    for (int y = height / 3; y < height / 2; ++y)
        for (int x = width / 3; x < width / 2; ++x)
            mask.Data()[size_t(y) * size_t(width) + size_t(x)] = uint8_t(40 + 7 * (x + y));
    return mask;
}

// Coverage only in the last column and the first row, which the texture's
// margins repeat.
CByteMask Edges(int width, int height) {
    CByteMask mask(width, height);
    for (int y = 0; y < height; ++y)
        mask.Data()[size_t(y) * size_t(width) + size_t(width - 1)] = uint8_t(255 - y % 200);
    // Written after the column, so the shared corner takes the row's value: 129 instead of 255 at
    // width 100. Neither run ever reaches 0.
    for (int x = 0; x < width; ++x)
        mask.Data()[size_t(x)] = uint8_t(30 + x % 220);
    return mask;
}

struct DrawnSmearCase {
    // Builds the source for a given size. A std::function lets the named generators and the
    // lambdas of the test share one table.
    std::function<CByteMask(int, int)> mask;
    int width, height;
    float distance, angle;
};

TEST_F(MaskPasses, DrawnSmearGivesThePlainlyDrawnBytes) {
    // The seed comes from the size alone (40x20 gives 300), so each round smears the same bytes
    // again.
    const auto speckled = [](int w, int h) { return Speckled(w, h, uint32_t(w * 7 + h)); };
    const auto ring = [](int w, int h) { return Ring(w, h); };
    const auto empty = [](int w, int h) { return CByteMask(w, h); };
    const DrawnSmearCase cases[] = {
        // Sampled linearly: textures of a power-of-two size with margins.
        {speckled, 40, 20, 10.0f, 0.0f},
        {Blob, 100, 60, 8.0f, 0.785398f},
        {Edges, 100, 60, 8.0f, 0.785398f},
        {Edges, 100, 60, 6.3f, 3.9f},
        {ring, 150, 140, 8.0f, 0.785398f},
        {Blob, 150, 140, 5.5f, -2.0f},
        {speckled, 150, 140, 2.6f, 5.2f},
        {empty, 150, 140, 8.0f, 1.0f},
        {speckled, 256, 255, 3.0f, 2.0f},
        {Edges, 511, 511, 4.0f, 0.0f},
        {Blob, 300, 20, 12.0f, 1.2f},
        // Sampled nearest, some with copies near half way between pixels.
        {speckled, 512, 16, 12.0f, -1.047f},
        {Edges, 600, 24, 5.5f, 0.0f},
        {Blob, 600, 40, 29.9f, 1.0f},
        {speckled, 24, 600, 0.75f, 0.0f},
    };
    // The same cases again, in another context and after the renderer made
    // its contexts anew: nothing kept from a pass may leak into the next.
    for (int round = 0; round < 3; ++round) {
        // Only round 1 draws in the independent context; rounds 0 and 2 use the canvas.
        settings.independent = round == 1;
        if (round == 2) {
            ASSERT_EQ(renderer.Create(nullptr, kWidth, kHeight, 0), 1);
            renderer.SetupFrame(CFrameRequest::Output(kWidth, kHeight));
        }
        for (const DrawnSmearCase& c : cases) {
            // Leaves out just 256x255 and 511x511 in the later rounds; 150x140, at 21000 pixels,
            // still runs.
            if (round > 0 && c.width * c.height > 40000)
                continue; // the small ones are enough to show a leak
            SCOPED_TRACE(testing::Message()
                         << "round " << round << ", " << c.width << "x" << c.height << " distance "
                         << c.distance << " angle " << c.angle);
            const CByteMask source = c.mask(c.width, c.height);
            const CByteMask plain = PlainSmear(renderer, source, c.distance, c.angle);
            CByteMask drawn, chosen;
            renderer.DrawSmearMask(source, drawn, c.distance, c.angle);
            // SmearMask may pick its own route for a case, so it is held to the same yardstick as
            // the drawn pass.
            renderer.SmearMask(source, chosen, c.distance, c.angle);
            ASSERT_EQ(drawn.ByteCount(), plain.ByteCount());
            ASSERT_EQ(chosen.ByteCount(), plain.ByteCount());
            for (size_t i = 0; i < plain.ByteCount(); ++i) {
                // The casts to int make a failure print numbers; a uint8_t would be printed as a
                // character.
                ASSERT_EQ(int(drawn.Data()[i]), int(plain.Data()[i]))
                    << "drawn at " << i % size_t(c.width) << "," << i / size_t(c.width);
                ASSERT_EQ(int(chosen.Data()[i]), int(plain.Data()[i]))
                    << "chosen at " << i % size_t(c.width) << "," << i / size_t(c.width);
            }
            EXPECT_EQ(renderer.GetCurrentContext(), GLContextSlot::Canvas);
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        }
    }
}

// Fills the rect with right and bottom exclusive. Nothing is clipped, so the rect must lie inside
// the mask.
CByteMask Square(int width, int height, const RECT& r) {
    CByteMask mask(width, height);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            mask.Data()[size_t(y) * size_t(width) + size_t(x)] = 255;
    return mask;
}

TEST_F(MaskPasses, ShadowLiesDownBelowTheGroundLine) {
    const RECT object{10, 4, 30, 24};
    const CByteMask square = Square(64, 48, object);
    CByteMask shadow;
    // y = 1: the top is lifted by half; z = 10 drops it H below the ground
    // line; x = 0: straight down, widened towards the top by 1 / (1 - 0.5).
    renderer.ProjectShadowMask(square, shadow, object, CVector3(0.0f, 1.0f, 10.0f));
    // The threshold of 127 counts a pixel only when it is at least about half covered, which keeps
    // soft edges out of the measured rect.
    const RECT covered = Coverage(shadow, 127);
    EXPECT_EQ(covered.top, object.bottom);
    EXPECT_NEAR(covered.bottom, object.bottom + 20, 1);
    EXPECT_EQ(covered.left, object.left);
    // The object is 20 wide and doubles to 40 at the far end, measured from the left edge, which
    // stays put. The shadow then ends near 50,44, inside the 64x48 mask.
    EXPECT_NEAR(covered.right, object.left + 40, 1);
    // Nothing stays where the object stood.
    for (int y = 0; y < object.bottom; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(At(shadow, x, y), 0) << x << "," << y;
}

TEST_F(MaskPasses, ShadowWithoutLiftFlattensOntoTheGroundLine) {
    const RECT object{10, 4, 30, 24};
    const CByteMask square = Square(64, 48, object);
    CByteMask shadow;
    renderer.ProjectShadowMask(square, shadow, object, CVector3(0.0f, 1.0f, 0.0f));
    // Every projected point lies on the bottom edge: no area is left.
    EXPECT_TRUE(IsRectEmpty(Coverage(shadow)));
}

TEST_F(MaskPasses, ShadowOfALightLevelWithTheTopStaysFinite) {
    const RECT object{20, 20, 28, 28};
    const CByteMask square = Square(64, 48, object);
    CByteMask shadow;
    // With y = 0 the top's lift would be 1 and the widening 1 / (1 - 1). The cap of 0.99 tested
    // below keeps the factor at about 100.
    renderer.ProjectShadowMask(square, shadow, object, CVector3(0.5f, 0.0f, 0.2f));
    const RECT covered = Coverage(shadow);
    ASSERT_FALSE(IsRectEmpty(covered));
    EXPECT_GE(covered.top, object.bottom);
    // A rect thinner than two cells still casts a shadow.
    const RECT thin{20, 10, 22, 30};
    renderer.ProjectShadowMask(Square(64, 48, thin), shadow, thin, CVector3(0.0f, 1.0f, 10.0f));
    EXPECT_FALSE(IsRectEmpty(Coverage(shadow)));
}

struct LiftCase {
    float above, height, y, lift;
};

TEST(CastShadowLift, CapsTheThrowOfPointsLevelWithTheLight) {
    // The uncapped rows fit above / height / (1 + y): 5 / 20 / 0.5 is 0.5. Results of 1 or
    // infinity are held to 0.99, while a negative one such as 1 / -2 passes through. Zero height
    // and a NaN light give 0.
    const LiftCase cases[] = {
        {20, 20, 1, 0.5f},  {10, 20, 1, 0.25f},  {0, 20, 0, 0.0f},
        {20, 20, 0, 0.99f}, {20, 20, -1, 0.99f}, {5, 20, -0.5f, 0.5f},
        {20, 0, 1, 0.0f},   {20, 20, -3, -0.5f}, {20, 20, std::nanf(""), 0.0f},
    };
    for (const LiftCase& c : cases)
        EXPECT_FLOAT_EQ(CastShadowLift(c.above, c.height, c.y), c.lift)
            << c.above << " " << c.height << " " << c.y;
}

} // namespace
