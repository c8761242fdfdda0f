// The two mask passes that OpenGL draws in one frame each: a mask smeared
// along a direction and a mask laid down as a cast shadow. The mask goes up
// as the alpha of a green texture; blending with (alpha, 1 - alpha) makes
// the green channel of the frame the union of everything drawn (a_new +
// a_old (1 - a_new)), and the green bytes read back are the new mask.
#include "foundation/gl/gl_context.h"
#include "foundation/gl/gl_pass.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/gl/render_stages.h"
#include "foundation/raster/byte_mask.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The blocks the mask passes lay their texels out in and read their frames
// back into, kept from one pass to the next and only ever grown. (Keeping
// the texture itself as well, re-filled with glTexSubImage2D, measured
// slower on llvmpipe than a new texture each pass.) A renderer draws on one
// thread at a time, as its contexts are current on one thread at a time.
class CMaskPassBuffers {
public:
    // The block for a texture of the given size.
    uint32_t* Texels(int textureWidth, int textureHeight) {
        return Grown(m_texels, textureWidth, textureHeight);
    }
    // The block for a frame of the given size.
    uint32_t* Frame(int width, int height) { return Grown(m_frame, width, height); }

private:
    static uint32_t* Grown(std::vector<uint32_t>& block, int width, int height) {
        const size_t count = size_t(width) * size_t(height);
        if (block.size() < count)
            block.resize(count);
        return block.data();
    }

    std::vector<uint32_t> m_texels;
    std::vector<uint32_t> m_frame;
};

void CMaskPassBuffersDeleter::operator()(CMaskPassBuffers* buffers) const {
    delete buffers;
}

namespace {

// Green 255 with the mask byte as alpha; a byte of 0 gives transparent
// black so that linear filtering does not bleed green into the margins.
uint32_t MaskTexel(uint8_t alpha) {
    return alpha == 0 ? 0 : (uint32_t(alpha) << 24) | 0x0000FF00u;
}

// The part of the mask (bytes outside the mask are 0) as texels, rows of
// the given stride from out.
void WriteMaskTexels(const CByteMask& source, const RECT& part, uint32_t* out, size_t stride) {
    const int width = RectWidth(part), height = RectHeight(part);
    for (int y = 0; y < height; ++y, out += stride) {
        const int sy = part.top + y;
        if (sy < 0 || sy >= source.height) {
            std::fill(out, out + width, 0u);
            continue;
        }
        const uint8_t* row = source.Data() + size_t(sy) * size_t(source.width);
        for (int x = 0; x < width; ++x) {
            const int sx = part.left + x;
            out[x] = sx < 0 || sx >= source.width ? 0 : MaskTexel(row[sx]);
        }
    }
}

// The part of the mask in a texture of the given size, laid out as
// PadImageToTexture lays out a picture.
void WritePaddedMaskTexels(const CByteMask& source, const RECT& part, int textureWidth,
                           int textureHeight, uint32_t* texels) {
    const int width = RectWidth(part), height = RectHeight(part);
    const int left = (textureWidth - width) / 2, top = (textureHeight - height) / 2;
    const size_t stride = size_t(textureWidth);
    WriteMaskTexels(source, part, texels + size_t(top) * stride + size_t(left), stride);
    PadTextureMargins(texels, width, height, textureWidth, textureHeight);
}

// A pass of the mask's size, blending into a frame cleared to transparent
// black, with texturing on; texturing goes off again at the end.
class CMaskPassScope {
public:
    CMaskPassScope(CGLRenderer& renderer, CMaskPassBuffers& buffers, int width, int height)
        : m_pass(renderer, width, height), m_buffers(buffers) {
        if (!m_pass.IsReady())
            return;
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
    }
    ~CMaskPassScope() {
        // The textures go first, while their context is still current.
        if (m_name != 0)
            glDeleteTextures(1, &m_name);
        m_scaled.Release();
        if (m_pass.IsReady())
            glDisable(GL_TEXTURE_2D);
    }
    CMaskPassScope(const CMaskPassScope&) = delete;
    CMaskPassScope& operator=(const CMaskPassScope&) = delete;

