// The paint tools of Painter figures: Brush, Erase, Fill, Colour Picker,
// Blur, Clone and Spray Gun. Each changes the pixels of the Painter under
// the cursor in a drag session; every stroke, fill or spray is one undo
// step. The brush-driven tools keep their brush in a settings block of the
// data folder ("BrushTool", "EreaseTool", "BlurTool", "CloneTool").
#pragma once

#include "foundation/fill/fill_style.h"
#include "foundation/io/random_generator.h"
#include "paint/brush_stroke.h"
#include "paint/paint_brush.h"
#include "tools/paint/paint_kernels.h"
#include "tools/paint/painter_stroke.h"
#include "tools/tool.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CPainterObject;

// The Painter a paint tool works on at a press: the current figure, else
// the figure under the point (selected by the click). A Movie gives none;
// another kind is offered for conversion, and the converted Painter is
// painted from the next press on.
CPainterObject* GetPaintTarget(const CToolSite& site, const CToolEvent& event);

// Reads a brush settings block ("BrushTool" ...); false, brush unchanged,
// when it is missing or damaged.
bool LoadToolBrush(const std::string& name, CPaintBrush& brush);
bool SaveToolBrush(const std::string& name, CPaintBrush& brush);

class CPaintTool : public CNamedTool {
public:
    CPaintTool(CToolSite& site, int32_t id, const char* word, const char* name, const char* help);

    // The tool's option panel shows while it is current.
    void Activate() override;
    void Deactivate() override;
    bool OnSetCursor(const CToolEvent& event) override;

protected:
    // The target for the press, or null after saying why (noTarget: the
    // status text, empty for none).
    CPainterObject* PressTarget(const CToolEvent& event, const char* noTarget);
    // The canvas shows the change.
    void Redraw() const { m_site.Redraw(); }
    // How wide a press paints, in the Painter's pixels: the cursor shows
    // its outline. 0 for the tools that show m_cursor.
    virtual float DabWidth() const { return 0; }

    CToolSite& m_site;
    CursorShape m_cursor = CursorShape::Crosshair;
    // The view of the canvas the drag runs on.
    CViewTransform m_view{};
};

// A paint tool whose gesture runs from the press to the release: the
// release ends it as a cancel does, where it got to.
class CPaintGestureTool : public CPaintTool {
public:
    using CPaintTool::CPaintTool;

    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;

protected:
    // A gesture is under way.
    virtual bool GestureOpen() const = 0;
    // Ends the open gesture.
    virtual void FinishGesture() = 0;
};

// The tools that paint through a brush of their own, kept in a settings
// block between runs.
class CBrushDrivenTool : public CPaintTool {
public:
    CBrushDrivenTool(CToolSite& site, int32_t id, const char* word, const char* name,
                     const char* help, std::string fileName);
    // Stores the brush.
    ~CBrushDrivenTool() override;

    // The release: a click that painted nothing paints one dab; the stroke
    // ends, one undo step.
    bool OnButtonUp(const CToolEvent& event) override;
    // The stroke ends where it got to.
    bool OnCancel() override;
    CPaintBrush& Brush() { return m_brush; }
    int lineFlag = 0;

protected:
    // The dab of a click at the release point.
    virtual void PaintClick(const POINT& release) = 0;
    // What the tool's stroke keeps is dropped.
    virtual void EndStroke() {}
    void FinishStroke();
    float DabWidth() const override { return m_brush.size; }

    CPaintBrush m_brush;
    std::string m_fileName;
    std::unique_ptr<CPainterStroke> m_stroke;
    POINT m_press{0, 0};
    POINT m_previous{0, 0};
    bool m_painted = false;
};

class CBrushTool : public CBrushDrivenTool {
public:
    explicit CBrushTool(CToolSite& site);

    int keepAlpha = 0;

    void Activate() override;
    void ApplyOptionPanel(CGraph* figure) override;
    bool OnButtonDown(const CToolEvent& event) override { return Press(event, false); }
    bool OnPenDown(const CToolEvent& event) override { return Press(event, true); }
    bool OnMouseMove(const CToolEvent& event) override;

    // The pressure the next segment ends at, and the axis lock (-1 none, 0
    // horizontal, 1 vertical, 2 diagonal, 3 anti-diagonal), while a stroke
    // runs.
    float GetPressure() const { return m_pressure; }
    int GetAxisMode() const { return m_axisMode; }

protected:
    void PaintClick(const POINT& release) override;
    void EndStroke() override;

private:
    bool Press(const CToolEvent& event, bool pen);
    void PaintSegment(const POINT& from, const POINT& to, bool first, const float pressures[2]);

    CStrokeContext m_context;
    bool m_first = true;
    bool m_pen = false;
    bool m_fadeIn = false;
    bool m_fadeOut = false;
    int m_axisMode = -1;
    float m_pressure = 1.0f;
    float m_previousPressure = 1.0f;
};

class CEreaseTool : public CBrushDrivenTool {
public:
    explicit CEreaseTool(CToolSite& site);

