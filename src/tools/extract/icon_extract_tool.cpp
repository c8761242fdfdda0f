/*
 * Turns a rubber band on the canvas into a new Painter figure that holds an icon from a chosen
 * file. LoadFile reads the icon groups and selects the first; a press keeps the view and starts
 * the band, and the release maps the band to the canvas and has PlaceIcon decode the icon, commit
 * the figure and switch to the selection tool. Only the band's top-left corner counts, not its
 * size. The stored path is read back at construction, but the groups stay empty until LoadFile
 * runs.
 */
#include "tools/extract/icon_extract_tool.h"

#include "figures/editing/figure_edit_state.h"
#include "figures/editing/tool_ids.h"
#include "figures/kinds/painter_object.h"
#include "foundation/io/data_files.h"
#include "foundation/raster/argb_image.h"
#include "scene/scene_manager.h"

#include <algorithm>

namespace {

// The rectangle's bounds are widened by this on every side before its
// top-left corner places the icon.
constexpr int kPlacementMargin = 8;

} // namespace

bool LoadTextBlock(const std::string& name, std::string& text) {
    std::vector<uint8_t> block;
    if (!LoadDataFile(name, block))
        return false;
    // The text ends at the first zero and later bytes are ignored. A lone zero gives an empty text
    // and true; without a zero the caller's text is unchanged.
    const auto end = std::find(block.begin(), block.end(), uint8_t(0));
    if (end == block.end())
        return false;
    text.assign(block.begin(), end);
    return true;
}

bool SaveTextBlock(const std::string& name, const std::string& text) {
    std::vector<uint8_t> block(text.begin(), text.end());
    block.push_back(0);
    return SaveDataFile(name, block);
}

int FitIconCells(int width, int cellSize, int& columns) {
    const int w = width - 16;
    // With no usable width the requested size is kept in one column: width 10 and cell size 32
    // return 32.
    if (w <= 0 || cellSize <= 0) {
        columns = 1;
        return std::max(1, std::max(w, cellSize));
    }
    // Width 216 and cell size 48 leave 200 pixels: 4 cells fit and grow to 50. The number that fit
    // never exceeds w, so the cell is at least 1 and can be divided by.
    const int fit = std::max(1, w / cellSize);
    const int cell = w / fit;
    // Columns are counted over the full width, so small cells can gain one: at width 216 and size
    // 16, 12 cells fit the 200 pixels but 216 / 16 gives 13 columns.
    columns = std::max(1, (w + 16) / cell);
    return cell;
}

CIconExtractTool::CIconExtractTool(CToolSite& site)
    : CNamedTool(kToolIconExtract, "IE", "Icon Extract Tool",
                 "Extract Icon from EXE or DLL file, Draw icon on the Canvas"),
      m_site(site) {
    m_pixelTool = true;
    std::string path;
    if (LoadTextBlock(kIconFileBlock, path))
        m_path = path;
}

CIconExtractTool::~CIconExtractTool() {
    SaveTextBlock(kIconFileBlock, m_path);
}

void CIconExtractTool::Activate() {
    m_site.ShowOptionPanel(*this);
}

void CIconExtractTool::Deactivate() {
    OnCancel();
    m_site.HideOptionPanel(*this);
}

bool CIconExtractTool::LoadFile(const std::string& path, std::string& error) {
    // The file is opened into a local, so a failure leaves the groups, the path and the selection
    // as they were.
    CIconFile file;
    if (!file.OpenFile(path, error))
        return false;
    m_file = std::move(file);
    m_path = path;
    m_selected = m_file.Groups().empty() ? -1 : 0;
    return true;
}

std::unique_ptr<CArgbImage> CIconExtractTool::GetSelectedIconImage(std::string* error) const {
    // SetSelected takes any number, so the range is tested here; this case returns null without
    // setting the error.
    if (m_selected < 0 || size_t(m_selected) >= m_file.Groups().size())
        return nullptr;
    auto image = std::make_unique<CArgbImage>();
    std::string why;
    if (!m_file.LoadIcon(size_t(m_selected), *image, why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    return image;
}

bool CIconExtractTool::OnButtonDown(const CToolEvent& event) {
    m_view = event.view;
    m_press = POINT{event.x, event.y};
    m_band.Begin(m_site, m_press);
    return true;
}

bool CIconExtractTool::OnMouseMove(const CToolEvent& event) {
    if (!m_band.IsActive())
        return false;
    m_band.Move(m_site, POINT{event.x, event.y});
    return true;
}

bool CIconExtractTool::OnButtonUp(const CToolEvent& event) {
    if (!m_band.IsActive())
        return false;
    // The band is brought to the release point first, since the last move event may lie elsewhere.
    m_band.Move(m_site, POINT{event.x, event.y});
    const RECT band = NormalizedRect(m_band.End(m_site));
    CMatrix3 toCanvas;
    m_view.BuildInverseMatrix(toCanvas);
    const CFPoint a = toCanvas.MapPoint(CFPoint(float(band.left), float(band.top)));
    const CFPoint b = toCanvas.MapPoint(CFPoint(float(band.right), float(band.bottom)));
    // The smaller coordinates are taken again after the mapping, in case the view mirrors an axis.
    const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    // The corner loses its fraction before the margin comes off: 100.7 becomes 100, then 92.
    PlaceIcon(CFPoint(float(int(left)) - kPlacementMargin, float(int(top)) - kPlacementMargin));
    return true;
}

bool CIconExtractTool::OnCancel() {
    if (!m_band.IsActive())
        return false;
    m_band.End(m_site);
    return true;
}

bool CIconExtractTool::OnSetCursor(const CToolEvent& event) {
    event.cursor = CursorShape::AddNode;
    return true;
}

CPainterObject* CIconExtractTool::PlaceIcon(const CFPoint& topLeft) {
    std::unique_ptr<CArgbImage> image = GetSelectedIconImage();
    if (!image)
        return nullptr;
    CSceneManager& scene = m_site.Scene();
    const int x = int(topLeft.x), y = int(topLeft.y);
    // The image's rectangle places it on the canvas; its size is the icon's own, so the pixels are
    // not scaled.
    image->rect = RECT{x, y, x + image->Width(), y + image->Height()};
    auto painter = std::make_unique<CPainterObject>();
    painter->SetImage(std::move(image));
    const int start = scene.GetCurrentFrame();
    // The figure starts at the current frame and spans at least one frame, even when the default
    // length is 0.
    painter->SetSpan(start, start + std::max(1, scene.GetDefaultFigureLength()));
    // Ownership passes to the commit, so only the returned pointer is used afterwards, and it is
    // tested for null.
    auto* added = static_cast<CPainterObject*>(CommitNewFigure(m_site, std::move(painter)));
    if (added && added->GetEditState())
        added->GetEditState()->LoadMaskPath(false);
    m_site.Redraw();
    CToolManager& tools = scene.GetToolManager();
    tools.SelectTool(tools.FindToolIndex(kToolSelection));
    return added;
}