    // Uploads the part of the mask (bytes outside the mask are 0) as
    // CGLTexture would make it, mipmapped where small, and binds it; false
    // when nothing could be made. Only level 0 of a mipmapped texture is
    // ever sampled, so only level 0 is made.
    bool BindTexture(const CByteMask& source, const RECT& part) {
        if (!m_pass.IsReady())
            return false;
        const int width = RectWidth(part), height = RectHeight(part);
        int textureWidth = 0, textureHeight = 0;
        bool linear = false;
        if (!GetFittedTextureLayout(width, height, textureWidth, textureHeight, linear))
            return BindScaledTexture(source, part);
        {
            const CRenderStageScope stage(RenderStage::Upload);
            uint32_t* texels = m_buffers.Texels(textureWidth, textureHeight);
            WritePaddedMaskTexels(source, part, textureWidth, textureHeight, texels);
            m_name = GLuint(CreateTexture32(texels, textureWidth, textureHeight, 0));
        }
        if (m_name == 0)
            return false;
        SetSampling(linear);
        const auto range = [](int image, int texture) {
            const int border = (texture - image) / 2;
            return CFPoint(float(border) / float(texture), float(image + border) / float(texture));
        };
        m_u = range(width, textureWidth);
        m_v = range(height, textureHeight);
        return true;
    }
    // The frame's green bytes inside rect (in mask rows, top down) into the
    // same bytes of the mask; pixels beyond the surface come back 0, as in
    // ReadFramePixels.
    void ReadGreenInto(CByteMask& destination, const RECT& rect) {
        const int width = RectWidth(rect), height = RectHeight(rect);
        if (!m_pass.IsReady() || width <= 0 || height <= 0)
            return;
        uint32_t* frame = m_buffers.Frame(width, height);
        std::fill(frame, frame + size_t(width) * size_t(height), 0u);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // The frame's rows go up from the bottom of the surface.
        glReadPixels(rect.left, destination.height - rect.bottom, width, height, GL_BGRA,
                     GL_UNSIGNED_BYTE, frame);
        // A read beyond the surface sets an error that later GL code must
        // not take for its own.
        for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
        }
        for (int y = 0; y < height; ++y) {
            const uint32_t* in = frame + size_t(height - 1 - y) * size_t(width);
            uint8_t* out =
                destination.Data() + size_t(rect.top + y) * size_t(destination.width) + rect.left;
            for (int x = 0; x < width; ++x)
                out[x] = uint8_t(in[x] >> 8);
        }
    }
    // Texture coordinates of a point of the picture, fx and fy in 0..1.
    void TexCoord(float fx, float fy) const {
        glTexCoord2f(m_u.x + (m_u.y - m_u.x) * fx, m_v.x + (m_v.y - m_v.x) * fy);
    }

private:
    // A part larger than the largest texture, which CGLTexture scales down.
    bool BindScaledTexture(const CByteMask& source, const RECT& part) {
        const int width = RectWidth(part), height = RectHeight(part);
        std::vector<uint32_t> texels(size_t(width) * size_t(height));
        WriteMaskTexels(source, part, texels.data(), size_t(width));
        m_scaled.SetImageRect(RECT{0, 0, width, height}, 1);
        if (!m_scaled.SetImage(texels.data(), 0, 0, width, height, 1))
            return false;
        glBindTexture(GL_TEXTURE_2D, GLuint(m_scaled.GetTextureName()));
        SetSampling(m_scaled.GetMipmaps() != 0);
        m_scaled.GetTexCoordRange(m_u, m_v);
        return true;
    }
    // Of the bound texture: clamped at its edges, sampled linearly or
    // nearest.
    static void SetSampling(bool linear) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }

    CGLPassScope m_pass;
    CMaskPassBuffers& m_buffers;
    GLuint m_name = 0;
    CGLTexture m_scaled;
    CFPoint m_u{0, 1};
    CFPoint m_v{0, 1};
};

// Gives the destination the source's size and origin, all 0.
void PrepareDestination(const CByteMask& source, CByteMask& destination) {
    if (destination.width != source.width || destination.height != source.height ||
        !destination.HasData())
        destination.Allocate(source.width, source.height, 0);
    else
        destination.Fill(0);
    destination.left = source.left;
    destination.top = source.top;
}