    void ApplyOptionPanel(CGraph* figure) override;
    bool OnButtonDown(const CToolEvent& event) override { return Press(event, false, false); }
    bool OnPenDown(const CToolEvent& event) override { return Press(event, true, false); }
    // The pen's eraser end erases at full strength.
    bool OnPenButtonDown(const CToolEvent& event) override { return Press(event, true, true); }
    bool OnMouseMove(const CToolEvent& event) override;

protected:
    void PaintClick(const POINT& release) override;

private:
    bool Press(const CToolEvent& event, bool pen, bool fixedPressure);
    void EraseSegment(const POINT& from, const POINT& to, bool first, const float pressures[2]);

    bool m_pen = false;
    bool m_fixedPressure = false;
    float m_pressure = 1.0f;
};

class CFillTool : public CPaintTool {
public:
    static constexpr int kDefaultTolerance = 36;
    explicit CFillTool(CToolSite& site);

    uint32_t colour = 0xff00ff00u;
    int tolerance = kDefaultTolerance;

    bool OnButtonDown(const CToolEvent& event) override;
};

class CGunTool : public CPaintGestureTool {
public:
    explicit CGunTool(CToolSite& site);

    int size = 20;
    int degree = 20;
    int keepAlpha = 0;
    uint32_t colour = 0xff00ff00u;

    void Activate() override;
    void ApplyOptionPanel(CGraph* figure) override;
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    // One spray tick at the last cursor point.
    bool OnTimer(const CToolEvent& event) override;
    // Pixels the last tick painted.
    int LastTickCount() const { return m_lastTick; }

protected:
    float DabWidth() const override { return float(size); }
    bool GestureOpen() const override { return m_stroke != nullptr; }
    void FinishGesture() override;

private:
    CSprayPattern m_pattern;
    CRandomGenerator m_random;
    std::unique_ptr<CPainterStroke> m_stroke;
    CToolEvent m_at;
    int m_lastTick = 0;
};

class CAbsorbTool : public CPaintTool {
public:
    explicit CAbsorbTool(CToolSite& site);

    uint32_t colour = 0xff00ff00u;
    int addToLibrary = 1;
    int setBrush = 1;
    int setFill = 1;
    int setSpray = 1;
    // Hears of every picked colour (the tool's panel shows it).
    std::function<void(uint32_t colour)> pickListener;

    // The tools whose colours a pick sets (any may be null).
    void Link(CBrushTool* brush, CFillTool* fill, CGunTool* gun) {
        m_brushTool = brush;
        m_fillTool = fill;
        m_gunTool = gun;
    }
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;

private:
    void Pick(const CToolEvent& event);

    CBrushTool* m_brushTool = nullptr;
    CFillTool* m_fillTool = nullptr;
    CGunTool* m_gunTool = nullptr;
    bool m_dragging = false;
    bool m_warned = false;
};

// Blur and Clone: strokes of retouch dabs through the brush's tip mask.
class CRetouchTool : public CBrushDrivenTool {
public:
    CRetouchTool(CToolSite& site, int32_t id, const char* word, const char* name, const char* help,
                 std::string fileName);

    void Activate() override;
    // The plain tip of the brush's size and shape.
    void ApplyOptionPanel(CGraph* figure) override;

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;

protected:
    void PaintClick(const POINT& release) override { Segment(m_previous, release, true); }
    void EndStroke() override { m_retouch = CRetouchStroke{}; }
    // Ready to paint on the target; false stops the stroke.
    virtual bool Prepare(CPainterObject& target) = 0;
    virtual void Dab(const CPixelBlock& block, const POINT& p, bool pickUp) = 0;
    virtual const char* NoTargetText() const = 0;
    virtual bool UsesLineMode() const { return false; }
    void Segment(const POINT& from, const POINT& to, bool first);

    CRetouchStroke m_retouch;
};

class CBlurTool : public CRetouchTool {
public:
    explicit CBlurTool(CToolSite& site);

    int daub = 1;
    float degree = 50.0f;

protected:
    bool Prepare(CPainterObject& target) override;
    void Dab(const CPixelBlock& block, const POINT& p, bool pickUp) override;
    const char* NoTargetText() const override {
        return "There is not selected painter object for blur!";
    }
    bool UsesLineMode() const override { return true; }

private:
    CArgbImage m_snapshot;
};

class CCloneTool : public CRetouchTool {
public:
    explicit CCloneTool(CToolSite& site);
    ~CCloneTool() override;

    CFillStyle material;

    void ApplyOptionPanel(CGraph* figure) override;
    // Renders the material over the current Painter's block; false without
    // a Painter.
    bool RebuildTexture(CPainterObject* painter);
    const CArgbImage* GetTexture() const { return m_texture.get(); }

protected:
    bool Prepare(CPainterObject& target) override;
    void Dab(const CPixelBlock& block, const POINT& p, bool pickUp) override;
    const char* NoTargetText() const override { return ""; }

private:
    std::unique_ptr<CArgbImage> m_texture;
};

// The default material of the Clone tool when none is stored: a brick wall
// drawn in code, w x h pixels.
CArgbImage MakeBrickMaterial(int width, int height);
