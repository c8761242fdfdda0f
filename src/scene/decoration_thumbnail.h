// The thumbnail of a decoration set in the decoration library: the set
// decorating a letter "T", drawn off screen and read back.
#pragma once

#include <cstdint>

class CAdronList;
class CArgbImage;
class CSceneManager;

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
