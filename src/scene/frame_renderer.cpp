/*
 * Draws the scene's frames, either on the canvas or into an off-screen surface whose pixels can be
 * read back. Callers describe a frame with a request, and the canvas, output and playback entries
 * all meet in Draw, which sets the figures' tracks for output frames and hands over to DrawFrame
 * for pictures, textures and drawing. Attach must have succeeded before anything can be drawn. The
 * size of the last output frame and the kind of the last target are remembered between calls: the
 * first tells how to read rows back, the second when textures must be made anew. The row reader at
 * the end hands out a drawn frame in bands of limited size.
 */
#include "scene/frame_renderer.h"

#include "figures/kinds/graph.h"
#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_context.h"
#include "foundation/gl/premultiplied.h"
#include "foundation/gl/render_stages.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/report.h"
#include "scene/scene_manager.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// start <= frame < end: the figures a frame shows.
bool IsShownAt(const CGraph& figure, int frame) {
    return figure.IsVisible() && figure.GetStartFrame() <= frame && frame < figure.GetEndFrame();
}

// The pictures the frame was drawn without, each told once: a figure whose
// picture is away shows no more than its outline, or nothing.
void TellMissingPictures() {
    const std::vector<std::string> missing = TakeMissingPictures();
    if (missing.empty())
        return;
    std::string names;
    for (const std::string& path : missing)
        names += "\n" + path;
    ReportMessage(kMissingPicturesText + names, ReportKind::Warning);
}

} // namespace

CFrameRequest PictureRequest(const CSceneManager& scene) {
    const POINT page = scene.GetOutputSize();
    CFrameRequest request = CFrameRequest::Output(page.x, page.y, scene.GetBackgroundColor());
    request.frame = scene.GetCurrentFrame();
    request.tolerances = MeshTolerancesForQuality(scene.GetQuality());
    request.smoothing = scene.GetSmoothing() != 0;
    return request;
}

// These two settings are copied once, here. The grid and device settings are asked of the scene at
// each use, so a change to those shows without a new renderer.
CFrameRenderer::CFrameRenderer(CSceneManager& scene) : m_scene(scene) {
    const CSystemSettings& system = scene.GetSystemSettings();
    params.defaultFrames = system[SystemWord::DefaultFrames];
    params.paletteColors = system[SystemWord::PaletteColors];
}

CFrameRenderer::~CFrameRenderer() {
    // Only its own registration is withdrawn, as another renderer may have been set since. This
    // body runs before m_renderer is destroyed, so the global pointer does not outlive the object.
    if (GetGLRenderer() == m_renderer.get())
        SetGLRenderer(nullptr);
}

bool CFrameRenderer::Attach(std::unique_ptr<CGLContext> canvasContext, int clientWidth,
                            int clientHeight) {
    // A second call succeeds without using its arguments: the context passed in is destroyed on
    // return and the stored client size stays.
    if (m_renderer)
        return true;
    m_clientSize = POINT{clientWidth, clientHeight};
    auto renderer = std::make_unique<CGLRenderer>();
    renderer->SetSettings(this);
    if (renderer->Create(std::move(canvasContext), clientWidth, clientHeight,
                         m_scene.GetBackgroundColor()) != 1)
        return false;
    // Kept and registered only after Create succeeded. On failure m_renderer stays null, Draw goes
    // on returning false, and Attach may be tried again.
    m_renderer = std::move(renderer);
    SetGLRenderer(m_renderer.get());
    return true;
}

bool CFrameRenderer::UseIndependentRenderDevice() const {
    return m_scene.GetSystemSettings()[SystemWord::IndependentDevice] != 0;
}

bool CFrameRenderer::ShowCanvasGrid() const {
    return m_scene.GetSystemSettings()[SystemWord::ShowGrid] != 0;
}

RECT CFrameRenderer::CanvasPage(const POINT& size, const CViewTransform& view) {
    RECT page;
    view.MapRectToScreen(page, RECT{0, 0, size.x, size.y});
    return page;
}

