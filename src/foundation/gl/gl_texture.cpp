/*
 * Turns pixel blocks into OpenGL textures and keeps the numbers needed to draw the picture back
 * out of them. A picture is centred in a texture that is often larger, and the same halved margin
 * is used when padding, when replacing a part and when working out texture coordinates, so those
 * places must change together. SetImage takes a picture through the choice between a partial and a
 * full upload, optional premultiplying, padding or scaling, and the GL call. Each texture
 * remembers the context that made it, because its name has to be deleted there. Uploads need a
 * current context, and the probe for sides that are not powers of two runs once and is shared by
 * all textures.
 */
#include "foundation/gl/gl_texture.h"

#include "foundation/gl/gl_context.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/premultiplied.h"
#include "foundation/gl/render_stages.h"
#include "foundation/imagefile/picture_file.h"
#include "foundation/raster/argb_image.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <memory>

namespace {

// Mipmap chains are built only for textures up to this side.
constexpr int kMaxMipmapSide = 512;

// -1 until the probe has run, then 1 when the driver took a 33 x 33 texture and 0 when it refused.
// Code that tests for 1 treats an unprobed driver like one that refuses.
int g_npotSupport = -1;

// The result is strictly greater than side: 255 gives 256, but 256 gives 512. A side of 0 or less
// gives 1.
int PowerOfTwoAbove(int side) {
    int p = 1;
    // 2^30 is the largest int power of two; no texture comes near it.
    while (p <= side && p < (1 << 30))
        p <<= 1;
    return p;
}

// OpenGL keeps an error until it is read, so one left by earlier drawing would be taken for the
// probe's own result.
void DrainGLErrors() {
    // A bounded loop: without a context glGetError may keep answering.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Uploads a 33 x 33 texture into a name of its own and asks OpenGL whether
// it took it; the texture bound before is bound again afterwards.
void ProbeNpotSupport() {
    // The first answer is kept whichever context is current later, so a context has to be current
    // at the first call.
    if (g_npotSupport != -1)
        return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    DrainGLErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    std::vector<uint32_t> pixels(33 * 33, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 33, 33, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    g_npotSupport = glGetError() == GL_NO_ERROR ? 1 : 0;
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    glDeleteTextures(1, &name);
}

// A texture with a mipmap chain keeps power-of-two sides even where the driver takes others. The
// answer therefore changes when a texture's mipmaps are turned off, and with it the padding.
int AllowNpot(int mipmaps) {
    return g_npotSupport == 1 && !mipmaps ? 1 : 0;
}

// The texture size for a picture, cut to the driver's limit. With a limit of 4096 a 4096-pixel
// side would go to 8192 and is cut back to 4096, which leaves no margin. For a picture over the
// limit the result is smaller than the picture, and callers have to scale or refuse it.
void PaddedSize(int& textureWidth, int& textureHeight, int width, int height, int allowNpot) {
    GetTextureSize(textureWidth, textureHeight, width, height, allowNpot);
    const int maxSize = GetMaxTextureSize();
    textureWidth = std::min(textureWidth, maxSize);
    textureHeight = std::min(textureHeight, maxSize);
}

// The renderer's context with the id, when it still exists.
CGLContext* FindRendererContext(const CGLRenderer& renderer, uint64_t id) {
    for (const GLContextSlot slot : {GLContextSlot::Canvas, GLContextSlot::Offscreen}) {
        CGLContext* context = renderer.GetContext(slot);
        // Compared by id and not by address, since a new context may be allocated where a deleted
        // one lay.
        if (context && context->IsCreated() && context->GetId() == id)
            return context;
    }
    return nullptr;
}

} // namespace

// Without allowNpot each side goes to the next greater power of two, so 100 x 50 gives 128 x 64.
// The driver's limit is not applied here; PaddedSize does that.
void GetTextureSize(int& textureWidth, int& textureHeight, int width, int height, int allowNpot) {
    if (allowNpot) {
        textureWidth = width;
        textureHeight = height;
        return;
    }
    textureWidth = PowerOfTwoAbove(width);
    textureHeight = PowerOfTwoAbove(height);
}

// Copies the picture into the middle of a new block and fills the margins. A 100 x 50 picture in a
// 128 x 64 texture starts at column 14, row 7. Null pixels, an empty picture or one larger than
// the texture limit give an empty block and a texture size of 0 x 0.
std::vector<uint32_t> PadImageToTexture(const uint32_t* pixels, int width, int height,
                                        int& textureWidth, int& textureHeight, int allowNpot) {
    PaddedSize(textureWidth, textureHeight, width, height, allowNpot);
    if (!pixels || width <= 0 || height <= 0 || width > textureWidth || height > textureHeight) {
        textureWidth = textureHeight = 0;
        return {};
    }
    const int left = (textureWidth - width) / 2;
    const int top = (textureHeight - height) / 2;
    const size_t stride = size_t(textureWidth);
    std::vector<uint32_t> block(stride * size_t(textureHeight));
    for (int y = 0; y < height; ++y) {
        const uint32_t* source = pixels + size_t(y) * size_t(width);
        std::copy(source, source + width, block.data() + size_t(top + y) * stride + size_t(left));
    }
    PadTextureMargins(block.data(), width, height, textureWidth, textureHeight);
    return block;
}

// Expects the picture already centred in the block, at least one pixel wide and high. Side margins
// repeat the edge pixel of their row, rows above repeat the first picture row, and rows below
// become transparent 0. When the spare width or height is odd, the right or bottom margin is the
// larger: 101 in 128 leaves 13 and 14.
void PadTextureMargins(uint32_t* block, int width, int height, int textureWidth,
                       int textureHeight) {
    const int left = (textureWidth - width) / 2;
    const int top = (textureHeight - height) / 2;
    const size_t stride = size_t(textureWidth);
    uint32_t* first = block + size_t(top) * stride;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = first + size_t(y) * stride;
        std::fill(row, row + left, row[left]);
        std::fill(row + left + width, row + stride, row[left + width - 1]);
    }
    // Runs after the side margins are filled, so the copied row brings its widened ends along and
    // the top corners are covered too.
    for (int y = 0; y < top; ++y)
        std::copy(first, first + stride, block + size_t(y) * stride);
    std::fill(first + size_t(height) * stride, block + size_t(textureHeight) * stride, 0u);
}

// On entry rect is the changed part in picture pixels; on return it is the same part in texture
// pixels, clipped to the picture. For a 100 x 50 picture in a 128 x 64 texture, (10, 5, 20, 15)
// becomes (24, 12, 34, 22). The block holds the clipped rows without gaps. When nothing is left
// after clipping, both block and rect come back empty.
std::vector<uint32_t> ExtractTextureUpdate(const uint32_t* pixels, int width, int height,
                                           int allowNpot, RECT& rect) {
    RECT cut;
    if (!pixels || !IntersectRect(cut, rect, RECT{0, 0, width, height})) {
        rect = RECT{0, 0, 0, 0};
        return {};
    }
    std::vector<uint32_t> block(size_t(RectWidth(cut)) * size_t(RectHeight(cut)));
    uint32_t* out = block.data();
    for (int y = cut.top; y < cut.bottom; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(width);
        out = std::copy(row + cut.left, row + cut.right, out);
    }
    int textureWidth = 0, textureHeight = 0;
    PaddedSize(textureWidth, textureHeight, width, height, allowNpot);
    // Has to be the offset PadImageToTexture used, or the part would land beside its place in the
    // texture.
    const int dx = (textureWidth - width) / 2, dy = (textureHeight - height) / 2;
    rect = RECT{cut.left + dx, cut.top + dy, cut.right + dx, cut.bottom + dy};
    return block;
}

// Returns the new name, or 0 when OpenGL gave none, and leaves the texture bound. Pixels are
// 0xAARRGGBB words, which lie in memory as B, G, R, A on a little-endian machine, hence GL_BGRA
// with bytes. With mipmaps, GLU itself scales sides that are not powers of two.
int CreateTexture32(const uint32_t* pixels, int width, int height, int mipmaps) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0)
        return 0;
    glBindTexture(GL_TEXTURE_2D, name);
    if (mipmaps)
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    return int(name);
}

