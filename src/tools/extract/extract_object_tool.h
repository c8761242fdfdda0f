// The Extract Object From Image tool: two closed outlines drawn over a
// Painter figure, the inner one inside the object and the outer one round
// it, and the extraction that makes the background transparent by matting
// between them. Each outline is drawn freehand (a fitted curve) or edited
// node by node; both live in canvas coordinates, outlast the tool and the
// program's run ("Mat_KP0" inner, "Mat_KP1" outer) and are shared by every
// instance of the tool.
#pragma once

#include "figures/editing/path_editor.h"
#include "tools/tool.h"

#include <functional>
#include <vector>

class CPainterObject;

// The settings blocks of the outlines.
constexpr const char* kInnerOutlineFile = "Mat_KP0";
constexpr const char* kOuterOutlineFile = "Mat_KP1";
// Squared distance in pixels a fitted outline may stray from the stroke.
constexpr float kOutlineFitError = 3.0f;
// Most points an outline block may hold: more than any stroke or path gives.
constexpr size_t kMaxOutlinePoints = 1u << 20;

enum class ExtractOutline { Inner = 0, Outer = 1 };

// An outline block: int32 byte length, then (x, y) float32 pairs. False,
// points unchanged, when it is missing or damaged (a length that is not a
// whole number of points, too many points, a coordinate that is not a finite
// number).
bool LoadPointArray(std::vector<CFPoint>& points, const std::string& name);
bool SavePointArray(const std::vector<CFPoint>& points, const std::string& name);
// The block's points, or why they cannot be read.
bool DecodePointArray(const std::vector<uint8_t>& block, std::vector<CFPoint>& points,
                      std::string& error);

// The outline of a path as matting takes it: the anchors and the curve
// between them, the closing segment left to the polygon's own closing.
std::vector<CFPoint> FlattenOutline(const CBezierPath& path);

// What a tool with its outlines does once the extraction is asked for.
enum class ExtractResult { Done, NoFigure, Refused, NoMatting, NoOutlines };

// Matting of a Painter's pixels between an inner and an outer outline in
// canvas coordinates; false when the Painter has no pixels.
using MattingFunction = std::function<bool(
    CPainterObject& painter, const std::vector<CFPoint>& inner, const std::vector<CFPoint>& outer)>;

class CExtractObjectTool : public CNamedTool {
public:
    explicit CExtractObjectTool(CToolSite& site);
    // Stores both outlines.
    ~CExtractObjectTool() override;

    void Activate() override;
    void Deactivate() override;
    void ApplyOptionPanel(CGraph* figure) override;
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnSetCursor(const CToolEvent& event) override;
    bool OnCancel() override;

    // 0 draws the selected outline freehand, 1 moves its points or bends
    // its segments, 2 inserts points or changes continuity, 3 transforms it
    // whole.
    int GetPenMode() const { return m_penMode; }
    void SetPenMode(int mode);
    ExtractOutline GetSelectedOutline() const { return m_selected; }
    void SetSelectedOutline(ExtractOutline outline) { m_selected = outline; }

    // The matting that cuts the object out, which the image-effect layer
    // gives; without it the extraction does nothing.
    void SetMatting(MattingFunction matting) { m_matting = std::move(matting); }

    // "Begin Extract Object": the current figure (a Painter, or converted to
    // one after asking) gets the matte of the two outlines, one undo step.
    // Without either outline nothing is changed: matting would clear the
    // whole picture.
    ExtractResult BeginExtract();
    // The active node of the selected outline goes (pen modes 1 to 3) when
    // more than 2 nodes stay.
    void DeleteActiveNode();
    bool CanDeleteNode() const;

    const std::vector<CFPoint>& GetPoints(ExtractOutline outline) const {
        return outline == ExtractOutline::Inner ? m_inner : m_outer;
    }
    void SetPoints(ExtractOutline outline, std::vector<CFPoint> points);
    const CPathEditor& GetEditor(ExtractOutline outline) const {
        return outline == ExtractOutline::Inner ? m_innerEditor : m_outerEditor;
    }
    bool IsStroking() const { return m_stroking; }
    int GetAntsPhase() const { return m_antsPhase; }

    // Draws both outlines over the canvas (window pixels, GL current): the
    // freehand stroke being drawn, the outlines as marching ants and, in
    // pen modes 1 to 3, the selected one with its nodes.
    void DrawOutlines(const CViewTransform& view);

private:
    CPathEditor& Editor(ExtractOutline outline) {
        return outline == ExtractOutline::Inner ? m_innerEditor : m_outerEditor;
    }
    std::vector<CFPoint>& Points(ExtractOutline outline) {
        return outline == ExtractOutline::Inner ? m_inner : m_outer;
    }
    void FitEditor(ExtractOutline outline);
    void FinishStroke();
    void FinishEdit();

    CToolSite& m_site;
    MattingFunction m_matting;
    int m_penMode = 0;
    ExtractOutline m_selected = ExtractOutline::Inner;
    std::vector<CFPoint> m_inner;
    std::vector<CFPoint> m_outer;
    CPathEditor m_innerEditor;
    CPathEditor m_outerEditor;
    // A freehand stroke in window pixels, and the view it is drawn through.
    bool m_stroking = false;
    std::vector<POINT> m_stroke;
    // An editor session: the editor holds window pixels of this view.
    bool m_dragging = false;
    CViewTransform m_view{};
    int m_antsPhase = 0;
};
