// The root of every form effect: the protocol between a figure and the
// effect that deforms its picture through an OpenGL mesh (what the figure
// hands over before each draw, how the effect draws, edits, keys and stores
// itself), and the template layer of the simple effects.
#pragma once

#include "effects/core/effect_param.h"
#include "effects/core/effect_param_dlg.h"
#include "effects/core/gl_display_lists.h"
#include "effects/core/quad_mesh.h"
#include "foundation/geometry/transform.h"
#include "foundation/gl/frame_request.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CArchive;
class CArgbImage;
class CShape;
class ICanvasWindow;

// Called by an effect after each interactive change; the owner installs a
// function that redraws the canvas.
using EffectChangeCallback = int (*)();

// The figure an effect is installed on, as far as an effect takes its
// starting settings from it.
struct CEffectFigure {
    // The figure's kind ("Star", "Image", "Movie", ...).
    std::string typeName;
};

// One interactive edit of an effect on the canvas as a drag session: the
// form-effect edit tool hands it the moves between the press that made it
// and the release, which ends it. Effects whose edit is not a session yet
// answer TrackMouse to a replay of the gesture instead.
class CEffectDrag {
public:
    virtual ~CEffectDrag() = default;
    // A point of the canvas window the press was on.
    virtual void MoveTo(const POINT& point) = 0;
    // Drags that act while the button is merely held ask for ticks: the
    // period in milliseconds, 0 for none.
    virtual int TickPeriod() const { return 0; }
    virtual void Tick() {}
    // False for a drag that changes a setting of the edit only, not the
    // figure: it makes no undo step and no key.
    virtual bool EditsFigure() const { return true; }
};

class CFormEffect {
public:
    // Display lists reserved per context for each effect: the mesh is
    // compiled into one. Every reserved name costs the driver a record, so
    // a project of thousands of figures reserves no spare names.
    static constexpr int kListCount = 1;

    CFormEffect() = default;
    virtual ~CFormEffect() = default;
    CFormEffect(const CFormEffect&) = delete;
    CFormEffect& operator=(const CFormEffect&) = delete;