// Masks under this on both sides go up as mipmapped textures (see
// CGLTexture), which the passes sample linearly; larger ones are sampled
// nearest.
constexpr int kLinearSampledSide = 512;

// x y / 255 as the driver's 8-bit blending rounds it.
int BlendProduct(int x, int y) {
    const int t = x * y;
    return (t + (t >> 8) + 128) >> 8;
}

// The green a texel of alpha a (green 255) leaves over green g when the
// driver blends with (alpha, 1 - alpha): each term rounded on its own, the
// sum saturated.
uint8_t BlendGreen(uint8_t a, uint8_t g) {
    return uint8_t(std::min(255, BlendProduct(255, a) + BlendProduct(g, 255 - a)));
}

// The whole-pixel offsets of the smear's copies, in drawing order: where
// nearest sampling puts each copy. False when a copy lies within 1/128
// pixel of half way between two pixels (twice the rasteriser's 1/256 snap
// to either side), where snapping and the sampler's rounding decide.
bool SmearShifts(int dx, int dy, int copies, std::vector<POINT>& shifts) {
    constexpr float kMargin = 1.0f / 128.0f;
    const auto whole = [kMargin](float v, int32_t& out) {
        const float below = std::floor(v);
        if (std::fabs(v - below - 0.5f) < kMargin)
            return false;
        out = int32_t(below) + (v - below > 0.5f ? 1 : 0);
        return true;
    };
    shifts.resize(size_t(copies));
    for (int k = 0; k < copies; ++k) {
        // The same arithmetic as the drawn copies.
        const float share = copies > 1 ? float(k) / float(copies - 1) : 0.0f;
        if (!whole(float(dx) * share, shifts[size_t(k)].x) ||
            !whole(float(dy) * share, shifts[size_t(k)].y))
            return false;
    }
    return true;
}

// True when the renderer's off-screen slot has a context the passes could
// draw in; the slot selected before is selected again.
bool CanDrawPasses(CGLRenderer& renderer) {
    const GLContextSlot previous = renderer.GetCurrentContext();
    renderer.SelectContext(GLContextSlot::Offscreen);
    const CGLContext* context = CGLContext::GetCurrent();
    const bool ready = context && context->IsCreated();
    renderer.SelectContext(previous);
    return ready;
}

// The rect of the smeared mask that can hold coverage: the source's
// covered rows and columns widened by the copies' offsets (a copy between
// two whole offsets, sampled linearly, lands within them) and by two
// pixels to spare for the driver's rounding; empty when the source is all
// 0, which draws nothing.
RECT SmearReach(const CByteMask& source, int dx, int dy) {
    RECT covered{source.width, source.height, 0, 0};
    for (int y = 0; y < source.height; ++y) {
        const uint8_t* row = source.Data() + size_t(y) * size_t(source.width);
        const uint8_t* end = row + source.width;
        const uint8_t* first = std::find_if(row, end, [](uint8_t b) { return b != 0; });
        if (first == end)
            continue;
        const uint8_t* last = end;
        while (*(last - 1) == 0)
            --last;
        covered.left = std::min(covered.left, int32_t(first - row));
        covered.right = std::max(covered.right, int32_t(last - row));
        covered.top = std::min(covered.top, int32_t(y));
        covered.bottom = int32_t(y + 1);
    }
    if (IsRectEmpty(covered))
        return RECT{0, 0, 0, 0};
    constexpr int kSpare = 2;
    return RECT{std::max(0, int(covered.left) + std::min(0, dx) - kSpare),
                std::max(0, int(covered.top) + std::min(0, dy) - kSpare),
                std::min(source.width, int(covered.right) + std::max(0, dx) + kSpare),
                std::min(source.height, int(covered.bottom) + std::max(0, dy) + kSpare)};
}

int SmearCopies(float distance) {
    return int(2.0f * distance);
}

void SmearOffset(float distance, float angle, int& dx, int& dy) {
    dx = int(distance * std::cos(angle));
    dy = int(distance * std::sin(angle));
}

} // namespace

