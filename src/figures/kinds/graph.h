// The figure base ("Graph"): what makes a graphic object a figure of the
// scene. It adds the type name that streams, the clipboard, undo records and
// the factory use; the life span in frames; the opacity; the object
// transform; the one form effect and the one image effect the figure owns;
// the key-frame tracks; the timeline row; the edit state; and the passes by
// which the frame renderer turns the figure into a textured mesh for one
// frame (see docs/architecture.md):
//
//   PreparePicture + FinishPrepare (once per playback) / GoToFrame (tracks)
//   ApplyKeys (frame, 0)   tracks at the frame, for an output image
//   RenderImageIfModified  outline, fill, decorations -> picture
//   UpdateTexture          image effect, upload
//   UpdateFormEffect       form effect draws the texture into the frame with
//                          the transform and alpha = opacity x 255
//
// Each pass runs over every figure of the frame before the next starts and
// takes the frame's request: the picture's scale, the page its size is
// measured against and the smoothing come from it, never from the scene.
// The figure never selects a context or sets up a frame: the frame renderer
// does, between the passes.
#pragma once

#include "effects/core/effect_keys.h"
#include "figures/animation/key_track_owner.h"
#include "figures/animation/key_track_set.h"
#include "figures/decorations/graph_object.h"
#include "foundation/geometry/transform.h"
#include "foundation/raster/shape.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAdronList;
struct CFrameRequest;
class CFigureEditState;
class CFormEffect;
class CImageEffect;
class CTCItem;

// Codes of CGraph::HitTestHandles.
enum : int {
    kFigureHitOutside = 10,
    kFigureHitMotionAnchor = 11,
    kFigureHitMotionHandle = 12,
    kFigureHitHandle = 13,
    kFigureHitBody = 15,
};

// Document versions from which the base record holds its later fields.
constexpr uint16_t kFigureMaskSince = 10;
constexpr uint16_t kFigureDistortionSince = 30;

class CGraph : public CGraphObject, public IKeyTrackOwner {
public:
    CGraph();
    ~CGraph() override;
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;

    // Image-effect pass and upload for the frame: an image effect other
    // than "No Image FX" runs on every call, otherwise only after a change.
    // Returns 1 after an upload, 0 (no image effect) or -1 ("No Image FX")
    // when nothing changed.
    virtual int UpdateTexture(const CFrameRequest& frame);
    CTransform2D& GetTransform() override { return transform; }
    // Rebuilds derived state after loading; 1.
    virtual int PostLoad() { return 1; }
    // Hands the texture, the transform, the motion direction at the frame and
    // the distorted outline to the form effect and lets it draw them into
    // the frame with the opacity.
    virtual void UpdateFormEffect(const CFrameRequest& frame);
    // The transform the tracks give at frame, as the form effect draws it,
    // with the effect's key set to its track's value there; the figure's
    // own transform stays as it is.
    CTransform2D EffectTransformAt(int frame);
    // What EffectTransformAt depends on, as bytes: the keys, the picture's
    // scale and the draw shift.
    std::vector<uint8_t> EffectTimelineKeys();
    // How far the frame the figure is drawn into is moved from the scene (a
    // group draws its children into its own picture): the transforms of
    // EffectTransformAt move by it as the figure's own does.
    void SetDrawShift(const CFPoint& shift) { drawShift = shift; }
    // Playback's preparation, once per playback: the picture for the
    // request's frame (rendered off screen when it must be), then
    // FinishPrepare uploads it and marks the figure prepared.
    virtual void PreparePicture(const CFrameRequest& frame);
    void FinishPrepare(const CFrameRequest& frame);
    virtual void Unprepare() { prepared = 0; }
    // Evaluates the tracks at the frame (the pivot track excepted). While
    // the picture waits for its render, frames outside the span do nothing.
    virtual void GoToFrame(int frame);
    // Outside the span nothing; otherwise evaluates the tracks at the frame,
    // or stores the attributes as keys there and reloads the mask editor.
    virtual void ApplyKeys(int frame, KeyMode mode);
    // The base record (see the .cpp for its layout). Loading replaces
    // everything the figure owns; an effect id no registry knows fails the
    // archive, and the figure then still has effects, tracks and an edit
    // state.
    virtual void Serialize(CArchive& ar);
    // This figure as the blend of from and to at t, living on frame alone;
    // the keys are recorded there.
    virtual void Tween(CGraph& from, CGraph& to, float t, int frame);
    // The figure's row, made on the first call with the figure's visibility.
    virtual CTCItem* GetTimelineItem();

