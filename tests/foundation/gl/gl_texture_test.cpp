#include "foundation/gl/gl_context.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/gl/premultiplied.h"
#include "foundation/imagefile/image_file_reader.h"
#include "gl_fixture.h"
#include "test_support.h"
#include "texture_texels.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// Pixels of every kind: all four bytes random, alpha included.
std::vector<uint32_t> RandomPicture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (uint32_t& p : pixels)
        p = uint32_t(random());
    return pixels;
}

// Draws the texture 1:1 at (x, y) with nearest filtering and no blending,
// so every texel lands unchanged on one pixel.
void DrawOneToOne(const CGLTexture& texture, int x, int y) {
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture.GetTextureName()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const RECT& image = texture.GetImageRect();
    DrawTextureQuad(RECT{x, y, x + RectWidth(image), y + RectHeight(image)}, texture);
    glDisable(GL_TEXTURE_2D);
}

// The frame's pixels at (x, y) of the picture's size.
std::vector<uint32_t> FramePart(const CArgbImage& frame, int x, int y, int width, int height) {
    std::vector<uint32_t> part;
    for (int row = 0; row < height; ++row)
        part.insert(part.end(), frame.Row(y + row) + x, frame.Row(y + row) + x + width);
    return part;
}

class TextureGL : public HeadlessGL {
protected:
    static constexpr int kFrame = 160;

    void SetUp() override {
        HeadlessGL::SetUp();
        renderer.SetupFrame(CFrameRequest::Output(kFrame, kFrame));
        glMatrixMode(GL_MODELVIEW);
    }
};

TEST_F(TextureGL, PicturesComeBackPixelEqual) {
    struct Case {
        int width, height, fit, mipmaps;
    };
    const Case cases[] = {{100, 50, 1, 1}, {100, 50, 1, 0}, {100, 50, 0, 0}, {1, 1, 1, 1},
                          {1, 7, 1, 1},    {7, 1, 1, 0},    {3, 3, 0, 0},    {4, 2, 0, 1},
                          {11, 13, 1, 1},  {128, 64, 1, 1}, {150, 9, 1, 0}};
    unsigned seed = 1;
    for (const Case& c : cases) {
        const std::vector<uint32_t> picture = RandomPicture(c.width, c.height, seed++);
        CGLTexture texture;
        texture.SetMipmaps(c.mipmaps);
        ASSERT_EQ(texture.SetImage(picture.data(), 0, 0, c.width, c.height, c.fit), 1);
        renderer.SetupFrame(CFrameRequest::Output(kFrame, kFrame));
        glMatrixMode(GL_MODELVIEW);
        DrawOneToOne(texture, 5, 7);
        const CArgbImage frame = ReadFrame(kFrame, kFrame);
        EXPECT_EQ(FramePart(frame, 5, 7, c.width, c.height), picture)
            << c.width << " x " << c.height << " fit " << c.fit << " mipmaps " << c.mipmaps;
        // Nothing drawn beside the picture.
        EXPECT_EQ(frame.Row(7)[4], 0u);
        EXPECT_EQ(frame.Row(6 + c.height + 1)[5], 0u);
    }
}

TEST_F(TextureGL, MipmappedPictureIsPaddedToPowersOfTwo) {
    const std::vector<uint32_t> picture = RandomPicture(100, 50, 42);
    CGLTexture texture;
    ASSERT_EQ(texture.SetImage(picture.data(), 20, 30, 120, 80, 1), 1);
    EXPECT_EQ(texture.GetImageRect(), (RECT{20, 30, 120, 80}));
    EXPECT_EQ(texture.GetTextureWidth(), 128);
    EXPECT_EQ(texture.GetTextureHeight(), 64);
    EXPECT_EQ(texture.GetMipmaps(), 1);
    int tw = 0, th = 0;
    EXPECT_EQ(TextureTexels(texture), PadImageToTexture(picture.data(), 100, 50, tw, th, 0));
    // Without mipmaps the driver's other sizes are used.
    ASSERT_EQ(GetNonPowerOfTwoSupport(), 1);
    CGLTexture exact;
    exact.SetMipmaps(0);
    ASSERT_EQ(exact.SetImage(picture.data(), 0, 0, 100, 50, 1), 1);
    EXPECT_EQ(exact.GetTextureWidth(), 100);
    EXPECT_EQ(TextureTexels(exact), picture);
}

