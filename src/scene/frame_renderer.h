// Frames of the project as pictures at the output size: what export,
// printing and the headless renderer take from the scene.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/raster/argb_image.h"

#include <cstdint>
#include <memory>

class CSceneManager;

// Reads the current context's frame of target's size from the back buffer
// into target as top-down 0xAARRGGBB rows (OpenGL gives the bottom row
// first). Returns false, with target transparent black, when no context is
// current.
bool ReadFrameBack(CArgbImage& target);

// The settings of frame images: the default figure length, the palette
// colour count and a crop rectangle (all 0: the whole frame).
struct CFrameImageParams {
    int32_t reserved0 = 0;
    int32_t defaultFrames = 0;
    int32_t reserved2 = 0;
    int32_t paletteColors = 0;
    RECT crop{0, 0, 0, 0};
};

class CFrameRenderer {
public:
    explicit CFrameRenderer(CSceneManager& scene);
    CFrameRenderer(const CFrameRenderer&) = delete;
    CFrameRenderer& operator=(const CFrameRenderer&) = delete;

    // The frame at the project's output size. The picture is kept and
    // reused while the output size stays; null when the frame could not be
    // rendered.
    CArgbImage* RenderCurrentFrame(int frame);
    // The frame into target, whose size may differ from the output size:
    // the figures are drawn at target width / canvas width.
    bool RenderFrame(int frame, CArgbImage& target);
    const CArgbImage* GetPicture() const { return m_picture.get(); }

    void SetCurrentFrame(int frame);
    int GetCurrentFrame() const;
    int GetFrameCount() const;
    // Grows the project to n frames when it is shorter.
    void EnsureFrameCount(int n);

    CFrameImageParams params;

private:
    std::unique_ptr<CArgbImage> m_picture;
    CSceneManager& m_scene;
};
