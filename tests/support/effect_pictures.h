// What the form-effect picture tests share: the picture they deform, how
// it reaches the effect, and the key value they draw it at.
#pragma once

#include "effects/core/effect_param.h"
#include "effects/core/form_effect.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/raster/argb_image.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <memory>

// Four coloured quarters under a dark grid every 8 pixels, with a white
// top-left corner, so that turns, folds and mirrors show.
inline CArgbImage EffectTestPicture(const RECT& rect) {
    CArgbImage picture(rect);
    const int w = picture.Width(), h = picture.Height();
    const uint32_t quarters[4] = {0xFFE04040u, 0xFF40C040u, 0xFF4060E0u, 0xFFE0C040u};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = quarters[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
            if (x % 8 == 0 || y % 8 == 0)
                c = 0xFF202020u;
            if (x < 8 && y < 8)
                c = 0xFFFFFFFFu;
            picture.Row(y)[x] = c;
        }
    return picture;
}

// Halfway between the stay key and the entering one.
inline void SetKeyMidpoint(CEffectParam& key) {
    const std::unique_ptr<CEffectParam> full = key.CreateNew();
    full->SetPreset(kPresetFull);
    const std::unique_ptr<CEffectParam> enter = key.CreateNew();
    enter->SetPreset(kPresetEnter);
    key.Interpolate(*full, *enter, 0.5f);
}

// Uploads the picture into the texture (configured by the caller, filtered
// nearest) and hands both to the effect as a figure does before it draws.
inline void HandPictureToEffect(CFormEffect& effect, CArgbImage& picture, CGLTexture& texture) {
    texture.SetMipmaps(0);
    const RECT& r = picture.rect;
    EXPECT_EQ(texture.SetImage(picture.Pixels(), r.left, r.top, r.right, r.bottom, 1), 1);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture.GetTextureName()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    CFPoint u, v;
    texture.GetTexCoordRange(u, v);
    effect.SetSourceImage(&picture);
    effect.SetRect(r);
    effect.SetTexCoordRange(u.x, u.y, v.x, v.y);
    effect.SetTexture(unsigned(texture.GetTextureName()));
    effect.SetModified(1);
}

// The effect drawn with the picture at full opacity into a clear size x size
// output frame of the renderer, read back.
inline CArgbImage DrawEffectOffscreen(CGLRenderer& renderer, CFormEffect& effect,
                                      CArgbImage& picture, int size) {
    const CFrameRequest request = CFrameRequest::Output(size, size);
    renderer.SetupFrame(request);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    CGLTexture texture;
    HandPictureToEffect(effect, picture, texture);
    effect.Render(255, request);
    CArgbImage frame(RECT{0, 0, size, size});
    EXPECT_TRUE(ReadFramePixels(frame));
    return frame;
}