bool SmearMaskByShifts(const CByteMask& source, CByteMask& destination, float distance,
                       float angle) {
    const int width = source.width, height = source.height;
    const int copies = SmearCopies(distance);
    if (copies < 1 || width <= 0 || height <= 0 || !source.HasData())
        return false;
    // Linear sampling blends neighbours, and a scaled-down texture samples
    // other texels: only a whole, nearest-sampled texture is a plain shift.
    if ((width < kLinearSampledSide && height < kLinearSampledSide) ||
        width > GetMaxTextureSize() || height > GetMaxTextureSize())
        return false;
    int dx = 0, dy = 0;
    SmearOffset(distance, angle, dx, dy);
    static thread_local std::vector<POINT> shifts;
    if (!SmearShifts(dx, dy, copies, shifts))
        return false;

    PrepareDestination(source, destination);
    for (const POINT& shift : shifts) {
        // The rows and columns of the destination this copy covers.
        const int x0 = std::max(0, int(shift.x)), x1 = std::min(width, width + int(shift.x));
        const int y0 = std::max(0, int(shift.y)), y1 = std::min(height, height + int(shift.y));
        for (int y = y0; y < y1; ++y) {
            const uint8_t* in = source.Data() + size_t(y - shift.y) * size_t(width) - shift.x;
            uint8_t* out = destination.Data() + size_t(y) * size_t(width);
            // A texel of 0 is transparent black: it leaves the green, so
            // runs of eight 0 bytes are stepped over at once.
            for (int x = x0; x < x1;) {
                uint64_t eight = 1;
                if (x + 8 <= x1)
                    std::memcpy(&eight, in + x, sizeof eight);
                if (eight == 0) {
                    x += 8;
                    continue;
                }
                if (in[x] != 0)
                    out[x] = BlendGreen(in[x], out[x]);
                ++x;
            }
        }
    }
    return true;
}

float CastShadowLift(float heightAbove, float objectHeight, float directionY) {
    constexpr float kMaxLift = 0.99f;
    if (!(objectHeight > 0.0f) || heightAbove == 0.0f)
        return 0.0f;
    const float lightHeight = objectHeight * (directionY + 1.0f);
    // A light on the ground line throws every point above it the furthest.
    if (lightHeight == 0.0f)
        return heightAbove > 0.0f ? kMaxLift : 0.0f;
    const float lift = heightAbove / lightHeight;
    return std::isfinite(lift) ? std::min(kMaxLift, lift) : 0.0f;
}

CMaskPassBuffers& CGLRenderer::MaskPassBuffers() {
    if (!m_maskPassBuffers)
        m_maskPassBuffers.reset(new CMaskPassBuffers);
    return *m_maskPassBuffers;
}

void CGLRenderer::SmearMask(const CByteMask& source, CByteMask& destination, float distance,
                            float angle) {
    // Where the drawn copies are plain whole-pixel shifts the same bytes
    // come without a round trip through the driver; the pass must still be
    // one that could draw, or the destination stays clear as drawing leaves
    // it.
    if (CanDrawPasses(*this) && SmearMaskByShifts(source, destination, distance, angle))
        return;
    DrawSmearMask(source, destination, distance, angle);
}

void CGLRenderer::DrawSmearMask(const CByteMask& source, CByteMask& destination, float distance,
                                float angle) {
    PrepareDestination(source, destination);
    const int width = source.width, height = source.height;
    const int copies = SmearCopies(distance);
    if (copies < 1 || width <= 0 || height <= 0 || !source.HasData())
        return;

    int dx = 0, dy = 0;
    SmearOffset(distance, angle, dx, dy);
    // Only this part can come out other than 0, and only it is read back.
    const RECT reach = SmearReach(source, dx, dy);
    if (IsRectEmpty(reach))
        return;

    CMaskPassScope pass(*this, MaskPassBuffers(), width, height);
    if (!pass.BindTexture(source, RECT{0, 0, width, height}))
        return;
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    for (int k = 0; k < copies; ++k) {
        // A single copy stays where it is.
        const float share = copies > 1 ? float(k) / float(copies - 1) : 0.0f;
        const float x = float(dx) * share, y = float(dy) * share;
        pass.TexCoord(0, 0);
        glVertex2f(x, y);
        pass.TexCoord(0, 1);
        glVertex2f(x, y + float(height));
        pass.TexCoord(1, 1);
        glVertex2f(x + float(width), y + float(height));
        pass.TexCoord(1, 0);
        glVertex2f(x + float(width), y);
    }
    glEnd();
    pass.ReadGreenInto(destination, reach);
}