TEST_F(TextureGL, PartialUpdateSendsOnlyTheRectangle) {
    std::vector<uint32_t> picture = RandomPicture(100, 50, 7);
    CGLTexture texture;
    ASSERT_EQ(texture.SetImage(picture.data(), 0, 0, 100, 50, 1), 1);
    const int name = texture.GetTextureName();

    // Change the whole picture, but announce only a rectangle that reaches
    // past the right edge: the rest of the texture must keep the old pixels.
    const std::vector<uint32_t> changed = RandomPicture(100, 50, 8);
    std::vector<uint32_t> expected = picture;
    for (int y = 10; y < 30; ++y)
        for (int x = 80; x < 100; ++x)
            expected[size_t(y * 100 + x)] = changed[size_t(y * 100 + x)];
    texture.SetUpdateRect(80, 10, 130, 30);
    ASSERT_EQ(texture.SetImage(changed.data(), 0, 0, 100, 50, 1), 1);
    EXPECT_EQ(texture.GetTextureName(), name);
    DrawOneToOne(texture, 0, 0);
    EXPECT_EQ(FramePart(ReadFrame(kFrame, kFrame), 0, 0, 100, 50), expected);

    // The update rectangle is used once: the next upload is a full one.
    ASSERT_EQ(texture.SetImage(changed.data(), 0, 0, 100, 50, 1), 1);
    DrawOneToOne(texture, 0, 0);
    EXPECT_EQ(FramePart(ReadFrame(kFrame, kFrame), 0, 0, 100, 50), changed);
}

TEST_F(TextureGL, PartialUpdateFallsBackToAFullUpload) {
    const std::vector<uint32_t> first = RandomPicture(40, 30, 1);
    const std::vector<uint32_t> second = RandomPicture(40, 30, 2);
    const std::vector<uint32_t> wider = RandomPicture(41, 30, 3);

    // No texture yet: the rectangle cannot be sent alone.
    CGLTexture texture;
    texture.SetUpdateRect(0, 0, 5, 5);
    ASSERT_EQ(texture.SetImage(first.data(), 0, 0, 40, 30, 1), 1);
    DrawOneToOne(texture, 0, 0);
    EXPECT_EQ(FramePart(ReadFrame(kFrame, kFrame), 0, 0, 40, 30), first);

    // Without fit every upload is a full one.
    CGLTexture unfitted;
    unfitted.SetMipmaps(0);
    ASSERT_EQ(unfitted.SetImage(first.data(), 0, 0, 40, 30, 0), 1);
    unfitted.SetUpdateRect(0, 0, 5, 5);
    ASSERT_EQ(unfitted.SetImage(second.data(), 0, 0, 40, 30, 0), 1);
    DrawOneToOne(unfitted, 0, 0);
    EXPECT_EQ(FramePart(ReadFrame(kFrame, kFrame), 0, 0, 40, 30), second);

    // A picture of another size sits elsewhere in the texture.
    texture.SetUpdateRect(0, 0, 5, 5);
    ASSERT_EQ(texture.SetImage(wider.data(), 0, 0, 41, 30, 1), 1);
    DrawOneToOne(texture, 0, 0);
    EXPECT_EQ(FramePart(ReadFrame(kFrame, kFrame), 0, 0, 41, 30), wider);
}

TEST_F(TextureGL, LargestSizeIsNeverExceeded) {
    const int side = GetMaxTextureSize() + 1;
    const std::vector<uint32_t> picture(size_t(side) * 2, 0xFF336699);
    for (int fit : {1, 0}) {
        CGLTexture texture;
        ASSERT_EQ(texture.SetImage(picture.data(), 0, 0, side, 2, fit), 1);
        glBindTexture(GL_TEXTURE_2D, GLuint(texture.GetTextureName()));
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(width, GetMaxTextureSize()) << fit;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        CFPoint u, v;
        texture.GetTexCoordRange(u, v);
        EXPECT_EQ(u, CFPoint(0, 1));
        EXPECT_EQ(v, CFPoint(0, 1));
        EXPECT_EQ(texture.GetMipmaps(), 0);
        EXPECT_EQ(TextureTexels(texture)[5], 0xFF336699u);
    }
}