int CreateTexture24(const uint8_t* pixels, int width, int height, int mipmaps) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0)
        return 0;
    glBindTexture(GL_TEXTURE_2D, name);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The rows are packed three bytes to a pixel. At the default alignment of 4 a row of 5 pixels,
    // 15 bytes, would be read as 16 and the picture would slant. The caller's alignment is put
    // back after the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (mipmaps)
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return int(name);
}

int GetNonPowerOfTwoSupport() {
    return g_npotSupport;
}

// Works out, without uploading, the texture a fitted picture gets if it starts with mipmaps on.
// Where the driver takes any size, 600 x 400 stays 600 x 400 without mipmaps, while 300 x 200
// becomes 512 x 256 with them. False, with the outputs untouched, for an empty picture or one over
// the driver's limit.
bool GetFittedTextureLayout(int width, int height, int& textureWidth, int& textureHeight,
                            bool& mipmapped) {
    const int maxSize = GetMaxTextureSize();
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize)
        return false;
    ProbeNpotSupport();
    // SetImageRect turns the mipmaps off for a large picture first; the
    // padding then follows what is left of them, and may turn them off too.
    GetTextureSize(textureWidth, textureHeight, width, height, g_npotSupport == 1);
    const int mipmaps = textureWidth > kMaxMipmapSide || textureHeight > kMaxMipmapSide ? 0 : 1;
    PaddedSize(textureWidth, textureHeight, width, height, AllowNpot(mipmaps));
    // The second test matters at exactly 512: a 512 x 512 picture on a driver that takes any size
    // passes the first check, is then padded to 1024 x 1024 for its mipmaps, and so loses them.
    mipmapped = mipmaps && textureWidth <= kMaxMipmapSide && textureHeight <= kMaxMipmapSide;
    return true;
}