    // Deletes the outline, the effects, the edit state and the timeline row.
    void ReleaseOwned();

    std::string GetTypeName() const override { return typeName; }
    int GetKindNumber() const override { return timelineKind; }
    float& GetOpacity() override { return opacity; }
    CFormEffect* GetFormEffect() override { return formEffect.get(); }
    CImageEffect* GetImageEffect() override { return imageEffect.get(); }
    CBezierPath* GetMotionPath() override;
    int GetStartFrame() const override { return startFrame; }
    int GetEndFrame() const { return endFrame; }
    void SetSpan(int start, int end) {
        startFrame = start;
        endFrame = end;
    }
    // start <= frame <= end.
    bool IsInSpan(int frame) const { return frame >= startFrame && frame <= endFrame; }
    // The switch of the timeline row when there is one, else the figure's.
    int IsVisible() const;
    void SetVisible(int flag);

    // Setting the flag reloads the figure's editors from its data: the
    // outline of a "Curver" (that kind exactly), the mask of every kind, the
    // baseline of a "Text" and the points of a "Figure Text".
    void SetSelected(int flag);
    int IsSelected() const { return selected; }
    // The picture is rendered again when flag is set; the texture always
    // uploads again; the project is modified.
    void SetModified(int flag);
    int IsModified() const { return reRender; }
    void SetTextureModified(int flag) { textureModified = flag; }
    int IsTextureModified() const { return textureModified; }
    // The part of the picture the next upload sends (the paint tools).
    void SetTextureRect(const RECT& rect);
    // The decorations become a copy of list; the keys are recorded at the
    // current frame.
    void SetAdronList(const CAdronList& list);
    void SetTransform(const CTransform2D& t) { transform = t; }

    // Install a new effect, keyed over {in, stay, out} from the start frame
    // (no keys without durations). Return how many frames the project grew
    // by meanwhile.
    int SetFormEffect(std::unique_ptr<CFormEffect> effect, const CEffectTiming* durations);
    int SetImageEffect(std::unique_ptr<CImageEffect> effect, const CEffectTiming* durations);
    // Frames the project must grow by so that an effect of these durations
    // fits after the start frame.
    int GetFramesToAppend(const CEffectTiming& durations) const;

    // The kind's picture render, when the picture must be rendered again
    // or was rasterised at another scale: the request's picture scale
    // (output frames larger than the canvas rasterise at their own size),
    // its page bounding the picture's size.
    void RenderImageIfModified(const CFrameRequest& frame);
    // The picture itself, rendered for the request's frame with the
    // geometry laid on it by raster (RenderImage for the kinds that need
    // nothing of the frame). 1 when a mask clipped it.
    virtual int RenderPicture(const CFrameRequest& frame, const CPictureRaster& raster);
    // The rectangle the picture is made on at scale 1: the decorated bounds
    // of the geometry as it is rasterised, which can differ by a pixel from
    // those of the stored geometry.
    void GetPictureRect(RECT& out) const;
    // False for a kind whose picture is a fixed block of pixels, one per
    // canvas unit, that no scale renders again: it is rasterised at scale 1,
    // and for an output smaller than the canvas an area-averaged copy at the
    // output's scale is uploaded instead (ShownPicture).
    virtual bool RastersAtScale() const { return true; }
    // Makes sure the picture holds its pixels, for a reader of them beside
    // the frame's passes (a conversion, a comparison): a kind that keeps its
    // picture packed while nothing reads it unpacks it here. False, told to
    // the user, when the memory is not there: the picture has no pixels.
    virtual bool HoldPicturePixels() { return true; }
    // The picture the texture holds: the picture, or its copy shrunk to a
    // smaller output's scale.
    CArgbImage* ShownPicture() { return shrunkPicture ? shrunkPicture.get() : picture.get(); }
    // Bit 0 the request's smoothing, bit 1 the texture's smoothing, bit 2
    // the decorations drawn in raster mode 3.
    void SetEffectRenderFlags(const CFrameRequest& frame);
    int IsPrepared() const { return prepared; }