CFrameRequest CFrameRenderer::OutputRequest(int frame, int width, int height) const {
    const POINT canvas = m_scene.GetCanvasSize();
    CFrameRequest request;
    request.frame = frame;
    request.width = width;
    request.height = height;
    // Width alone sets the scale: a canvas 800 wide drawn 1600 wide gives 2. A canvas without
    // width gives 1 rather than a division by zero.
    request.scale = canvas.x > 0 ? float(width) / float(canvas.x) : 1.0f;
    request.mode = FrameMode::Output;
    request.background = m_scene.GetBackgroundColor();
    // Asked only once width, height and scale are in the request, since it is worked out from the
    // request itself.
    const POINT units = request.Units();
    request.page = RECT{0, 0, units.x, units.y};
    request.tolerances = MeshTolerancesForQuality(m_scene.GetQuality());
    request.outputPage = m_scene.GetOutputSize();
    request.smoothing = m_scene.GetSmoothing() != 0;
    return request;
}

// Unlike an output request, the page here is the canvas rectangle mapped through the view into
// screen positions, and the size is that of the client area given to Attach.
CFrameRequest CFrameRenderer::CanvasRequest(const CViewTransform& view) const {
    CFrameRequest request;
    request.frame = m_scene.GetCurrentFrame();
    request.width = m_clientSize.x;
    request.height = m_clientSize.y;
    request.mode = FrameMode::Canvas;
    request.background = m_scene.GetBackgroundColor();
    request.page = CanvasPage(m_scene.GetCanvasSize(), view);
    request.view = view;
    request.tolerances = MeshTolerancesForQuality(m_scene.GetQuality());
    request.outputPage = m_scene.GetOutputSize();
    request.smoothing = m_scene.GetSmoothing() != 0;
    return request;
}

