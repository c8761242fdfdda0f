/*
 * Makes image and movie figures from files, either at canvas size straight into the scene or from
 * a rectangle dragged on the canvas. The direct route gives the figure its file and outline, loads
 * it and hands it to PlaceNewFigure, which adds it and fits its span. The drag route runs press,
 * move and release through a rubber band; Create then maps the rectangle to scene units, asks the
 * subclass for a figure, loads and tests it, and commits it. On both routes a figure that fails to
 * load is dropped before it reaches the scene.
 */
#include "tools/media_tools.h"

#include "figures/animation/key_mode.h"
#include "figures/kinds/image_object.h"
#include "figures/kinds/movie_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/transform.h"
#include "scene/scene_manager.h"

namespace {

void MakeClosedRectangle(CBezierPath& path, const RECT& rect) {
    path.CreateShape(0, &rect, 0.0f);
    path.SetClosed(1);
}

// The outline of a figure made from a file: the whole canvas.
void SetCanvasOutline(CCurverObject& figure, const CSceneManager& scene) {
    const POINT size = scene.GetCanvasSize();
    CBezierPath path;
    MakeClosedRectangle(path, RECT{0, 0, size.x, size.y});
    figure.SetOutlinePath(path);
}

} // namespace

CGraph* PlaceNewFigure(CSceneManager& scene, std::unique_ptr<CGraph> figure, int start, int end) {
    if (auto* curver = dynamic_cast<CCurverObject*>(figure.get()))
        curver->CenterPath();
    figure->SetModified(1);
    // Taken before the move, which leaves the unique_ptr empty; the remaining steps reach the
    // figure through this pointer.
    CGraph* added = figure.get();
    scene.AddObject(std::move(figure));
    added->ApplyKeys(scene.GetCurrentFrame(), KeyMode::Record);
    const int figureEnd = added->GetEndFrame();
    // With a figure end of 100, a request for [120, 130) becomes [99, 130), and [120, 90) becomes
    // [99, 100), so the span holds at least one frame.
    if (start >= figureEnd)
        start = figureEnd - 1;
    added->SetSpan(start, start < end ? end : start + 1);
    return added;
}

CGraph* CreateMovieFigure(CSceneManager& scene, const std::string& path, int start) {
    auto movie = std::make_unique<CMovieObject>();
    movie->SetMoviePath(path);
    SetCanvasOutline(*movie, scene);
    // A video that does not open is reported by the figure; the wizard
    // makes no figure of it.
    if (movie->PostLoad() == 0 || !movie->HasVideo())
        return nullptr;
    const int frames = movie->GetFrameCount();
    return PlaceNewFigure(scene, std::move(movie), start, start + frames);
}

CGraph* CreateImageFigure(CSceneManager& scene, const std::string& path, int start, int end,
                          const RECT& clip) {
    auto image = std::make_unique<CImageObject>();
    image->SetFileName(path);
    image->SetCropRect(clip);
    int width = 0, height = 0;
    if (!image->GetImageSize(width, height))
        return nullptr;
    SetCanvasOutline(*image, scene);
    if (image->PostLoad() == 0)
        return nullptr;
    return PlaceNewFigure(scene, std::move(image), start, end);
}

CFigureDragTool::CFigureDragTool(CToolSite& site, int32_t id, std::string toolId, std::string name)
    : CNamedTool(id, std::move(toolId), name, name), m_site(site) {}

void CFigureDragTool::Activate() {
    if (IMediaToolPanels* panels = m_site.Services().mediaPanels)
        panels->ShowPanel(*this);
}

void CFigureDragTool::Deactivate() {
    if (IMediaToolPanels* panels = m_site.Services().mediaPanels)
        panels->HidePanel(*this);
}

// With Shift both axes get the mean of the two offsets: a press at (10, 10) and a pointer at (30,
// 20) give a side of 15 and the corner (25, 25).
POINT CFigureDragTool::DragPoint(const CToolEvent& event) const {
    POINT to{event.x, event.y};
    if (event.flags & CToolEvent::kShift) {
        const int side = ((to.x - m_start.x) + (to.y - m_start.y)) / 2;
        to = POINT{m_start.x + side, m_start.y + side};
    }
    return to;
}