TEST_F(TextureGL, CenteredImageTakesPixelsAsTheyAre) {
    // 24-bit rows of an odd width are packed, without padding to 4 bytes.
    const int w = 5, h = 3;
    std::vector<uint8_t> bgr;
    for (int i = 0; i < w * h; ++i) {
        bgr.push_back(uint8_t(i));
        bgr.push_back(uint8_t(100 + i));
        bgr.push_back(uint8_t(200 + i));
    }
    CGLTexture texture;
    texture.SetMipmaps(0);
    ASSERT_EQ(texture.SetCenteredImage(bgr.data(), w, h, 3, 2, 0), 1);
    EXPECT_EQ(texture.GetImageRect(), (RECT{-1, -1, 2, 1}));
    EXPECT_EQ(texture.GetTextureWidth(), w);
    const std::vector<uint32_t> texels = TextureTexels(texture);
    ASSERT_EQ(texels.size(), size_t(w * h));
    for (int i = 0; i < w * h; ++i)
        EXPECT_EQ(texels[size_t(i)],
                  0xFF000000u | uint32_t(200 + i) << 16 | uint32_t(100 + i) << 8 | uint32_t(i));

    const std::vector<uint32_t> argb = RandomPicture(4, 4, 9);
    const int oldName = texture.GetTextureName();
    ASSERT_EQ(texture.SetCenteredImage(argb.data(), 4, 4, 4, 4, 1), 1);
    EXPECT_EQ(TextureTexels(texture), argb);
    EXPECT_FALSE(oldName != texture.GetTextureName() && glIsTexture(GLuint(oldName)));
}

TEST_F(TextureGL, TextureIsDeletedInTheContextThatMadeIt) {
    settings.independent = true;
    const std::vector<uint32_t> picture = RandomPicture(8, 8, 3);
    auto texture = std::make_unique<CGLTexture>();
    renderer.SelectContext(GLContextSlot::Offscreen);
    ASSERT_EQ(texture->SetImage(picture.data(), 0, 0, 8, 8, 1), 1);
    const GLuint name = GLuint(texture->GetTextureName());
    EXPECT_EQ(texture->GetContext(), GLContextSlot::Offscreen);
    ASSERT_TRUE(glIsTexture(name));

    // Back on the canvas context, which has no texture of that name.
    renderer.SelectContext(GLContextSlot::Canvas);
    EXPECT_FALSE(glIsTexture(name));
    texture.reset();
    EXPECT_EQ(renderer.GetCurrentContext(), GLContextSlot::Canvas);
    EXPECT_EQ(CGLContext::GetCurrent(), renderer.GetContext(GLContextSlot::Canvas));
    renderer.SelectContext(GLContextSlot::Offscreen);
    EXPECT_FALSE(glIsTexture(name));
}

// A canvas context that can be told to refuse being made current, as a
// window's context does before its widget is shown; it draws on an off-screen
// context of its own meanwhile.
class CRefusingContext : public CGLContext {
public:
    CRefusingContext() : m_inner(CreateOffscreenGLContext(64, 48)) {}
    ~CRefusingContext() override { Delete(); }

    bool refuse = false;

protected:
    bool OnIsCreated() const override { return m_inner && m_inner->IsCreated(); }
    bool OnMakeCurrent() override { return !refuse && m_inner->MakeCurrent(); }
    void OnDoneCurrent() override { m_inner->DoneCurrent(); }
    void OnDelete() override { m_inner.reset(); }

private:
    std::unique_ptr<CGLContext> m_inner;
};