CGLTexture::~CGLTexture() {
    Release();
}

// Deletes the texture in the context that made it, then selects the caller's slot again. The name
// is forgotten in every case, so a second call does nothing.
void CGLTexture::Release() {
    if (m_textureName == -1)
        return;
    CGLRenderer* renderer = GetGLRenderer();
    const GLContextSlot saved = renderer ? renderer->GetCurrentContext() : GLContextSlot::Canvas;
    if (renderer)
        renderer->SelectContext(m_context);
    // The name is only meaningful in the context that made it; after that
    // context went away it names nothing (or someone else's texture).
    CGLContext* current = CGLContext::GetCurrent();
    const GLuint name = GLuint(m_textureName);
    // Selecting the slot is not enough, because the slot may hold another context by now; the id
    // decides.
    if (current && current->GetId() == m_contextId) {
        glDeleteTextures(1, &name);
    } else if (CGLContext* own = renderer ? FindRendererContext(*renderer, m_contextId) : nullptr) {
        // Made in the off-screen context while an export asked for it, and
        // released once the slot draws on the canvas context again: the
        // name is deleted where it lives, or every export would leave its
        // pictures there. Switching there releases the current context, which
        // comes back even when the switch failed.
        if (own->MakeCurrent())
            glDeleteTextures(1, &name);
        if (current)
            current->MakeCurrent();
        else
            own->DoneCurrent();
    }
    m_textureName = -1;
    if (renderer)
        renderer->SelectContext(saved);
}

// Has to run while the context that will own the texture is current, and after Release of the old
// texture, which still needs the old slot and id.
void CGLTexture::RecordContext() {
    const CGLRenderer* renderer = GetGLRenderer();
    m_context = renderer ? renderer->GetCurrentContext() : GLContextSlot::Canvas;
    const CGLContext* current = CGLContext::GetCurrent();
    m_contextId = current ? current->GetId() : 0;
}

