// Frames of the project: the one place that turns the scene into pixels. It
// owns the OpenGL renderer, builds the request of every frame, runs the
// figures' passes over it and reads output frames back. The scene holds the
// document and makes no GL call; rendering a frame never moves the scene's
// current frame.
//
// A frame, in order (see docs/architecture.md):
//   1. for output, every figure shown at the frame applies its tracks there;
//   2. pictures: each shown figure renders its picture when it changed, in
//      the off-screen slot (skipped while playing);
//   3. frame set-up: camera, projection, viewport, clearing (the request);
//   4. textures: image effects and uploads, in z-order;
//   5. the drawing state every form effect relies on (ApplyDrawState);
//   6. the background movie's frame, then the form effects: each figure
//      draws its texture through its mesh;
//   7. for output, the read-back into the target.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/picture_rows.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGraph;
class CSceneManager;

// Told, with the files' paths after it, when a frame was drawn without
// pictures the project names that are not found.
inline constexpr const char* kMissingPicturesText =
    "Pictures of the project were not found; they are left out until they are back:";

// The settings of frame images: the default figure length, the palette
// colour count and a crop rectangle (all 0: the whole frame).
struct CFrameImageParams {
    int32_t reserved0 = 0;
    int32_t defaultFrames = 0;
    int32_t reserved2 = 0;
    int32_t paletteColors = 0;
    RECT crop{0, 0, 0, 0};
};

// The request a figure's picture is made for outside any frame (the
// clipboard, a conversion to a Painter): one picture pixel per canvas unit,
// at the scene's current frame, on the project's output page with its
// smoothing and mesh tolerances.
CFrameRequest PictureRequest(const CSceneManager& scene);

class CFrameRenderer : public IGLRendererSettings {
public:
    explicit CFrameRenderer(CSceneManager& scene);
    ~CFrameRenderer() override;
    CFrameRenderer(const CFrameRenderer&) = delete;
    CFrameRenderer& operator=(const CFrameRenderer&) = delete;

    // Makes the renderer on the canvas context (null: an off-screen one of
    // the client size, for rendering without a window) and installs it as
    // the program's renderer. False when no context could be made current.
    bool Attach(std::unique_ptr<CGLContext> canvasContext, int clientWidth, int clientHeight);
    CGLRenderer* GetRenderer() const { return m_renderer.get(); }

    // The request of the project's frame at width x height pixels for
    // output: the figures drawn at width / canvas width, cleared to the
    // project's fill colour.
    CFrameRequest OutputRequest(int frame, int width, int height) const;
    // The request of a canvas window that shows the scene through view, at
    // the scene's current frame.
    CFrameRequest CanvasRequest(const CViewTransform& view) const;

    // Renders the request's frame: an output frame into target (its size is
    // the request's) as top-down 0xAARRGGBB rows, a canvas frame onto the
    // canvas context (target null). False without a renderer, or when the
    // read-back failed.
    bool Render(const CFrameRequest& request, CArgbImage* target);
    // The frame at the project's output size. The picture is kept and
    // reused while the output size stays; null when the frame could not be
    // rendered.
    CArgbImage* RenderCurrentFrame(int frame);
    // The frame into target, whose size may differ from the output size:
    // the figures are drawn at target width / canvas width.
    bool RenderFrame(int frame, CArgbImage& target);
    // The request's output frame drawn on the off-screen surface and left
    // there, for a frame too large to hold a second time: its rows are read
    // back band by band (ReadOutputRows, CFrameSurfaceRows) before anything
    // else is drawn. False without a renderer.
    bool DrawOutput(const CFrameRequest& request);
    // Rows top .. top + count - 1 of the frame DrawOutput drew last, top
    // row first, in straight colour, as Render reads a frame whole.
    bool ReadOutputRows(int top, int count, uint32_t* out);
    // The scene's current frame onto the canvas context, through view.
    bool RenderCanvas(const CViewTransform& view);
    const CArgbImage* GetPicture() const { return m_picture.get(); }
    // -1 before the first render, 0 after one onto the canvas, 1 after one
    // into a picture.
    int GetLastRenderTarget() const { return m_lastRenderTarget; }

    // Playback: the figures shown are prepared once; each step moves the
    // scene's current frame and evaluates the tracks of the figures whose
    // span holds it; the frame drawn next prepares the figures that entered
    // their span. StepPlayback draws nothing (a window draws at its next
    // paint); ShowPlaybackFrame also draws the frame on the canvas context.
    // view: that of the canvas played on.
    void BeginPlayback(int frame, const CViewTransform& view);
    void StepPlayback(int frame);
    void ShowPlaybackFrame(int frame, const CViewTransform& view);
    void EndPlayback();

    void SetCurrentFrame(int frame);
    int GetCurrentFrame() const;
    int GetFrameCount() const;
    // Grows the project to n frames when it is shorter.
    void EnsureFrameCount(int n);

    // The renderer's two system settings.
    bool UseIndependentRenderDevice() const override;
    bool ShowCanvasGrid() const override;

    CFrameImageParams params;

private:
    // The figure's picture and texture for playback, off screen first and
    // then uploaded in the canvas context.
    void PrepareFigure(CGraph& figure, int frame, const CViewTransform& view);
    // Passes 1 to 6 of the request's frame, an output one or a canvas one.
    bool Draw(const CFrameRequest& request, bool output);
    // Passes 2 to 6 of the request's frame.
    void DrawFrame(const CFrameRequest& request, bool playing);
    // The texture filter of the project's smoothing, on the texture bound.
    void SetTextureFilters() const;
    // The canvas rectangle of the scene's page of the given size, through
    // the canvas's view.
    static RECT CanvasPage(const POINT& size, const CViewTransform& view);

    CSceneManager& m_scene;
    std::unique_ptr<CGLRenderer> m_renderer;
    std::unique_ptr<CArgbImage> m_picture;
    POINT m_clientSize{0, 0};
    // The size of the output frame DrawOutput drew last.
    POINT m_drawnOutput{0, 0};
    int m_lastRenderTarget = -1;
};

// Output frames of this many pixels (8192 x 4096, 128 MiB, the largest
// picture the readers take) and more are not read back whole but band by
// band as their writer takes them: held twice, on the surface and in a
// picture, a frame of 16384 x 16384 would cost 2 GiB, and the frames of a
// project of the largest pictures would wait for their writer beside the
// pictures themselves.
inline constexpr int64_t kBandedFramePixels = int64_t(1) << 25;

// The rows of the output frame the renderer drew last (DrawOutput), read
// back from its surface a band of at most bandBytes (16 MiB) at a time, but
// at least a row; flattened over black for a picture that keeps no alpha.
class CFrameSurfaceRows : public CPictureRows {
public:
    CFrameSurfaceRows(CFrameRenderer& renderer, int width, int height, bool overBlack,
                      int64_t bandBytes = int64_t(16) << 20);
    const uint32_t* Rows(int top, int count) override;
    int BandRows() const override { return m_bandRows; }
    std::string Error() const override { return m_error; }

private:
    CFrameRenderer& m_renderer;
    int m_width;
    int m_height;
    bool m_overBlack;
    int m_bandRows;
    std::vector<uint32_t> m_band;
    std::string m_error;
};
