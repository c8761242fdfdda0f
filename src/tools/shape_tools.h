// The shape creation tools of the RECT group: the rectangle tool makes
// preset shapes as Curver figures, the ellipse tool ellipses, arcs and
// pies, the star tool stars and polygons in two drags (the first sets the
// outer radius and the turn, the second the inner radius). A press and
// release within a pixel is a click: it selects instead of creating. Each
// new figure is one undo step and gets a key at the current frame.
#pragma once

#include "foundation/geometry/bezier_path.h"
#include "tools/tool.h"

#include <functional>
#include <vector>

// A tool that shows its option panel while current and, during a drag, the
// outline it is about to create.
class CCreationTool : public CNamedTool {
public:
    CCreationTool(CToolSite& site, int32_t id, std::string toolId, std::string displayName,
                  std::string helpText)
        : CNamedTool(id, std::move(toolId), std::move(displayName), std::move(helpText)),
          m_site(site) {}

    void Activate() override;
    void Deactivate() override;
    // The outline being dragged, in canvas-window pixels, flattened; false
    // when no drag shows one.
    bool GetPreview(std::vector<CFPoint>& polyline, bool& closed) const;
    // Called when a drag changed the tool's settings (its panel shows
    // them again); null for none.
    void SetSettingsListener(std::function<void()> listener) { m_listener = std::move(listener); }

protected:
    // Null when no drag shows an outline.
    virtual const CBezierPath* PreviewPath() const { return nullptr; }
    void SettingsChanged() const {
        if (m_listener)
            m_listener();
    }

    CToolSite& m_site;

private:
    std::function<void()> m_listener;
};

// The corner c reaches from s, made square (side the mean of the two drag
// distances, rounded toward zero) when asked.
POINT DragCorner(const POINT& s, const POINT& c, bool square);

// A new Curver figure of the path (scene coordinates, line width 1) joins
// the scene centred on its outline, selected, one undo step, keyed at the
// current frame; the next action is offered. False, nothing added, when
// the figure cannot be built.
bool CommitCurverFigure(CToolSite& site, const CBezierPath& path);

// The corner value that preset kind gets in a dragged rectangle of the
// sides given: the rounded rectangle keeps its corner within half the
// shorter side, the bar takes the value as its half width, the other kinds
// a quarter of the shorter side.
float ShapeDragParameter(int shapeKind, int width, int height, int value);

// One drag that creates a figure from a preset shape (the rectangle tool's,
// and the image and movie tools'). Shift makes the rectangle a square.
class CShapeDrag {
public:
    void Begin(const POINT& start, int shapeKind, int value);
    void Move(const CToolEvent& event);
    bool IsActive() const { return m_active; }
    // The preview outline, in canvas-window pixels.
    const CBezierPath& Path() const { return m_path; }
    // Ends the drag; true when it was a click (neither side above 1 pixel).
    // The path is then mapped into the scene through the view.
    bool End(const CViewTransform& view);
    void Cancel() { m_active = false; }

private:
    bool m_active = false;
    int m_kind = 0;
    int m_value = 0;
    POINT m_start{0, 0};
    POINT m_last{0, 0};
    CBezierPath m_path;
};

// "RECT": preset shapes (kinds 0..7 of the shape panel) as Curver figures.
class CRectangleTool : public CCreationTool {
public:
    explicit CRectangleTool(CToolSite& site);

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;

    int shapeKind = kShapeRectangle;
    // The rounded rectangle's corner radius, the bar's half width.
    int cornerValue = 8;

protected:
    const CBezierPath* PreviewPath() const override;

private:
    CShapeDrag m_drag;
};

// "ELIPSE": ellipses, arcs closed by their chord or, with fan, through the
// centre. Shift or circle makes a circle.
class CElipseTool : public CCreationTool {
public:
    explicit CElipseTool(CToolSite& site);

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;

    int fan = 1;
    int circle = 0;
    float startAngle = 0.0f;
    float endAngle = 360.0f;

protected:
    const CBezierPath* PreviewPath() const override;

private:
    // The dragged rectangle, squared by Shift or circle.
    RECT DraggedRect(const POINT& to, uint32_t flags) const;

    bool m_dragging = false;
    POINT m_start{0, 0};
    RECT m_rect{0, 0, 0, 0};
    CBezierPath m_preview;
};

// The nodes of a star with outer radius R about the centre whose inner
// points lie at innerRadius: 2n nodes from an inner one, turned by
// direction degrees; rounded handles with roundness. Returns innerRadius.
float BuildStarPath(const CFPoint& centre, float outerRadius, CBezierPath& path, float innerRadius,
                    int edges, float roundness, float direction);

// What the status bar says while the star waits for its second drag.
constexpr const char* kStarSecondDragText = "Star: drag again to set the inner points";

// "STAR": the first drag spans the outer diameter from the press point and
// turns the star with the mouse; the second drag sets the inner radius,
// which becomes the ratio.
class CStarTool : public CCreationTool {
public:
    explicit CStarTool(CToolSite& site);

    void Deactivate() override;
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;

    enum class Stage { None, Outer, Inner };
    Stage GetStage() const { return m_stage; }
    // The radii the drag shows, in canvas-window pixels.
    float GetShownOuterRadius() const { return m_outer; }
    float GetShownInnerRadius() const { return m_inner; }

    float ratio = 1.0f; // inner radius / (outer radius x cos(pi / edges))
    int edgeCount = 5;
    float roundness = 0.0f;
    float direction = 0.0f; // degrees
    float size = 10.0f;     // the outer radius last dragged

protected:
    const CBezierPath* PreviewPath() const override;

private:
    void Track(const POINT& mouse);
    void Finish(const CToolEvent& event);

    Stage m_stage = Stage::None;
    POINT m_start{0, 0};
    POINT m_end{0, 0}; // the first drag's last point
    POINT m_last{0, 0};
    float m_outer = 0.0f;
    float m_inner = 0.0f;
    CBezierPath m_path;
};