// Sets the layout numbers only; nothing is uploaded. Mipmaps go off here before the upload works
// out its padding, so that a large picture can keep its own size where the driver allows it.
void CGLTexture::SetImageRect(const RECT& rect, int fit) {
    m_imageRect = rect;
    const int width = RectWidth(rect), height = RectHeight(rect);
    if (!fit) {
        m_textureWidth = width;
        m_textureHeight = height;
        return;
    }
    GetTextureSize(m_textureWidth, m_textureHeight, width, height, g_npotSupport == 1);
    if (m_textureWidth > kMaxMipmapSide || m_textureHeight > kMaxMipmapSide)
        m_mipmaps = 0;
}

bool CGLTexture::CanUpdatePart(int width, int height) const {
    if (IsRectEmpty(m_updateRect) || m_textureName == -1)
        return false;
    // The rectangle lands at the picture's offset inside the existing
    // texture: only valid for the same context, the same picture size and
    // the padding that texture was made with.
    const CGLContext* current = CGLContext::GetCurrent();
    if (!current || current->GetId() != m_contextId)
        return false;
    int textureWidth = 0, textureHeight = 0;
    // Worked out from the present mipmap setting. A 600 x 400 picture first padded to 1024 x 512
    // with mipmaps on has them off afterwards; where the driver takes any size this then gives 600
    // x 400, and the texture is made anew.
    PaddedSize(textureWidth, textureHeight, width, height, AllowNpot(m_mipmaps));
    return textureWidth == m_textureWidth && textureHeight == m_textureHeight;
}

void CGLTexture::CreateFromPixels(const uint32_t* pixels, int width, int height, int fit) {
    const int maxSize = GetMaxTextureSize();
    if (width > maxSize || height > maxSize) {
        // Scaled down into the largest texture; the coordinate range then
        // covers the whole texture.
        int scaledWidth = 0, scaledHeight = 0;
        PaddedSize(scaledWidth, scaledHeight, width, height, g_npotSupport == 1);
        std::vector<uint32_t> scaled(size_t(scaledWidth) * size_t(scaledHeight));
        // Multiplied in 64 bits, as 50000 x 50000 would overflow an int. Above the limit on either
        // side the simpler nearest-pixel scaling takes over from GLU.
        if (int64_t(width) * height <= kMaxGluScalePixels &&
            int64_t(scaledWidth) * scaledHeight <= kMaxGluScalePixels)
            gluScaleImage(GL_BGRA, width, height, GL_UNSIGNED_BYTE, pixels, scaledWidth,
                          scaledHeight, GL_UNSIGNED_BYTE, scaled.data());
        else
            ScaleNearest(pixels, width, height, scaled.data(), scaledWidth, scaledHeight);
        // The picture's size is recorded, not the scaled one: equal picture and texture sizes make
        // GetTexCoordRange return 0 to 1.
        m_textureWidth = width;
        m_textureHeight = height;
        m_mipmaps = 0;
        m_textureName = CreateTexture32(scaled.data(), scaledWidth, scaledHeight, 0);
        return;
    }
    if (!fit) {
        m_textureWidth = width;
        m_textureHeight = height;
        m_textureName = CreateTexture32(pixels, width, height, m_mipmaps);
        return;
    }
    int textureWidth = 0, textureHeight = 0;
    PaddedSize(textureWidth, textureHeight, width, height, AllowNpot(m_mipmaps));
    if (textureWidth == width && textureHeight == height) {
        // Nothing to pad: the picture goes up as it is, without a copy.
        m_textureWidth = width;
        m_textureHeight = height;
        // Padding can come out equal to the picture with mipmaps still on, as when a 1024-pixel
        // side meets a limit of 1024.
        if (width > kMaxMipmapSide || height > kMaxMipmapSide)
            m_mipmaps = 0;
        m_textureName = CreateTexture32(pixels, width, height, m_mipmaps);
        return;
    }
    const std::vector<uint32_t> padded =
        PadImageToTexture(pixels, width, height, textureWidth, textureHeight, AllowNpot(m_mipmaps));
    m_textureWidth = textureWidth;
    m_textureHeight = textureHeight;
    // Mipmaps go off only after the padding, which was worked out with the old setting.
    if (textureWidth > kMaxMipmapSide || textureHeight > kMaxMipmapSide)
        m_mipmaps = 0;
    m_textureName = CreateTexture32(padded.data(), textureWidth, textureHeight, m_mipmaps);
}