bool CFigureDragTool::OnButtonDown(const CToolEvent& event) {
    // A band can still be active when the last press saw no release or cancel; it is ended before
    // a new one begins.
    if (m_band.IsActive())
        m_band.End(m_site);
    m_start = POINT{event.x, event.y};
    m_band.Begin(m_site, m_start);
    return true;
}

bool CFigureDragTool::OnMouseMove(const CToolEvent& event) {
    if (!m_band.IsActive())
        return false;
    m_band.Move(m_site, DragPoint(event));
    return true;
}

bool CFigureDragTool::OnButtonUp(const CToolEvent& event) {
    if (!m_band.IsActive())
        return false;
    m_band.Move(m_site, DragPoint(event));
    const RECT rect = NormalizedRect(m_band.End(m_site));
    // Both sides must be at most one pixel to count as a click; a drag 1 wide and 5 high still
    // creates a figure.
    if (rect.right - rect.left <= 1 && rect.bottom - rect.top <= 1) {
        // The click is placed at the press point, not at the release point, which may lie a pixel
        // away.
        CToolEvent click = event;
        click.x = m_start.x;
        click.y = m_start.y;
        SelectFigureAtPoint(m_site, click);
        return true;
    }
    Create(rect, event.view);
    return true;
}

bool CFigureDragTool::OnCancel() {
    if (!m_band.IsActive())
        return false;
    m_band.End(m_site);
    return true;
}

void CFigureDragTool::Create(const RECT& windowRect, const CViewTransform& view) {
    RECT sceneRect;
    view.MapRectToScene(sceneRect, windowRect);
    CBezierPath path;
    MakeClosedRectangle(path, sceneRect);
    std::unique_ptr<CGraph> figure = MakeFigure(path);
    // The order matters: IsUsable expects a loaded figure, as the movie tool asks it for its
    // video.
    if (!figure || figure->PostLoad() == 0 || !IsUsable(*figure)) {
        m_site.Redraw();
        return;
    }
    if (auto* curver = dynamic_cast<CCurverObject*>(figure.get()))
        curver->CenterPath();
    figure->SetModified(1);
    CommitNewFigure(m_site, std::move(figure));
    AfterCreate();
}

CImageObjectTool::CImageObjectTool(CToolSite& site)
    : CFigureDragTool(site, kToolImage, "IMAGE", "Create Image object") {}

std::unique_ptr<CGraph> CImageObjectTool::MakeFigure(const CBezierPath& path) {
    auto image = std::make_unique<CImageObject>();
    image->SetFileName(m_fileName);
    image->SetCropRect(m_clip);
    image->SetOutlinePath(path);
    return image;
}

void CImageObjectTool::AfterCreate() {
    IMediaToolPanels* panels = Site().Services().mediaPanels;
    // Runs after the commit, so the figure is already made when the user is asked for its file.
    if (m_fileName.empty() && panels)
        panels->ChooseFile(*this);
}

CMovieTool::CMovieTool(CToolSite& site)
    : CFigureDragTool(site, kToolVideo, "VIDEO", "Create Movie Object") {}

bool CMovieTool::OnButtonDown(const CToolEvent& event) {
    // The press is consumed without starting a band, so the moves and the release that follow find
    // none active and return false.
    if (m_fileName.empty()) {
        if (IMediaToolPanels* panels = Site().Services().mediaPanels)
            panels->ChooseFile(*this);
        return true;
    }
    return CFigureDragTool::OnButtonDown(event);
}

std::unique_ptr<CGraph> CMovieTool::MakeFigure(const CBezierPath& path) {
    auto movie = std::make_unique<CMovieObject>();
    movie->SetMoviePath(m_fileName);
    movie->SetVideoStartFrame(m_startFrame);
    movie->SetOutlinePath(path);
    return movie;
}

bool CMovieTool::IsUsable(CGraph& figure) const {
    // The cast holds because Create passes only what this class's MakeFigure built, a
    // CMovieObject.
    return static_cast<CMovieObject&>(figure).HasVideo();
}