// Acts on whichever texture is bound at the time of the call, as glTexParameteri does, so it is
// called again for each figure. Only the value 1 selects linear filtering.
void CFrameRenderer::SetTextureFilters() const {
    const GLint filter =
        m_scene.GetProjectSettings()[ProjectWord::AntiAlias] == 1 ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

// A null target means the canvas, with nothing read back. With a target, the request must have the
// target's width: rows are read at the width of the frame drawn, and another width would shift or
// overrun the target's rows. RenderFrame ensures this by building the request from the target.
bool CFrameRenderer::Render(const CFrameRequest& request, CArgbImage* target) {
    if (!target)
        return Draw(request, false);
    if (!Draw(request, true))
        return false;
    const CRenderStageScope stage(RenderStage::ReadBack);
    return ReadOutputRows(0, target->Height(), target->Pixels());
}

// Leaves the frame on the off-screen surface for ReadOutputRows, so a tall frame can be fetched in
// several parts after a single drawing.
bool CFrameRenderer::DrawOutput(const CFrameRequest& request) {
    return Draw(request, true);
}

// Reads from the last output frame drawn, so the rows must be fetched before another is drawn. The
// buffer must hold that frame's width times count pixels.
bool CFrameRenderer::ReadOutputRows(int top, int count, uint32_t* out) {
    if (!m_renderer || !ReadFrameRows(m_drawnOutput.x, m_drawnOutput.y, top, count, out))
        return false;
    // Only where the fill colour is not opaque does this change a pixel.
    UnpremultiplyPixels(out, out, size_t(m_drawnOutput.x) * size_t(count));
    return true;
}

bool CFrameRenderer::Draw(const CFrameRequest& request, bool output) {
    if (!m_renderer)
        return false;
    // An output frame shows every figure's tracks at its own frame; the
    // canvas shows the figures as they stand.
    if (output) {
        // Tracks are applied before any picture is rendered, because DrawFrame takes the figures
        // as they stand. A canvas frame skips this, and playback does it in StepPlayback instead.
        for (int i = 0; i < m_scene.GetObjectCount(); ++i) {
            CGraph& figure = *m_scene.GetObjectAt(i);
            if (IsShownAt(figure, request.frame)) {
                figure.ApplyKeys(request.frame, KeyMode::Evaluate);
            } else if (figure.texture.GetTextureName() != -1) {
                // Its texture goes until a frame shows it again: the frames
                // of a movie, each a figure shown for one frame, would
                // otherwise keep the textures of every frame written.
                figure.texture.Release();
                // With the texture released, the mark makes the figure upload it again when a
                // later frame shows it.
                figure.SetTextureModified(1);
            }
        }
    }
    // An export shows its frames on the canvas as it goes: every picture is
    // rendered again around them.
    const bool exporting = m_scene.IsExporting() && !output;
    // Drops what the output frame left, so the canvas renders pictures of its own. The second
    // marking below does the same for the output frame that follows.
    if (exporting)
        m_scene.MarkAllModified();
    // An output frame never takes the playback path, even while the scene is playing.
    DrawFrame(request, m_scene.IsPlaying() && !output);
    // Set after the drawing, so ReadOutputRows sees the size of a frame that is really on the
    // surface.
    if (output)
        m_drawnOutput = POINT{request.width, request.height};
    if (exporting)
        m_scene.MarkAllModified();
    TellMissingPictures();
    return true;
}

// Works in passes over the figures: pictures first, then the frame's setup, then textures, then
// the drawing itself. Pictures come before the setup because rendering them may use the same
// surface and would disturb a frame already begun.
void CFrameRenderer::DrawFrame(const CFrameRequest& request, bool playing) {
    const GLContextSlot slot =
        request.IsOutput() ? GLContextSlot::Offscreen : GLContextSlot::Canvas;
    const int count = m_scene.GetObjectCount();
    if (playing) {
        // Playback's pictures are made once, when a figure is prepared: the
        // figures that entered their span since are prepared here, on the
        // canvas, before the frame is set up.
        m_renderer->SelectContext(GLContextSlot::Canvas);
        for (int i = 0; i < count; ++i) {
            CGraph& figure = *m_scene.GetObjectAt(i);
            if (IsShownAt(figure, request.frame) && !figure.IsPrepared())
                PrepareFigure(figure, request.frame, request.view);
        }
        const CRenderStageScope stage(RenderStage::Draw);
        // Must follow the loop above, since PrepareFigure switches contexts and sets up a frame of
        // its own with the output page.
        m_renderer->SetupFrame(request);
    } else {
        m_renderer->SelectContext(slot);
        {
            // The inner block ends this stage before the Draw stage begins, so the two do not
            // overlap.
            const CRenderStageScope stage(RenderStage::Rasterise);
            for (int i = 0; i < count; ++i) {
                CGraph& figure = *m_scene.GetObjectAt(i);
                if (IsShownAt(figure, request.frame))
                    figure.RenderImageIfModified(request);
            }
        }
        const CRenderStageScope stage(RenderStage::Draw);
        if (!request.IsOutput())
            m_renderer->SetGridCellSize(m_scene.GetSystemSettings()[SystemWord::GridSize]);
        // An output frame holds premultiplied colour from its clearing on
        // (ApplyDrawState); the canvas fills its page over opaque grey.
        CFrameRequest setup = request;
        if (request.IsOutput()) {
            // Only the copy is changed; the figures still get the request with its straight
            // background. Half-transparent red 0x80FF0000 becomes 0x80800000 here.
            setup.background = PremultiplyArgb(request.background);
            // The pictures above may have grown the surface: the frame is
            // drawn on one of its own height, so that it comes out the same
            // in the window, in the command-line renderer, alone or in a run.
            if (CGLContext* context = CGLContext::GetCurrent()) {
                const POINT viewport = request.Viewport();
                context->FitFrame(viewport.x, viewport.y);
            }
        }
        m_renderer->SetupFrame(setup);
    }

    // Textures made for one target do not serve the other: the figures
    // rasterise at different scales.
    const int target = request.IsOutput() ? 1 : 0;
    // Compares with the target of the previous frame, whichever entry drew it, so alternating
    // between canvas and output remakes the textures each time.
    const bool targetChanged = m_lastRenderTarget != target;
    for (int i = 0; i < count; ++i) {
        CGraph& figure = *m_scene.GetObjectAt(i);
        // Marks the figures not shown now as well. The change is seen on this one frame only, and
        // a figure that appears later would otherwise keep a texture made for the other target.
        if (targetChanged)
            figure.SetTextureModified(1);
        if (IsShownAt(figure, request.frame)) {
            SetTextureFilters();
            const CRenderStageScope stage(RenderStage::Effects);
            figure.UpdateTexture(request);
        }
    }
    m_lastRenderTarget = target;

    const CRenderStageScope stage(RenderStage::Draw);
    ApplyDrawState();
    // The background movie lies under every figure.
    m_scene.GetMovieTrack().Draw(request, m_scene.GetProjectSettings(), request.outputPage,
                                 m_renderer->GetCurrentContext());
    // A separate pass from the textures, so every shown figure has its texture ready before the
    // first one is drawn.
    for (int i = 0; i < count; ++i) {
        CGraph& figure = *m_scene.GetObjectAt(i);
        if (IsShownAt(figure, request.frame)) {
            SetTextureFilters();
            figure.UpdateFormEffect(request);
        }
    }
    // Waits until the drawing is done, so what follows, a read back or a buffer swap, finds the
    // whole frame.
    glFinish();
    glDisable(GL_TEXTURE_2D);
    RestoreStraightBlend();
}

CArgbImage* CFrameRenderer::RenderCurrentFrame(int frame) {
    const POINT size = m_scene.GetOutputSize();
    const RECT rect{0, 0, size.x, size.y};
    // The picture is reused while the output size stays the same. The pointer returned belongs to
    // this object, and the next call overwrites its pixels or replaces it.
    if (!m_picture || m_picture->rect != rect)
        m_picture = std::make_unique<CArgbImage>(rect);
    if (!RenderFrame(frame, *m_picture))
        return nullptr;
    return m_picture.get();
}

bool CFrameRenderer::RenderFrame(int frame, CArgbImage& target) {
    return Render(OutputRequest(frame, target.Width(), target.Height()), &target);
}

bool CFrameRenderer::RenderCanvas(const CViewTransform& view) {
    return Render(CanvasRequest(view), nullptr);
}

// Makes a figure's playback picture in two steps: the picture in the off-screen context, then the
// finish, with the upload, in the context that was current on entry.
void CFrameRenderer::PrepareFigure(CGraph& figure, int frame, const CViewTransform& view) {
    if (!figure.IsVisible())
        return;
    // Playback's pictures are the canvas' (scale 1), of the frame played.
    CFrameRequest picture = CanvasRequest(view);
    // The canvas request carries the scene's current frame, which need not be the one being
    // prepared.
    picture.frame = frame;
    // Without a renderer there are no contexts to switch, and both steps simply run one after the
    // other.
    if (!m_renderer) {
        figure.PreparePicture(picture);
        figure.FinishPrepare(picture);
        return;
    }
    const GLContextSlot screen = m_renderer->GetCurrentContext();
    m_renderer->SelectContext(GLContextSlot::Offscreen);
    figure.PreparePicture(picture);
    m_renderer->SelectContext(screen);
    // The upload happens on the canvas, whose page is the project's output.
    CFrameRequest canvas = CanvasRequest(view);
    // Only this setup uses the output page; FinishPrepare below still gets the picture's own
    // request, the same one PreparePicture had.
    canvas.page = CanvasPage(m_scene.GetOutputSize(), view);
    m_renderer->SetupFrame(canvas);
    // Linear filtering needs both the scene's smoothing and the texture's mipmaps setting; with
    // either one off the pixels stay sharp.
    const bool smooth = canvas.smoothing && figure.texture.GetMipmaps();
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    figure.FinishPrepare(picture);
}

// Prepares every visible figure that is not ready, including those whose span starts later, so
// that less is left to prepare while frames are running.
void CFrameRenderer::BeginPlayback(int frame, const CViewTransform& view) {
    m_scene.BeginPlayback();
    for (int i = 0; i < m_scene.GetObjectCount(); ++i) {
        CGraph& figure = *m_scene.GetObjectAt(i);
        if (figure.IsVisible() && !figure.IsPrepared())
            PrepareFigure(figure, frame, view);
    }
}

void CFrameRenderer::StepPlayback(int frame) {
    m_scene.SetPlaybackFrame(frame);
    // Read back from the scene after the frame is set, so the keys are evaluated at the frame that
    // CanvasRequest will also use.
    const int current = m_scene.GetCurrentFrame();
    for (int i = 0; i < m_scene.GetObjectCount(); ++i) {
        CGraph& figure = *m_scene.GetObjectAt(i);
        if (figure.IsVisible() && figure.IsInSpan(current))
            figure.ApplyKeys(current, KeyMode::Evaluate);
    }
}

// The step comes first because a canvas frame does not apply tracks itself and takes its frame
// number from the scene.
void CFrameRenderer::ShowPlaybackFrame(int frame, const CViewTransform& view) {
    StepPlayback(frame);
    // A true result also means that m_renderer exists, since Draw returns false without one, so
    // the swap needs no check of its own.
    if (RenderCanvas(view))
        m_renderer->SwapBuffers();
}

void CFrameRenderer::EndPlayback() {
    m_scene.EndPlayback();
}

void CFrameRenderer::SetCurrentFrame(int frame) {
    m_scene.SetCurrentFrame(frame, true);
}

int CFrameRenderer::GetCurrentFrame() const {
    return m_scene.GetCurrentFrame();
}

int CFrameRenderer::GetFrameCount() const {
    return m_scene.GetFrameCount();
}

void CFrameRenderer::EnsureFrameCount(int n) {
    m_scene.EnsureFrameCount(n);
}

CFrameSurfaceRows::CFrameSurfaceRows(CFrameRenderer& renderer, int width, int height,
                                     bool overBlack, int64_t bandBytes)
    : m_renderer(renderer), m_width(std::max(width, 1)), m_height(height), m_overBlack(overBlack) {
    // As many whole rows as fit in bandBytes at 4 bytes a pixel, but at least one and no more than
    // the frame has. With 1048576 bytes and a width of 1920, a row takes 7680 bytes and a band
    // holds 136 rows. The product is 64-bit, so a large width does not overflow.
    m_bandRows =
        int(std::clamp<int64_t>(bandBytes / (int64_t(m_width) * 4), 1, std::max(height, 1)));
}

// The frame must already be drawn at this object's width, because the band is sized from m_width
// while the read uses the drawn frame's width. The pointer returned is good only until the next
// call, which refills the same buffer.
const uint32_t* CFrameSurfaceRows::Rows(int top, int count) {
    // For 1080 rows in bands of 136, top 1000 with count 80 ends exactly at the last row and
    // passes; count 81 is refused.
    if (top < 0 || count < 1 || count > m_bandRows || top + count > m_height) {
        m_error = "rows " + std::to_string(top) + " to " + std::to_string(top + count - 1) +
                  " asked of a frame of " + std::to_string(m_height) + " rows in bands of " +
                  std::to_string(m_bandRows);
        return nullptr;
    }
    m_band.resize(size_t(m_width) * size_t(count));
    bool read = false;
    {
        const CRenderStageScope stage(RenderStage::ReadBack);
        read = m_renderer.ReadOutputRows(top, count, m_band.data());
    }
    if (!read) {
        m_error = "the frame could not be read back";
        return nullptr;
    }
    // Comes after the read, which has already turned the pixels into straight alpha.
    if (m_overBlack)
        FlattenOverBlack(m_band.data(), m_band.size());
    return m_band.data();
}