// Uploads right - left by bottom - top pixels, rows packed top first, and returns 1 on success.
// Bad input or no current context returns 0 before anything changes, so the old texture stays. A
// pending m_updateRect is used up by the upload, whether it served for a partial one or not.
int CGLTexture::SetImage(const uint32_t* pixels, int left, int top, int right, int bottom,
                         int fit) {
    const int width = right - left, height = bottom - top;
    if (!pixels || width <= 0 || height <= 0 || !CGLContext::GetCurrent())
        return 0;
    const CRenderStageScope stage(RenderStage::Upload);
    ProbeNpotSupport();
    const int maxSize = GetMaxTextureSize();
    if (!fit || width > maxSize || height > maxSize)
        m_updateRect = RECT{0, 0, 0, 0};
    // The texture size alone does not prove the same picture size: 300 x 200 and 400 x 200 both
    // pad to 512 x 256, but start at columns 106 and 56. This has to be decided before m_imageRect
    // is overwritten below.
    const bool partial = CanUpdatePart(width, height) && RectWidth(m_imageRect) == width &&
                         RectHeight(m_imageRect) == height;
    if (!partial) {
        m_updateRect = RECT{0, 0, 0, 0};
        Release();
    }
    RecordContext();
    m_imageRect = RECT{left, top, right, bottom};
    if (partial) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, GLuint(m_textureName));
        RECT rect = m_updateRect;
        std::vector<uint32_t> block =
            ExtractTextureUpdate(pixels, width, height, AllowNpot(m_mipmaps), rect);
        // The existing texture already holds premultiplied colour, so the replaced part must match
        // it.
        if (m_premultiplied)
            PremultiplyPixels(block.data(), block.data(), block.size());
        if (!block.empty())
            glTexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, RectWidth(rect),
                            RectHeight(rect), GL_BGRA, GL_UNSIGNED_BYTE, block.data());
    } else if (m_premultiplied) {
        // Every pixel is written before it is read: no need to clear them
        // first (a large picture's clearing cost as much as its copy).
        const size_t count = size_t(width) * size_t(height);
        const std::unique_ptr<uint32_t[]> premultiplied(new uint32_t[count]);
        PremultiplyPixels(pixels, premultiplied.get(), count);
        CreateFromPixels(premultiplied.get(), width, height, fit);
    } else {
        CreateFromPixels(pixels, width, height, fit);
    }
    if (fit && (m_textureWidth > kMaxMipmapSide || m_textureHeight > kMaxMipmapSide))
        m_mipmaps = 0;
    m_updateRect = RECT{0, 0, 0, 0};
    if (m_textureName == 0) {
        // CreateTexture32 reports failure as 0, while the class marks having no texture with -1.
        m_textureName = -1;
        return 0;
    }
    return 1;
}

