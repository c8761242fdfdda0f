#include "imagefx/scaratch_texture.h"

#include "foundation/gl/gl_context.h"
#include "foundation/gl/gl_pass.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/io/random_generator.h"
#include "foundation/raster/byte_mask.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint64_t kScratchSeed = 1;
constexpr float kPi = 3.1415925f;
constexpr int kMaxLinesPerPixel = 16;

// Saves what the lines change of the caller's drawing state and puts it back.
class CSavedGLState {
public:
    CSavedGLState() {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
    }
    ~CSavedGLState() {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    CSavedGLState(const CSavedGLState&) = delete;
    CSavedGLState& operator=(const CSavedGLState&) = delete;
};

// The lines in normalised device coordinates, white scaled by Strength,
// added onto black; the mask takes the green byte of the read-back frame.
// The lines lie on the canvas-size picture the layout places over the
// image, as many as its area asks for, pens as wide on the canvas at any
// scale: a picture rasterised larger shows the same scratches.
bool DrawScratches(const CScaratchTexture& t, int width, int height, const CTextureLayout& layout,
                   CByteMask& mask) {
    if (!GetGLRenderer() || !CGLContext::GetCurrent())
        return false;
    // Saved in the caller's context before the pass sets up its frame, and
    // again in the pass's own, which may be another.
    const CSavedGLState callers;
    const CGLPassScope pass(width, height);
    if (!pass.IsReady())
        return false;
    const CSavedGLState passes;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_LINE_SMOOTH);
    // A smooth line adds its colour to every pixel it touches, about one
    // more across than its width (a pen thinner than the thinnest smooth
    // line is drawn that wide). On a picture of another scale the pen
    // touches as many pixels across as the canvas-size picture's pixels it
    // touches cover. On a smaller picture a pen thinner than the thinnest
    // line is drawn fainter by as much, so that the scratches stay as
    // bright on the whole.
    float pen = std::max(0.1f * t.penWidth, 0.01f);
    float faint = 1.0f;
    if (layout.scale != 1.0f) {
        GLfloat range[2] = {0.0f, 0.0f};
        glGetFloatv(GL_SMOOTH_LINE_WIDTH_RANGE, range);
        const float across = (std::max(pen, range[0]) + 1.0f) * layout.scale;
        pen = std::max(across - 1.0f, range[0]);
        faint = std::min(1.0f, across / (pen + 1.0f));
    }
    glLineWidth(pen);
    const float strength = std::isnan(t.strength) ? 0.0f : std::clamp(t.strength, 0.0f, 255.0f);
    const GLubyte s = GLubyte(strength * faint);
    glColor4ub(s, s, s, s);

    CRandomGenerator random(kScratchSeed);
    const float w = float(width), h = float(height);
    const int canvasWidth = layout.width > 0 ? layout.width : width;
    const int canvasHeight = layout.height > 0 ? layout.height : height;
    const float cw = float(canvasWidth), ch = float(canvasHeight);
    const float half = cw * (0.01f * t.length) * layout.scale;
    const float turn = t.direction * 0.017453292f;
    const int count = t.LineCount(canvasWidth, canvasHeight);
    glBegin(GL_LINES);
    for (int i = 0; i < count; ++i) {
        const float x = layout.originX + random.NextUnit() * cw * layout.scale;
        const float y = layout.originY + random.NextUnit() * ch * layout.scale;
        const float across = std::trunc(random.NextUnit() + 0.5f);
        const float angle =
            (random.NextUnit() * (0.001f * t.angleVariation) + 0.5f * across) * kPi + turn;
        const float dx = half * std::cos(angle), dy = half * std::sin(angle);
        glVertex2f(2.0f * (x - dx) / w - 1.0f, 2.0f * (y - dy) / h - 1.0f);
        glVertex2f(2.0f * (x + dx) / w - 1.0f, 2.0f * (y + dy) / h - 1.0f);
    }
    glEnd();
    glFlush();

    CArgbImage frame(RECT{0, 0, width, height});
    if (!ReadFramePixels(frame))
        return false;
    mask.Allocate(width, height, 0);
    const uint32_t* p = frame.Pixels();
    uint8_t* m = mask.Data();
    for (size_t i = 0, n = frame.PixelCount(); i < n; ++i)
        m[i] = uint8_t((p[i] >> 8) & 0xFF);
    return true;
}

} // namespace

int CScaratchTexture::LineCount(int width, int height) const {
    const double lines = 0.001 * double(density) * double(width) * double(height);
    const double most = double(kMaxLinesPerPixel) * double(width) * double(height);
    if (!(lines > 0.0))
        return 0;
    return int(std::min(lines, std::min(most, 1e9)));
}

void AddScratchMask(CArgbImage& image, const CByteMask& mask) {
    if (!image.HasPixels() || !mask.HasData() || mask.width != image.Width() ||
        mask.height != image.Height())
        return;
    uint32_t* p = image.Pixels();
    const uint8_t* m = mask.Data();
    for (size_t i = 0, n = image.PixelCount(); i < n; ++i) {
        const uint32_t s = m[i];
        if (s == 0)
            continue;
        const uint32_t red = std::min((p[i] >> 16 & 0xFF) + s, 255u);
        const uint32_t blue = std::min((p[i] & 0xFF) + s, 255u);
        p[i] = (p[i] & 0xFF00FF00u) | red << 16 | blue;
    }
}

void CScaratchTexture::ApplyLaidOut(CArgbImage& image, const CTextureLayout& layout) const {
    if (!image.HasPixels() || LineCount(layout.width > 0 ? layout.width : image.Width(),
                                        layout.height > 0 ? layout.height : image.Height()) == 0)
        return;
    CByteMask mask;
    if (DrawScratches(*this, image.Width(), image.Height(), layout, mask))
        AddScratchMask(image, mask);
}