void CGLRenderer::ProjectShadowMask(const CByteMask& source, CByteMask& destination,
                                    const RECT& objectRect, const CVector3& direction,
                                    const CShadowGround* ground) {
    PrepareDestination(source, destination);
    const int width = source.width, height = source.height;
    const int w = RectWidth(objectRect), h = RectHeight(objectRect);
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0 || !source.HasData())
        return;
    // The rectangle laid down, in mask pixels, and the texture's share of
    // the object rect at its corners.
    CFRect laid(objectRect);
    if (ground && ground->rect.right > ground->rect.left && ground->rect.bottom > ground->rect.top)
        laid = ground->rect;
    const float W = laid.right - laid.left, H = laid.bottom - laid.top;
    const float u0 = (laid.left - float(objectRect.left)) / float(w);
    const float v0 = (laid.top - float(objectRect.top)) / float(h);
    const float du = W / float(w), dv = H / float(h);

    CMaskPassScope pass(*this, MaskPassBuffers(), width, height);
    if (!pass.BindTexture(source, objectRect))
        return;
    // Cells of about two pixels of the canvas-size mask, but none smaller
    // than half a pixel of this one (a thumbnail of a huge figure would
    // otherwise project millions of cells it cannot show); at least one
    // cell across, so that a thin rect still has both of its edges.
    const auto cells = [ground](int side, float laidSide) {
        if (!ground || !(ground->scale > 0.0f))
            return side / 2;
        const double canvasCells = double(laidSide) / (2.0 * double(ground->scale));
        return int(std::clamp(canvasCells, 0.0, std::max(2.0 * double(laidSide), 2.0)));
    };
    const int columns = std::max(2, cells(w, W)), rows = std::max(2, cells(h, H));
    std::vector<CFPoint> projected(size_t(columns) * size_t(rows));
    for (int j = 0; j < rows; ++j) {
        const float y = H * float(j) / float(rows - 1);
        const float a = CastShadowLift(H - y, H, direction.y);
        const float stretch = 1.0f / (1.0f - a);
        for (int i = 0; i < columns; ++i) {
            const float x = W * float(i) / float(columns - 1);
            projected[size_t(j) * size_t(columns) + size_t(i)] =
                CFPoint(laid.left + (x - W * direction.x * a) * stretch,
                        laid.top + H + 0.1f * H * direction.z * a * stretch);
        }
    }
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    for (int j = 0; j + 1 < rows; ++j) {
        for (int i = 0; i + 1 < columns; ++i) {
            const int corners[4][2] = {{i, j}, {i, j + 1}, {i + 1, j + 1}, {i + 1, j}};
            for (const auto& c : corners) {
                const CFPoint& p = projected[size_t(c[1]) * size_t(columns) + size_t(c[0])];
                pass.TexCoord(u0 + du * float(c[0]) / float(columns - 1),
                              v0 + dv * float(c[1]) / float(rows - 1));
                glVertex2f(p.x, p.y);
            }
        }
    }
    glEnd();
    pass.ReadGreenInto(destination, RECT{0, 0, width, height});
}

void SmearMask(const CByteMask& source, CByteMask& destination, float distance, float angle) {
    if (CGLRenderer* renderer = GetGLRenderer()) {
        renderer->SmearMask(source, destination, distance, angle);
        return;
    }
    PrepareDestination(source, destination);
}

void ProjectShadowMask(const CByteMask& source, CByteMask& destination, const RECT& objectRect,
                       const CVector3& direction, const CShadowGround* ground) {
    if (CGLRenderer* renderer = GetGLRenderer()) {
        renderer->ProjectShadowMask(source, destination, objectRect, direction, ground);
        return;
    }
    PrepareDestination(source, destination);
}