TEST_F(TextureGL, ReleaseKeepsTheCurrentContextWhenTheMakerCannotBeMadeCurrent) {
    auto owned = std::make_unique<CRefusingContext>();
    CRefusingContext* canvas = owned.get();
    ASSERT_EQ(renderer.Create(std::move(owned), 32, 32, 0), 1);
    // Made through the off-screen slot while it drew on the canvas context.
    const std::vector<uint32_t> picture = RandomPicture(8, 8, 5);
    CGLTexture texture;
    renderer.SelectContext(GLContextSlot::Offscreen);
    ASSERT_EQ(texture.SetImage(picture.data(), 0, 0, 8, 8, 1), 1);
    ASSERT_EQ(CGLContext::GetCurrent(), canvas);

    // The slot is its own context now, and the canvas refuses to be current.
    settings.independent = true;
    renderer.SelectContext(GLContextSlot::Canvas);
    renderer.SelectContext(GLContextSlot::Offscreen);
    CGLContext* offscreen = renderer.GetContext(GLContextSlot::Offscreen);
    ASSERT_EQ(CGLContext::GetCurrent(), offscreen);
    canvas->refuse = true;
    texture.Release();
    EXPECT_EQ(texture.GetTextureName(), -1);
    EXPECT_EQ(renderer.GetCurrentContext(), GLContextSlot::Offscreen);
    EXPECT_EQ(CGLContext::GetCurrent(), offscreen);
    canvas->refuse = false;
}

TEST_F(TextureGL, TextureOutlivingItsContextLeavesNewContextsAlone) {
    const std::vector<uint32_t> picture = RandomPicture(8, 8, 4);
    CGLTexture old;
    ASSERT_EQ(old.SetImage(picture.data(), 0, 0, 8, 8, 1), 1);

    // A new renderer's fresh context hands out the same names again.
    ASSERT_EQ(renderer.Create(nullptr, 32, 32, 0), 1);
    std::vector<std::unique_ptr<CGLTexture>> fresh;
    while (fresh.size() < 16 &&
           (fresh.empty() || fresh.back()->GetTextureName() != old.GetTextureName())) {
        fresh.push_back(std::make_unique<CGLTexture>());
        ASSERT_EQ(fresh.back()->SetImage(picture.data(), 0, 0, 8, 8, 1), 1);
    }
    const GLuint name = GLuint(fresh.back()->GetTextureName());
    ASSERT_EQ(name, GLuint(old.GetTextureName()));
    old.Release();
    EXPECT_EQ(old.GetTextureName(), -1);
    EXPECT_TRUE(glIsTexture(name));
}

TEST_F(TextureGL, FileBecomesAWhiteTextureWithItsRedAsAlpha) {
    CTempHome home;
    const std::string path = home.Path() + "/mask.tga";
    const uint32_t pixels[] = {0xFF000000, 0xFF01FFFF, 0x00020000, 0xFF80FF00,
                               0xFFFF0000, 0x12345678, 0xFFFFFFFF, 0x7F404040};
    ASSERT_EQ(CImageFileReader().Save(path, 0, 0, 4, 2, pixels, 0), 1);
    CGLTexture texture;
    ASSERT_EQ(texture.LoadFromFile(path, 1), 1);
    EXPECT_EQ(texture.GetImageRect(), (RECT{0, 0, 4, 2}));
    EXPECT_EQ(texture.GetContext(), GLContextSlot::Canvas);
    // Red below 2 keeps its colour with alpha 0; every other pixel is white
    // with alpha = its red.
    const uint32_t expected[] = {0x00000000, 0x0001FFFF, 0x02FFFFFF, 0x80FFFFFF,
                                 0xFFFFFFFF, 0x34FFFFFF, 0xFFFFFFFF, 0x40FFFFFF};
    int tw = 0, th = 0;
    EXPECT_EQ(TextureTexels(texture), PadImageToTexture(expected, 4, 2, tw, th, 0));
    EXPECT_EQ(texture.GetTextureWidth(), 8);
    EXPECT_EQ(texture.GetTextureHeight(), 4);
}