    // The registry id; -1 for "No Form FX".
    virtual int GetId() const = 0;
    // The name of the effect table's row of the id; an effect without a row
    // (one a test makes) names itself.
    virtual std::string GetName() const;
    // Bounds of the deformed picture in canvas pixels through the transform;
    // builds the mesh when there is none.
    virtual RECT GetBounds(const CTransform2D& t);
    // The owner's picture rectangle in canvas pixels, set before every draw.
    virtual void SetRect(const RECT& r) { rect = r; }
    virtual void SetTexCoordRange(float u0, float u1, float v0, float v1);
    // 1 before and 0 after an interactive edit of the edit tool.
    virtual void SetEditing(int editing) { (void)editing; }
    virtual void SetTransform(const CTransform2D& t) { transform = t; }
    // The owner's direction of motion at the current frame.
    virtual void SetAnchor(const CFPoint& p) { anchor = p; }
    // Owners pass 1 when the picture or the keyed parameters changed.
    virtual void SetModified(int m) { modified = m; }
    // Whether the mesh follows what the owner's keys set at each frame (its
    // transform, this effect's key, the frame itself): the owner then marks
    // the effect modified at every frame it applies its keys at. A mesh made
    // from the picture alone is marked when the picture changes, and is kept
    // from frame to frame while the figure only moves, turns or fades.
    virtual bool MeshFollowsKeys() const { return true; }
    // Whether the effect reads the owner's outline (SetShape): only then is
    // the outline handed over again before every draw.
    virtual bool ReadsOutline() const { return false; }
    // 1 when keyed by a stay time alone, 0 with in and out phases too.
    virtual int IsStayOnly() const { return 1; }
    // An interactive edit started by a left button press on the canvas: by
    // default steps the effect on every timer tick and mouse move until the
    // button is released, the right button pressed or the capture lost.
    virtual int TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point);
    // The same edit as a drag session from the press point on a canvas
    // that shows the scene through view; null when the effect has none.
    virtual std::unique_ptr<CEffectDrag> BeginDrag(uint32_t flags, const CViewTransform& view,
                                                   const POINT& point) {
        (void)flags;
        (void)view;
        (void)point;
        return nullptr;
    }
    // Whether a press with these flags starts an edit of the figure, asked
    // before the drag begins (the drag itself may change the figure at once,
    // as a new lens does): false for presses that set an edit setting only.
    virtual bool PressEditsFigure(uint32_t flags) const {
        (void)flags;
        return true;
    }
    virtual int OnMouseMove(ICanvasWindow& window, const POINT& point);
    // Nonzero when the effect set a cursor of its own.
    virtual int OnSetCursor(ICanvasWindow& window, const POINT& point);
    // True when the effect's overlay stands in for the cursor, which the
    // canvas then hides wherever OnSetCursor answers nonzero.
    virtual bool DrawsOwnCursor() const { return false; }
    // The effect's handles, drawn while the edit tool is current on a canvas
    // that shows the scene through view.
    virtual void DrawOverlay(const CViewTransform& view) { (void)view; }
    // Draws the effect into the frame with the owner's opacity (0..255).
    virtual void Render(int alpha, const CFrameRequest& frame) = 0;
    // Advances an internal animation phase by one step.
    virtual void Step() {}
    // Called by the figure that installs the effect, so that settings that
    // are not stored start as suit that figure. A loaded effect is not
    // installed: its stream says what it holds.
    virtual void InstallOn(const CEffectFigure& figure) { (void)figure; }
    // Stores or loads the effect's state; the figure writes the id before.
    virtual void Serialize(CArchive& ar) = 0;
    // The live parameter key that the figure's effect track keys.
    virtual CEffectParam* GetParamKey() = 0;
    // Creates and binds the parameter page (null when the window layer has
    // none for this effect).
    virtual CEffectParamDlg* CreateParamDialog(void* parent) = 0;
    // The effect's end of the link to its page, so that a page kept for
    // effects of this id can be bound to this one; null for an effect that
    // takes no page.
    virtual CEffectDialogSlot* ParamDialogSlot() { return nullptr; }
    virtual void SetSourceImage(CArgbImage* image) { sourceImage = image; }
    // A new mesh from rect, the texture range, the transform and the key;
    // null when it cannot be built.
    virtual std::unique_ptr<CFormMesh> CreateRenderer() = 0;

    // The owner's timeline, for effects that advance a simulation once per
    // frame: the first frame of the owner's span, and a function that gives
    // the object transform the owner has at a frame and sets the effect's
    // key to its track's value there, so that a replay from the first frame
    // meets what a run met (the effect restores its key after). Without
    // one: frame 0 and the current transform and key. keys gives the bytes
    // of the owner's keys that transformAt reads: a replay whose keys have
    // changed since (an edit, an undo) starts again.
    using TransformAtFrame = std::function<CTransform2D(int frame)>;
    using TimelineKeys = std::function<std::vector<uint8_t>()>;
    void SetTimeline(int startFrame, TransformAtFrame transformAt, TimelineKeys keys = nullptr) {
        timelineStart = startFrame;
        timelineTransform = std::move(transformAt);
        timelineKeys = std::move(keys);
    }

    void SetChangeCallback(EffectChangeCallback callback) { changeCallback = callback; }
    EffectChangeCallback GetChangeCallback() const { return changeCallback; }
    void SetShape(CShape* s) { shape = s; }
    void SetTexture(unsigned name) { texture = name; }
    // Bit 0 a project option, bit 1 linear texture filtering, bit 2 the
    // owner's decoration list is in mode 3.
    void SetRenderFlags(int flags) { renderFlags = flags; }
    // Picture pixels per canvas unit: the owner rasterises its picture
    // larger for a larger output frame. Effects whose parameters are
    // lengths in canvas units scale them by it; others ignore it.
    void SetPictureScale(float scale) { pictureScale = scale > 0 ? scale : 1.0f; }
    // The rectangle the picture has at scale 1, in canvas pixels, when the
    // owner rasterised it at another scale (empty: not known, or the
    // picture itself). Effects that shape the picture by its size measure
    // it there, as on the canvas.
    void SetCanvasRect(const RECT& r) { canvasRect = r; }
    // Binds the owner's texture as GL_TEXTURE_2D.
    void BindTexture() const;
    // Switches the scissor test on the canvas; output frames leave it alone.
    void EnableScissor(bool on, const CFrameRequest& frame) const;

    const RECT& GetRect() const { return rect; }
    int IsModified() const { return modified; }
    int RenderFlagBits() const { return renderFlags; }
    const CFormMesh* GetMesh() const { return mesh.get(); }