// Takes a block the caller has already padded to textureWidth x textureHeight, with the picture in
// its middle. Pixels are uploaded as given, without premultiplying. The old name is dropped before
// the input is checked, so null pixels leave the object without a texture.
int CGLTexture::SetCenteredImage(const void* pixels, int textureWidth, int textureHeight,
                                 int imageWidth, int imageHeight, int is32Bit) {
    const CGLContext* current = CGLContext::GetCurrent();
    if (m_textureName != -1) {
        if (current && current->GetId() == m_contextId) {
            const GLuint name = GLuint(m_textureName);
            glDeleteTextures(1, &name);
        }
        m_textureName = -1;
    }
    if (!pixels || textureWidth <= 0 || textureHeight <= 0 || !current)
        return 0;
    RecordContext();
    // The picture's rectangle is centred on the origin; division truncates towards 0, so a width
    // of 5 runs from -2 to 3.
    const int left = -imageWidth / 2, top = -imageHeight / 2;
    m_imageRect = RECT{left, top, left + imageWidth, top + imageHeight};
    m_textureWidth = textureWidth;
    m_textureHeight = textureHeight;
    const int name = is32Bit ? CreateTexture32(static_cast<const uint32_t*>(pixels), textureWidth,
                                               textureHeight, m_mipmaps)
                             : CreateTexture24(static_cast<const uint8_t*>(pixels), textureWidth,
                                               textureHeight, m_mipmaps);
    m_textureName = name == 0 ? -1 : name;
    return name == 0 ? 0 : 1;
}

// Loads a picture as a white shape whose alpha is the red channel; the file's own alpha is
// ignored. An unreadable file returns 0 and leaves the present texture alone.
int CGLTexture::LoadFromFile(const std::string& path, int fit) {
    CArgbImage picture;
    if (!ReadPictureFile(path, picture))
        return 0;
    uint32_t* pixels = picture.Pixels();
    for (size_t i = 0, n = picture.PixelCount(); i < n; ++i) {
        const uint32_t red = (pixels[i] >> 16) & 0xFF;
        // 0xFF804020 becomes 0x80FFFFFF. Red 0 or 1 counts as fully transparent and keeps its
        // colour bits: 0xFF010203 becomes 0x00010203.
        pixels[i] = red < 2 ? pixels[i] & 0x00FFFFFF : red << 24 | 0x00FFFFFF;
    }
    m_updateRect = RECT{0, 0, 0, 0};
    Release();
    return SetImage(pixels, 0, 0, picture.Width(), picture.Height(), fit);
}

// The share of the texture the picture covers, 100 / 128 = 0.78125 for example, or 1 while no size
// is set.
void CGLTexture::GetTexScale(float& sx, float& sy) const {
    sx = m_textureWidth > 0 ? float(RectWidth(m_imageRect)) / float(m_textureWidth) : 1.0f;
    sy = m_textureHeight > 0 ? float(RectHeight(m_imageRect)) / float(m_textureHeight) : 1.0f;
}

// In each result x is the start and y the end of the picture along that axis. For 100 pixels in
// 128 the border is 14, giving 14 / 128 = 0.109375 to 114 / 128 = 0.890625. The halving must round
// as in PadImageToTexture, or the margins would show.
void CGLTexture::GetTexCoordRange(CFPoint& u, CFPoint& v) const {
    const auto range = [](int image, int texture) {
        if (texture <= 0)
            return CFPoint(0, 1);
        const int border = (texture - image) / 2;
        return CFPoint(float(border) / float(texture), float(image + border) / float(texture));
    };
    u = range(RectWidth(m_imageRect), m_textureWidth);
    v = range(RectHeight(m_imageRect), m_textureHeight);
}

// Draws the picture without its margins. The first uploaded row lies at the low v, which goes to
// rect.top, so it stands upright in a frame with y down. The caller enables GL_TEXTURE_2D; the
// binding and the white colour stay set afterwards.
void DrawTextureQuad(const RECT& rect, const CGLTexture& texture) {
    CFPoint u, v;
    texture.GetTexCoordRange(u, v);
    const int name = texture.GetTextureName();
    glBindTexture(GL_TEXTURE_2D, name == -1 ? 0 : GLuint(name));
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    glTexCoord2f(u.x, v.x);
    glVertex2f(float(rect.left), float(rect.top));
    glTexCoord2f(u.x, v.y);
    glVertex2f(float(rect.left), float(rect.bottom));
    glTexCoord2f(u.y, v.y);
    glVertex2f(float(rect.right), float(rect.bottom));
    glTexCoord2f(u.y, v.x);
    glVertex2f(float(rect.right), float(rect.top));
    glEnd();
}