    // The other's base record copied through a memory stream; this figure's
    // type name and its kind's own fields stay. False when the copy could
    // not be read back.
    bool CopyFrom(CGraph& other);

    // Points of a canvas window that shows the scene through view. On the
    // figure: inside the transformed bounds of the outline or of the form
    // effect's mesh.
    bool HitTest(const POINT& point, const CViewTransform& view);
    // kFigureHit...: the motion path's anchors and handles first, then the
    // ten handle points, then the figure. index: the node or handle, -1.
    int HitTestHandles(const POINT& point, const CViewTransform& view, int& index);
    // The distorted outline's contours under the canvas matrix of the view,
    // as lines.
    void DrawOutline(const CViewTransform& view);
    // A kind that draws its own selection while its maker's tool is
    // current draws it here, in canvas window coordinates, and answers
    // true; the others draw nothing and answer false.
    virtual bool DrawSelection(const CViewTransform& view) {
        (void)view;
        return false;
    }

    CFigureEditState* GetEditState() const { return editState.get(); }
    CKeyTrackSet& GetKeyTracks() { return keyTracks; }

    int32_t timelineKind = 1;
    int32_t motionPathEditing = 0; // set while the motion path is dragged

protected:
    // Opacity and transform blended, the span frame to frame + 1, the keys
    // recorded at the frame.
    void TweenAttributes(CGraph& from, CGraph& to, float t, int frame);

    std::string typeName = "Graph";
    int32_t selected = 0;
    int32_t visible = 1;
    int32_t startFrame = 0;
    int32_t endFrame = 0;
    std::unique_ptr<CTCItem> timelineItem;
    int32_t reRender = 1;
    int32_t textureModified = 1;
    std::unique_ptr<CFormEffect> formEffect;
    std::unique_ptr<CImageEffect> imageEffect;
    CTransform2D transform;
    CKeyTrackSet keyTracks;
    float opacity = 1.0f;
    std::unique_ptr<CFigureEditState> editState;
    int32_t prepared = 0;
    CShape effectOutline;
    // Picture pixels per canvas unit of the picture rendered last.
    float pictureScale = 1.0f;
    // The rectangle the picture has at scale 1 when it was rasterised at
    // another scale; empty otherwise.
    RECT canvasPictureRect{0, 0, 0, 0};
    // The picture of a kind that does not raster at scale, shrunk to
    // pictureScale for the upload; null at scale 1.
    std::unique_ptr<CArgbImage> shrunkPicture;
    // The smallest picture scale at which an upload had to scale the
    // picture down into the largest texture since it last fitted, the user
    // told of it; 0 when it fits.
    float scaledTextureToldAt = 0.0f;
    CFPoint drawShift{0, 0};

private:
    // After the decorations of a load: effects bound, texture rectangle,
    // fresh tracks read, a new edit state.
    void FinishLoad(CArchive& ar);
    void BindEditState();
    // Tells the image effect which frame of the figure's life it draws next.
    void SetImageEffectFrame(int frame);
    // Warns once when an upload starts scaling the picture down into the
    // largest texture.
    void TellScaledTexture();
};

// start + in + stay + out + 1 frames are needed; the project grows by what
// is missing when that passes both the end frame and the frame count.
// Negative durations count as 0.
int FramesToAppend(int start, int end, const CEffectTiming& durations, int frameCount);
