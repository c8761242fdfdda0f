// The thumbnail of a decoration set in the decoration library: the set
// decorating a letter "T", drawn off screen and read back.
#pragma once

#include <cstdint>
#include <memory>

class CAdronList;
class CArgbImage;
class CGLContext;
class CGraph;
class CSceneManager;

// The thread's current context and the scene's modified flag come back
// however a thumbnail's drawing ends: a thumbnail is not a change of the
// project, and the canvas must find its own context current when it paints
// next. Hold one while the thumbnail's figure is made and changed.
class CThumbnailScope {
public:
    explicit CThumbnailScope(CSceneManager& scene);
    ~CThumbnailScope();
    CThumbnailScope(const CThumbnailScope&) = delete;
    CThumbnailScope& operator=(const CThumbnailScope&) = delete;

private:
    CSceneManager& m_scene;
    bool m_modified;
    CGLContext* m_context;
};

inline constexpr int kDecorationThumbnailSide = 68;

// Renders the set on a Text figure "T" in the face fontconfig gives for
// Arial, 68 pixels high, its background fill the opaque 0xRRGGBB colour
// face (the set's own fill stays in the set), into image (made
// kDecorationThumbnailSide square): the figure's picture, fitted into the
// square keeping its proportions, drawn in the off-screen slot of the
// scene's renderer and read back as straight 0xAARRGGBB. The scene's
// modified flag and the thread's current GL context are as they were
// before. False, image transparent, without a renderer or a context to draw
// in.
bool RenderDecorationThumbnail(CSceneManager& scene, const CAdronList& set, uint32_t face,
                               CArgbImage& image);

// Renders the figure's picture, fitted into a side x side square keeping its
// proportions, in the off-screen slot of the scene's renderer and reads it
// back as straight 0xAARRGGBB; the figure goes with the drawing's context
// still current. A throw of the picture's render reports renderError and
// draws what the picture holds. The modified flag and the current context
// are as they were. False, image transparent, without a renderer, a
// context or a picture.
bool RenderFigureThumbnail(CSceneManager& scene, std::unique_ptr<CGraph> figure, int side,
                           const char* renderError, CArgbImage& image);
