// OpenGL textures of 32-bit pictures, with OpenGL 1.1's sizing rules: power
// of two sides unless the driver takes others, a largest side, mipmaps only
// up to 512. The picture sits in the middle of its texture; a changed
// rectangle can be sent on its own; a texture is deleted in the context that
// made it.
//
// Pixels go to OpenGL as the 0xAARRGGBB words read as GL_BGRA bytes (24-bit
// blocks as GL_BGR), rows top first: texture row 0 is the picture's top row,
// which the y-down frame projection shows at the top.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/gl/gl_context.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// gluScaleImage sizes its working copies (two bytes a component) in an int:
// a picture or a target of more pixels overflows it, and is scaled by our
// own ScaleNearest (foundation/raster/argb_image.h) instead.
constexpr int64_t kMaxGluScalePixels = std::numeric_limits<int>::max() / 8;

// Each side the smallest power of two strictly greater than it (255 gives
// 256, 256 gives 512), or the size itself when other sizes are allowed.
void GetTextureSize(int& textureWidth, int& textureHeight, int width, int height, int allowNpot);

// The picture centred in a texture of GetTextureSize's size (each side cut
// to the largest texture size): margins of (texture - picture) / 2 at the
// left and top, the rest at the right and bottom. The top margin repeats the
// first row, each row is extended by its first pixel on the left and its
// last on the right, the bottom margin is transparent black. Returns the
// block with its size, or an empty block (sizes 0) when the picture does not
// fit the largest texture size.
std::vector<uint32_t> PadImageToTexture(const uint32_t* pixels, int width, int height,
                                        int& textureWidth, int& textureHeight, int allowNpot);
// The same layout made in place: the picture already sits at its margins in
// a textureWidth x textureHeight block, and the margins are filled.
void PadTextureMargins(uint32_t* block, int width, int height, int textureWidth, int textureHeight);

// Cuts rect (in picture pixels) to the picture, copies its pixels into a
// packed block and moves rect by the picture's offset inside its padded
// texture, ready for glTexSubImage2D. An empty rect after cutting gives an
// empty block.
std::vector<uint32_t> ExtractTextureUpdate(const uint32_t* pixels, int width, int height,
                                           int allowNpot, RECT& rect);

// Makes and binds a new texture name from width x height pixels, with
// gluBuild2DMipmaps when mipmaps are asked for, else level 0 only. Returns
// the name, 0 when no context is current.
int CreateTexture32(const uint32_t* pixels, int width, int height, int mipmaps);
// The same for packed rows of B, G, R bytes.
int CreateTexture24(const uint8_t* pixels, int width, int height, int mipmaps);

// Whether the driver takes textures of any size: -1 until the first upload
// probed it, then 1 or 0.
int GetNonPowerOfTwoSupport();

// The texture a new CGLTexture makes of a width x height picture through
// SetImageRect and SetImage with fit and mipmaps asked for: its size, the
// picture centred in it as PadImageToTexture places it, and whether it keeps
// its mipmaps, which makes it sampled linearly. False for a picture
// SetImage would scale down into the largest texture. Probes the driver's
// non-power-of-two support, so a context must be current.
bool GetFittedTextureLayout(int width, int height, int& textureWidth, int& textureHeight,
                            bool& mipmapped);

class CGLTexture {
public:
    CGLTexture() = default;
    // Release.
    ~CGLTexture();
    CGLTexture(const CGLTexture&) = delete;
    CGLTexture& operator=(const CGLTexture&) = delete;

    // Deletes the texture in the renderer context it was made in (selecting
    // that context and then the previous one again). A texture whose context
    // no longer exists only forgets its name.
    void Release();

    // Build mipmaps on upload; also the texture's smoothing flag (linear
    // filtering when set, nearest otherwise).
    void SetMipmaps(int flag) { m_mipmaps = flag; }
    int GetMipmaps() const { return m_mipmaps; }
    // The texels hold the picture's colour multiplied by its alpha, as the
    // frame's blend takes them (see ApplyDrawState): linear filtering then
    // mixes colours by their coverage instead of darkening edges towards
    // the transparent black around them. Off by default: the off-screen
    // passes copy their texels as they are.
    void SetPremultiplied(bool on) { m_premultiplied = on; }
    bool IsPremultiplied() const { return m_premultiplied; }
    // The part of the picture (picture pixels) that the next SetImage sends
    // on its own; empty means a full upload.
    void SetUpdateRect(int left, int top, int right, int bottom) {
        m_updateRect = RECT{left, top, right, bottom};
    }
    // With fit the texture size follows GetTextureSize (mipmaps off above
    // 512); without, it is the picture's size.
    void SetImageRect(const RECT& rect, int fit);

    // Creates or updates the texture from the rect's width x height pixels
    // (straight 0xAARRGGBB, premultiplied on the way when the texture is) in
    // the current context. A picture larger than the largest texture size
    // is scaled down to fit. Returns 1, or 0 when there are no pixels or no
    // current context.
    int SetImage(const uint32_t* pixels, int left, int top, int right, int bottom, int fit);
    // Replaces the texture in the current context by textureWidth x
    // textureHeight pixels taken as they are (32-bit, or packed B, G, R
    // bytes), the picture of imageWidth x imageHeight centred on (0, 0).
    int SetCenteredImage(const void* pixels, int textureWidth, int textureHeight, int imageWidth,
                         int imageHeight, int is32Bit);

    // Reads a picture file as an alpha mask of a white texture (alpha = the
    // red byte; red below 2 is fully transparent) and uploads it as
    // SetImage does. Returns 1, or 0 after the reader's message.
    int LoadFromFile(const std::string& path, int fit);

    // Picture size / texture size.
    void GetTexScale(float& sx, float& sy) const;
    // The picture's place in the texture: u from u.x to u.y, v from v.x to
    // v.y.
    void GetTexCoordRange(CFPoint& u, CFPoint& v) const;
    const RECT& GetImageRect() const { return m_imageRect; }
    int GetTextureWidth() const { return m_textureWidth; }
    int GetTextureHeight() const { return m_textureHeight; }
    // The OpenGL name, -1 when there is none.
    int GetTextureName() const { return m_textureName; }
    // The renderer slot whose context it was made in.
    GLContextSlot GetContext() const { return m_context; }

private:
    void CreateFromPixels(const uint32_t* pixels, int width, int height, int fit);
    bool CanUpdatePart(int width, int height) const;
    void RecordContext();

    RECT m_imageRect{0, 0, 256, 256};
    RECT m_updateRect{0, 0, 0, 0};
    int m_textureWidth = 256;
    int m_textureHeight = 256;
    int m_textureName = -1;
    int m_mipmaps = 1;
    bool m_premultiplied = false;
    GLContextSlot m_context = GLContextSlot::Canvas;
    // CGLContext::GetId of the context the name belongs to.
    uint64_t m_contextId = 0;
};

// Binds the texture, sets opaque white and draws one quad over rect with the
// picture's texture coordinates; the caller enables texturing and blending.
void DrawTextureQuad(const RECT& rect, const CGLTexture& texture);
