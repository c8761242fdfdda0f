// Grabbed and recorded pictures becoming the project's Painter figures.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/raster/argb_image.h"

#include <memory>
#include <vector>

class CPainterObject;
class CSceneManager;

// A Painter figure of the picture centred on the canvas, living from frame
// start to end (at least one frame), not yet in the scene.
std::unique_ptr<CPainterObject> MakeCanvasPainter(const CSceneManager& scene, CArgbImage picture,
                                                  int start, int end);

// Each frame, scaled by scale (0.01 to 4; the size at least one pixel),
// becomes a Painter figure one project frame long, the first on the
// current frame, the next on the frame after, and so on; the project grows
// to hold them. They come in selected, as one undo step. The frames' pixels
// go as each figure takes them. Returns the figures added.
int AddFrameImages(CSceneManager& scene, std::vector<CArgbImage>& frames, float scale);

// Records the figures at the indices as one undo step that takes them all
// back, with the frames the project grew by to hold them.
void RecordAddedFigures(CSceneManager& scene, std::vector<int> indices, int framesAppended = 0);
