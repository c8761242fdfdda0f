/*
 * Draws one figure off screen into a small square picture and reads its pixels back. The
 * decoration entry dresses a letter in the set and passes it to the general entry, which renders
 * the figure's picture, uploads it as a texture, draws it as a single quad and turns the pixels
 * into straight alpha. Each entry holds a scope object that puts back the scene's modified flag
 * and the thread's GL context, so the two scopes nest.
 */
#include "scene/decoration_thumbnail.h"

#include "figures/decorations/adron_list.h"
#include "figures/kinds/text_object.h"
#include "foundation/gl/gl_context.h"
#include "foundation/gl/gl_pass.h"
#include "foundation/gl/premultiplied.h"
#include "foundation/io/report.h"
#include "foundation/raster/argb_image.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>

namespace {

// Works on a copy of the set, because the fill is replaced below and the caller's set must keep
// its own.
std::unique_ptr<CTextObject> ThumbnailLetter(const CAdronList& set, uint32_t face) {
    auto letter = std::make_unique<CTextObject>();
    CTextAttrib attrib;
    attrib.text = "T";
    attrib.fontStyle.faceName = "Arial";
    attrib.fontStyle.width = kDecorationThumbnailSide;
    attrib.fontStyle.height = kDecorationThumbnailSide;
    letter->SetTextAttrib(attrib);
    CAdronList shown;
    shown.Copy(set);
    shown.fill.kind = 0;
    // The OR forces full alpha: face 0x336699 becomes 0xFF336699.
    shown.fill.SetSolidColour(0xFF000000u | face);
    letter->SetAdronList(shown);
    return letter;
}

// The picture's rectangle scaled to fit the square and centred in it.
RECT FittedRect(const RECT& picture, int side) {
    // At least 1, so that an empty rectangle does not divide by zero below.
    const int w = std::max(1, int(picture.right - picture.left));
    const int h = std::max(1, int(picture.bottom - picture.top));
    // The smaller ratio wins, so both sides fit. A 136 x 68 picture in a side of 68 gives min(0.5,
    // 1) = 0.5, a size of 68 x 34, and the rectangle 0, 17, 68, 51.
    const float scale = std::min(float(side) / float(w), float(side) / float(h));
    const int fw = std::max(1, int(float(w) * scale));
    const int fh = std::max(1, int(float(h) * scale));
    const int left = (side - fw) / 2;
    const int top = (side - fh) / 2;
    return RECT{left, top, left + fw, top + fh};
}

} // namespace

CThumbnailScope::CThumbnailScope(CSceneManager& scene)
    : m_scene(scene), m_modified(scene.IsModified()), m_context(CGLContext::GetCurrent()) {}

CThumbnailScope::~CThumbnailScope() {
    m_scene.SetModified(m_modified ? 1 : 0);
    CGLContext* now = CGLContext::GetCurrent();
    if (now == m_context)
        return;
    // A null saved context means that none was current before, so the one left current is released
    // instead.
    if (m_context)
        m_context->MakeCurrent();
    else if (now)
        now->DoneCurrent();
}

bool RenderDecorationThumbnail(CSceneManager& scene, const CAdronList& set, uint32_t face,
                               CArgbImage& image) {
    // Taken before the letter is built, so that making and changing the figure is covered too, not
    // only its drawing.
    const CThumbnailScope scope(scene);
    return RenderFigureThumbnail(scene, ThumbnailLetter(set, face), kDecorationThumbnailSide,
                                 "Graph2D.CreateTex", image);
}

bool RenderFigureThumbnail(CSceneManager& scene, std::unique_ptr<CGraph> figure, int side,
                           const char* renderError, CArgbImage& image) {
    // Cleared before the first check, so that the early returns leave a transparent image of the
    // right size.
    image = CArgbImage(RECT{0, 0, side, side});
    image.Fill(0);
    CFrameRenderer* frames = scene.GetFrameRenderer();
    CGLRenderer* renderer = frames ? frames->GetRenderer() : nullptr;
    if (!renderer || !figure)
        return false;
    // Declared before the pass, so it is destroyed after it: the pass ends first, then the earlier
    // context comes back.
    const CThumbnailScope scope(scene);
    const CFrameRequest request = PictureRequest(scene);
    try {
        figure->RenderImageIfModified(request);
    } catch (...) {
        // The figure is drawn from what the picture holds.
        ReportMessage(renderError);
    }
    const CGLPassScope pass(*renderer, side, side);
    if (!pass.IsReady() || !figure->picture || !figure->picture->HasPixels())
        return false;
    figure->UpdateTexture(request);
    ApplyDrawState();
    DrawTextureQuad(FittedRect(figure->picture->rect, side), figure->texture);
    glFinish();
    // The result is kept until the end, because the blend state and the texture must be cleaned up
    // whether or not the read succeeded.
    const bool read = ReadFramePixels(image);
    UnpremultiplyPixels(image.Pixels(), image.Pixels(), image.PixelCount());
    glDisable(GL_TEXTURE_2D);
    RestoreStraightBlend();
    // The figure's texture goes while the context it was made in is current.
    figure.reset();
    return read;
}