protected:
    // The shared drawing: the mesh is rebuilt while NeedsRebuild, compiled
    // into the first list of the current context's block and replayed under
    // the frame's view and the object transform.
    void RenderMeshList(int alpha, const CFrameRequest& frame);
    // What the list holds: by default the texture bound and the mesh drawn in
    // the colour (OpacityColour: the opacity in every byte, for the frame's
    // premultiplied textures).
    virtual void DrawMesh(uint32_t colour);
    // A stamp of everything DrawMesh puts into the list besides the mesh; a
    // list compiled under another stamp is compiled again.
    virtual int64_t ListContent(uint32_t colour) const { return colour; }
    virtual bool NeedsRebuild() const { return modified != 0; }
    // Deletes the mesh and builds a new one with CreateRenderer.
    void RebuildMesh();
    // One quad over rect showing the picture's texture range unchanged.
    std::unique_ptr<CQuadMesh> CreateQuadMesh() const;
    // Where a mesh over the picture is laid while the picture is rasterised
    // at another scale: the rectangle the picture has on the canvas, taken
    // to picture pixels (canvas unit x at picture pixel x pictureScale), and
    // the texture range over it. The picture keeps margins of a few of its
    // own pixels, more canvas units on a smaller picture, so a mesh over
    // rect would change the figure's shape with the output size. Nothing at
    // scale 1 or while either rectangle is empty.
    struct CLaidRect {
        float left, top, right, bottom;
        float texU0, texU1, texV0, texV1;
    };
    std::optional<CLaidRect> LaidOverCanvasRect() const;
    // Loads the modelview matrix: identity, the view's pan and zoom (the
    // identity view of an output frame), then the object transform.
    void LoadViewAndObjectMatrix(const CViewTransform& view) const;

    RECT rect{0, 0, 0, 0};
    float texU0 = 0;
    float texU1 = 1;
    float texV0 = 0;
    float texV1 = 1;
    EffectChangeCallback changeCallback = nullptr;
    CTransform2D transform;
    CFPoint anchor{0, 0};
    int modified = 0;
    int renderFlags = 1;
    float pictureScale = 1.0f;
    RECT canvasRect{0, 0, 0, 0};
    unsigned texture = 0;
    std::unique_ptr<CFormMesh> mesh;
    CShape* shape = nullptr;
    int trackPeriod = 50; // ms, the timer of TrackMouse
    CArgbImage* sourceImage = nullptr;
    CGLDisplayLists listBase{kListCount};
    int timelineStart = 0;
    TransformAtFrame timelineTransform;
    TimelineKeys timelineKeys;
    // The frame being drawn (the last one drawn between draws): a mesh built
    // during the draw takes its camera and view from it.
    CFrameRequest frame;
};

// The layer of the simple effects: the id, the bound parameter page and the
// embedded live key.
template <class TKey> class CFormEffectT : public CFormEffect {
public:
    int GetId() const override { return id; }
    CEffectParam* GetParamKey() override { return &key; }
    void Render(int alpha, const CFrameRequest& frame) override { RenderMeshList(alpha, frame); }
    // The key's own stream.
    void Serialize(CArchive& ar) override { key.Serialize(ar); }
    CEffectParamDlg* CreateParamDialog(void* parent) override {
        CEffectParamDlg* dlg = CreateEffectDialog(EEffectKind::Form, GetId(), parent);
        if (dlg)
            paramDlg.Bind(*dlg, this, nullptr, GetId());
        return dlg;
    }
    CEffectParamDlg* GetParamDlg() const { return paramDlg.Get(); }
    CEffectDialogSlot* ParamDialogSlot() override { return &paramDlg; }

protected:
    explicit CFormEffectT(int effectId) : id(effectId) {}

    int32_t id;
    CEffectDialogSlot paramDlg;
    TKey key;
};