TEST_F(TextureGL, UnreadableFilesAreReportedAndMakeNoTexture) {
    CTempHome home;
    CCapturingReportSink sink;
    CGLTexture texture;
    const std::string missing = home.Path() + "/missing.tga";
    EXPECT_EQ(texture.LoadFromFile(missing, 1), 0);
    // A header for 4 x 4 pixels of 32 bits, top row first, and no pixels.
    const std::string truncated = home.Path() + "/truncated.tga";
    WriteFileBytes(truncated, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0x28});
    EXPECT_EQ(texture.LoadFromFile(truncated, 1), 0);
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[0].text, missing + " could not read!");
    EXPECT_EQ(sink.entries[1].text, truncated + " could not load!");
    EXPECT_FALSE(sink.entries[1].detail.empty());
    EXPECT_EQ(texture.GetTextureName(), -1);
}

TEST_F(TextureGL, UploadsNeedPixelsAndASize) {
    CGLTexture texture;
    const uint32_t pixel = 0xFFFFFFFF;
    EXPECT_EQ(texture.SetImage(nullptr, 0, 0, 4, 4, 1), 0);
    EXPECT_EQ(texture.SetImage(&pixel, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(texture.SetImage(&pixel, 5, 5, 4, 6, 1), 0);
    EXPECT_EQ(texture.GetTextureName(), -1);
}

} // namespace

// A premultiplied texture holds the picture's colour times its alpha, for
// full uploads and for the rectangle of a partial one alike.
TEST_F(TextureGL, PremultipliedTexturesHoldColourTimesAlpha) {
    const std::vector<uint32_t> picture = RandomPicture(40, 30, 3);
    CGLTexture texture;
    texture.SetMipmaps(0);
    texture.SetPremultiplied(true);
    ASSERT_EQ(texture.SetImage(picture.data(), 0, 0, 40, 30, 1), 1);
    std::vector<uint32_t> expected(picture.size());
    PremultiplyPixels(picture.data(), expected.data(), picture.size());
    DrawOneToOne(texture, 0, 0);
    EXPECT_EQ(FramePart(ReadFrame(kFrame, kFrame), 0, 0, 40, 30), expected);

    const std::vector<uint32_t> changed = RandomPicture(40, 30, 4);
    for (int y = 5; y < 12; ++y)
        for (int x = 20; x < 40; ++x)
            expected[size_t(y * 40 + x)] = PremultiplyArgb(changed[size_t(y * 40 + x)]);
    texture.SetUpdateRect(20, 5, 40, 12);
    ASSERT_EQ(texture.SetImage(changed.data(), 0, 0, 40, 30, 1), 1);
    DrawOneToOne(texture, 0, 0);
    EXPECT_EQ(FramePart(ReadFrame(kFrame, kFrame), 0, 0, 40, 30), expected);
}

// Every channel and alpha: premultiplying rounds c x a / 255, and
// unpremultiplying gives back the colour within what the alpha can carry.
TEST(Premultiplied, RoundsEveryChannelAndAlpha) {
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; ++c) {
            const uint32_t straight = a << 24 | c << 16 | (255 - c) << 8 | c / 2;
            const uint32_t p = PremultiplyArgb(straight);
            const auto scaled = [a](uint32_t v) { return (v * a * 2 + 255) / 510; };
            ASSERT_EQ(p, a == 0 ? 0u
                                : a << 24 | scaled(c) << 16 | scaled(255 - c) << 8 | scaled(c / 2))
                << a << " " << c;
            const uint32_t back = UnpremultiplyArgb(p);
            ASSERT_EQ(back >> 24, a);
            if (a == 0)
                continue;
            // One step of the premultiplied channel is 255 / a straight.
            const int step = int(255 / a) / 2 + 1;
            ASSERT_NEAR(int((back >> 16) & 0xFF), int(c), step) << a << " " << c;
            ASSERT_NEAR(int((back >> 8) & 0xFF), int(255 - c), step) << a << " " << c;
        }
    }
    // Colour above the alpha (an additive pass) stops at 255.
    EXPECT_EQ(UnpremultiplyArgb(0x40ff0000u), 0x40ff0000u);
    EXPECT_EQ(UnpremultiplyArgb(0x80404040u), 0x80808080u);
}
