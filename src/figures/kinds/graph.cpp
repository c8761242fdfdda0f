#include "figures/kinds/graph.h"

#include "effects/core/effect_ids.h"
#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "figures/animation/effect_key_track.h"
#include "figures/animation/motion_path_track.h"
#include "figures/animation/timeline_item.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/decorations/picture_budget.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/editing/path_hit.h"
#include "figures/kinds/scene_services.h"
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/matrix.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/premultiplied.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/io/report.h"
#include "foundation/raster/argb_image.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Strictly inside the convex quadrilateral of the handle corners (in their
// order, either winding): every edge sees the point on the same side, by
// more than the tolerance of IsPointInTriangle. Unlike the two triangles of
// the corners, this has no seam along their shared diagonal, where a click
// through the middle of a figure would miss it.
bool IsPointInCorners(const CFPoint* corner, const CFPoint& p) {
    constexpr float kTolerance = 1e-6f;
    int above = 0, below = 0;
    for (int i = 0; i < 4; ++i) {
        const CFPoint& a = corner[i];
        const CFPoint& b = corner[(i + 1) % 4];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        above += cross > kTolerance;
        below += cross < -kTolerance;
    }
    return above == 4 || below == 4;
}

// Half sizes of the handle squares of the hit test.
constexpr int kHandleReach = 2;
constexpr int kPivotReach = 8;

// Alpha of the form effect's draw: the opacity in 0..255, truncated.
int OpacityAlpha(float opacity) {
    if (!(opacity > 0.0f))
        return 0;
    if (opacity >= 1.0f)
        return 255;
    return int(opacity * 255.0f);
}

// Source pixels [first, first + weights.size()) and their shares of one
// target pixel.
struct CBoxSpan {
    int first = 0;
    std::vector<float> weights;
};

// For each target pixel t in [to, toEnd) of a picture at scale (< 1) the
// source pixels of [from, fromEnd) it covers: t covers the source units
// t / scale .. (t + 1) / scale, each source pixel weighted by the part of it
// inside, times scale (a fully covered target's weights add up to 1).
std::vector<CBoxSpan> BoxSpans(int from, int fromEnd, int to, int toEnd, double scale) {
    std::vector<CBoxSpan> spans(size_t(std::max(toEnd - to, 0)));
    for (int t = to; t < toEnd; ++t) {
        const double lo = double(t) / scale, hi = double(t + 1) / scale;
        const int first = std::max(from, int(std::floor(lo)));
        const int last = std::min(fromEnd, int(std::ceil(hi)));
        CBoxSpan& span = spans[size_t(t - to)];
        span.first = first;
        for (int x = first; x < last; ++x) {
            const double inside = std::min(hi, double(x + 1)) - std::max(lo, double(x));
            span.weights.push_back(float(std::max(inside, 0.0) * scale));
        }
    }
    return spans;
}

// The picture at scale (< 1) picture pixels per canvas unit, each pixel the
// average of the canvas pixels under it, weighted by how much of each it
// covers, in premultiplied colour (a transparent neighbour adds no black).
// Its rectangle is the picture's, scaled outwards to whole pixels, with a
// clear pixel around: a picture drawn a fraction of a pixel off the frame's
// pixels spreads into it rather than losing what spills over its edge.
std::unique_ptr<CArgbImage> ShrinkPicture(const CArgbImage& source, float scale) {
    const RECT& s = source.rect;
    const double k = double(scale);
    const RECT r{int(std::floor(double(s.left) * k)) - 1, int(std::floor(double(s.top) * k)) - 1,
                 int(std::ceil(double(s.right) * k)) + 1, int(std::ceil(double(s.bottom) * k)) + 1};
    auto target = std::make_unique<CArgbImage>(r);
    if (!target->HasPixels() || !source.HasPixels())
        return target;
    const std::vector<CBoxSpan> columns = BoxSpans(s.left, s.right, r.left, r.right, k);
    const std::vector<CBoxSpan> rows = BoxSpans(s.top, s.bottom, r.top, r.bottom, k);
    const int sh = source.Height(), tw = target->Width();
    // Across first: each source row shrunk to the target's width, four
    // premultiplied channels a pixel.
    std::vector<float> across(size_t(sh) * size_t(tw) * 4, 0.0f);
    for (int y = 0; y < sh; ++y) {
        const uint32_t* in = source.Row(y);
        float* out = &across[size_t(y) * size_t(tw) * 4];
        for (int t = 0; t < tw; ++t) {
            const CBoxSpan& span = columns[size_t(t)];
            float sum[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < span.weights.size(); ++i) {
                const uint32_t p = PremultiplyArgb(in[span.first - s.left + int(i)]);
                const float w = span.weights[i];
                for (int c = 0; c < 4; ++c)
                    sum[c] += w * float((p >> (8 * c)) & 0xFF);
            }
            std::copy(sum, sum + 4, out + size_t(t) * 4);
        }
    }
    for (int t = 0; t < target->Height(); ++t) {
        const CBoxSpan& span = rows[size_t(t)];
        uint32_t* out = target->Row(t);
        for (int x = 0; x < tw; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < span.weights.size(); ++i) {
                const float* in = &across[(size_t(span.first - s.top) + i) * size_t(tw) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += span.weights[i] * in[size_t(x) * 4 + size_t(c)];
            }
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c) {
                const long v = std::lround(sum[c]);
                p |= uint32_t(std::clamp(v, 0L, 255L)) << (8 * c);
            }
            out[x] = UnpremultiplyArgb(p);
        }
    }
    return target;
}

} // namespace

int FramesToAppend(int start, int end, const CEffectTiming& durations, int frameCount) {
    const int64_t needed = int64_t(start) + std::max(durations.in, 0) +
                           std::max(durations.stay, 0) + std::max(durations.out, 0) + 1;
    if (needed > end && needed > frameCount)
        return int(std::min<int64_t>(needed - frameCount, std::numeric_limits<int32_t>::max()));
    return 0;
}

CGraph::CGraph() {
    // The frame blends premultiplied colour (ApplyDrawState).
    texture.SetPremultiplied(true);
    ISceneServices& scene = GetScene();
    startFrame = scene.GetCurrentFrame();
    endFrame = int32_t(std::min<int64_t>(int64_t(startFrame) + scene.GetDefaultFigureLength(),
                                         std::numeric_limits<int32_t>::max()));
    if (const CAdronList* current = scene.GetCurrentAdronList())
        decorations->Copy(*current);
    formEffect = CreateFormEffect(kNoEffectId);
    imageEffect = CreateImageEffect(kNoEffectId);
    formEffect->SetChangeCallback(&CFigureEditState::NotifyEffectChanged);
    keyTracks.BuildTracks(this);
    BindEditState();
}

CGraph::~CGraph() {
    // The tracks point into the effects and the edit state.
    keyTracks.DeleteTracks();
    ReleaseOwned();
}

void CGraph::ReleaseOwned() {
    outline.reset();
    formEffect.reset();
    imageEffect.reset();
    editState.reset();
    timelineItem.reset();
}

void CGraph::BindEditState() {
    editState = std::make_unique<CFigureEditState>(*this);
    if (CMotionPathTrack* position = keyTracks.GetPositionTrack())
        position->SetPath(&editState->motionPathEditor);
}

CBezierPath* CGraph::GetMotionPath() {
    return editState ? &editState->motionPathEditor : nullptr;
}

int CGraph::IsVisible() const {
    return timelineItem ? timelineItem->visible : visible;
}

void CGraph::SetVisible(int flag) {
    visible = flag;
    if (timelineItem)
        timelineItem->visible = flag;
}

void CGraph::SetSelected(int flag) {
    selected = flag;
    if (!flag || !editState)
        return;
    if (typeName == "Curver")
        editState->LoadCurverPath(true);
    editState->LoadMaskPath(false);
    if (typeName == "Text")
        editState->LoadTextPath(false);
    if (typeName == "Figure Text")
        editState->ApplyFigureTextPoints();
    editState->NoteLoadedScreen();
}

CTCItem* CGraph::GetTimelineItem() {
    if (!timelineItem) {
        timelineItem = keyTracks.BuildTimelineItem(this);
        if (timelineItem)
            timelineItem->visible = visible;
    }
    return timelineItem.get();
}

void CGraph::SetModified(int flag) {
    reRender = flag;
    textureModified = 1;
    SetSceneModified(1);
}

void CGraph::SetTextureRect(const RECT& rect) {
    texture.SetUpdateRect(rect.left, rect.top, rect.right, rect.bottom);
}

void CGraph::SetAdronList(const CAdronList& list) {
    auto copy = std::make_unique<CAdronList>();
    copy->Copy(list);
    decorations = std::move(copy);
    ApplyKeys(GetScene().GetCurrentFrame(), KeyMode::Record);
    SetModified(1);
}

int CGraph::SetFormEffect(std::unique_ptr<CFormEffect> effect, const CEffectTiming* durations) {
    if (!effect)
        return 0;
    const int before = GetScene().GetFrameCount();
    formEffect = std::move(effect);
    formEffect->InstallOn(CEffectFigure{typeName});
    formEffect->SetSourceImage(picture.get());
    RECT rect = texture.GetImageRect();
    if (typeName == "Movie" && outline)
        rect = outline->CalcBounds();
    formEffect->SetRect(rect);
    CFPoint u, v;
    texture.GetTexCoordRange(u, v);
    formEffect->SetTexCoordRange(u.x, u.y, v.x, v.y);
    formEffect->SetTransform(transform);
    formEffect->SetChangeCallback(&CFigureEditState::NotifyEffectChanged);
    formEffect->SetModified(1);
    formEffect->SetShape(&GetDistortedShape());
    keyTracks.ResetFormEffectTrack(durations);
    if (timelineItem) {
        if (CTCItem* row = timelineItem->GetChildAt(2))
            row->label = formEffect->GetName();
    }
    return GetScene().GetFrameCount() - before;
}

int CGraph::SetImageEffect(std::unique_ptr<CImageEffect> effect, const CEffectTiming* durations) {
    if (!effect)
        return 0;
    const int before = GetScene().GetFrameCount();
    imageEffect = std::move(effect);
    keyTracks.ResetImageEffectTrack(durations);
    textureModified = 1;
    if (timelineItem) {
        if (CTCItem* row = timelineItem->GetChildAt(3))
            row->label = imageEffect->GetName();
    }
    return GetScene().GetFrameCount() - before;
}

int CGraph::GetFramesToAppend(const CEffectTiming& durations) const {
    return FramesToAppend(startFrame, endFrame, durations, GetScene().GetFrameCount());
}

void CGraph::RenderImageIfModified(const CFrameRequest& frame) {
    float scale = frame.PictureScale();
    const bool rasters = RastersAtScale();
    // A picture made at canvas size is shrunk for a smaller output, not
    // magnified for a larger one.
    if (!(scale > 0.0f) || (!rasters && scale > 1.0f))
        scale = 1.0f;
    // An image effect that counts picture pixels would draw a narrower
    // blur, band or margin on a larger picture.
    if (imageEffect && imageEffect->GetId() != kNoEffectId &&
        imageEffect->MeasuresInPicturePixels())
        scale = 1.0f;
    if (scale != pictureScale) {
        // Only the uploaded copy of a canvas-size picture changes.
        if (rasters)
            reRender = 1;
        textureModified = 1;
        pictureScale = scale;
    }
    if (!reRender)
        return;
    const float rasterScale = rasters ? scale : 1.0f;
    CPictureRaster raster = CPictureRaster::AtScale(rasterScale);
    if (rasterScale != 1.0f) {
        // Textures, tiles and cast shadows are laid as on the picture at
        // scale 1.
        const CPictureRaster canvas = CPictureRaster::AtScale(1.0f);
        GetDecoratedBounds(raster.canvasPicture, canvas);
        for (const auto& d : decorations->decorations) {
            RECT source{0, 0, 0, 0};
            if (d->kind == CAdron::kShadow)
                GetShadowSourceRect(source, *d, *decorations, canvas);
            raster.canvasShadowSources.push_back(source);
        }
    }
    canvasPictureRect = raster.canvasPicture;
    // The page in picture pixels.
    const POINT page{int32_t(std::lround(float(frame.outputPage.x) * rasterScale)),
                     int32_t(std::lround(float(frame.outputPage.y) * rasterScale))};
    if (!PreparePictureWithinBudget(*this, raster, page, typeName)) {
        // Not tried again, nor reported again, until the figure changes.
        reRender = 0;
        textureModified = 0;
        return;
    }
    RenderPicture(frame, raster);
}

int CGraph::RenderPicture(const CFrameRequest& frame, const CPictureRaster& raster) {
    (void)frame;
    return RenderImage(raster);
}

void CGraph::GetPictureRect(RECT& out) const {
    GetDecoratedBounds(out, CPictureRaster::AtScale(1.0f));
}

int CGraph::UpdateTexture(const CFrameRequest&) {
    if (!reRender && !textureModified) {
        if (!imageEffect)
            return 0;
        if (imageEffect->GetId() == kNoEffectId)
            return -1;
    }
    shrunkPicture.reset();
    if (!RastersAtScale() && pictureScale < 1.0f && picture && picture->HasPixels())
        shrunkPicture = ShrinkPicture(*picture, pictureScale);
    CArgbImage* shown = ShownPicture();
    const bool processed =
        imageEffect && imageEffect->GetId() != kNoEffectId && shown && shown->HasPixels();
    // A changed part of the picture is marked in its own pixels: an effect's
    // output or a shrunk copy places them elsewhere, so it goes whole.
    if (processed || shrunkPicture)
        texture.SetUpdateRect(0, 0, 0, 0);
    if (processed) {
        const CPixelSize size{shown->Width(), shown->Height()};
        imageEffect->Prepare(shown->Pixels(), size, 0);
        // A component of 0 (or less) keeps the picture's size on that axis.
        CPixelSize wanted = imageEffect->GetOutputSize();
        if (wanted.cx <= 0)
            wanted.cx = size.cx;
        if (wanted.cy <= 0)
            wanted.cy = size.cy;
        const RECT r = GrowRectToSize(shown->rect, wanted);
        CArgbImage processed(r);
        imageEffect->Process(shown->Pixels(), size, processed.Pixels(),
                             CPixelSize{processed.Width(), processed.Height()});
        // The texture's layout (padding, mipmaps) follows the output's size
        // from the first upload on, as it does for every later one.
        texture.SetImageRect(r, 1);
        texture.SetImage(processed.Pixels(), r.left, r.top, r.right, r.bottom, 1);
    } else if (shrunkPicture) {
        const RECT& r = shrunkPicture->rect;
        texture.SetImageRect(r, 1);
        texture.SetImage(shrunkPicture->Pixels(), r.left, r.top, r.right, r.bottom, 1);
    } else {
        UploadPicture();
    }
    TellScaledTexture();
    if (formEffect) {
        formEffect->SetModified(1);
        formEffect->SetSourceImage(shown);
    }
    reRender = 0;
    textureModified = 0;
    return 1;
}

void CGraph::TellScaledTexture() {
    // One texture holds the whole picture: a longer or taller one is
    // squeezed into it and drawn stretched back, blurred along that side.
    const RECT& r = texture.GetImageRect();
    const int largest = GetMaxTextureSize();
    const bool scaled =
        texture.GetTextureName() > 0 && (RectWidth(r) > largest || RectHeight(r) > largest);
    // Told at a scale, the picture is known too large at every larger one;
    // too large at a smaller scale (the canvas after a larger output) it
    // is told of again.
    const bool tell = scaled && (scaledTextureToldAt == 0.0f || pictureScale < scaledTextureToldAt);
    // Noted before the message: a message box may paint the canvas again
    // while it is open. A picture that fits at a smaller scale than the
    // one told of (the canvas between the frames of a larger output) has
    // not changed: only one that fits at that scale or a larger one is
    // told of again when it outgrows the texture.
    if (tell)
        scaledTextureToldAt = pictureScale;
    else if (!scaled && pictureScale >= scaledTextureToldAt)
        scaledTextureToldAt = 0.0f;
    if (!tell)
        return;
    const std::string size = std::to_string(RectWidth(r)) + " x " + std::to_string(RectHeight(r));
    ReportMessage("The figure " + typeName + " is drawn blurred: its picture of " + size +
                      " pixels is larger than the largest texture of " + std::to_string(largest) +
                      " x " + std::to_string(largest) + " pixels and is scaled down to fit.",
                  ReportKind::Warning,
                  typeName + ": picture " + size + ", largest texture " + std::to_string(largest));
}

void CGraph::SetEffectRenderFlags(const CFrameRequest& frame) {
    if (!formEffect)
        return;
    int flags = 0;
    if (frame.smoothing)
        flags |= 1;
    if (texture.GetMipmaps())
        flags |= 2;
    if (decorations && decorations->rasterMode == 3)
        flags |= 4;
    formEffect->SetRenderFlags(flags);
}

void CGraph::UpdateFormEffect(const CFrameRequest& frame) {
    if (!formEffect)
        return;
    formEffect->SetRect(texture.GetImageRect());
    CFPoint u, v;
    texture.GetTexCoordRange(u, v);
    formEffect->SetTexCoordRange(u.x, u.y, v.x, v.y);
    // A picture rasterised at another scale is drawn back down to canvas
    // units.
    CTransform2D drawn = transform;
    drawn.scale = drawn.scale * (1.0f / pictureScale);
    formEffect->SetTransform(drawn);
    formEffect->SetPictureScale(pictureScale);
    // The canvas-size rectangle stands for the picture as drawn only when
    // no image effect has remade it.
    const bool remade = !picture || !(picture->rect == texture.GetImageRect());
    formEffect->SetCanvasRect(remade ? RECT{0, 0, 0, 0} : canvasPictureRect);
    if (CMotionPathTrack* position = keyTracks.GetPositionTrack())
        formEffect->SetAnchor(position->GetDirectionAt(frame.frame));
    if (formEffect->ReadsOutline()) {
        effectOutline.Copy(GetDistortedShape());
        formEffect->SetShape(&effectOutline);
    }
    const int name = texture.GetTextureName();
    formEffect->SetTexture(name > 0 ? unsigned(name) : 0u);
    SetEffectRenderFlags(frame);
    formEffect->SetTimeline(
        startFrame, [this](int at) { return EffectTransformAt(at); },
        [this] { return EffectTimelineKeys(); });
    formEffect->Render(OpacityAlpha(opacity), frame);
}

CTransform2D CGraph::EffectTransformAt(int frame) {
    const CTransform2D kept = transform;
    keyTracks.ApplyTransform(frame, KeyMode::Evaluate);
    keyTracks.ApplyFormEffect(frame, KeyMode::Evaluate);
    CTransform2D at = transform;
    transform = kept;
    at.position += drawShift;
    at.scale = at.scale * (1.0f / pictureScale);
    return at;
}

std::vector<uint8_t> CGraph::EffectTimelineKeys() {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << pictureScale << drawShift.x << drawShift.y;
    keyTracks.Serialize(ar);
    return file.Detach();
}

void CGraph::PreparePicture(const CFrameRequest& frame) {
    RenderImageIfModified(frame);
}

void CGraph::FinishPrepare(const CFrameRequest& frame) {
    UpdateTexture(frame);
    prepared = 1;
}

void CGraph::SetImageEffectFrame(int frame) {
    if (imageEffect)
        imageEffect->SetFrame(int(std::clamp<int64_t>(int64_t(frame) - startFrame, 0,
                                                      std::numeric_limits<int32_t>::max())));
}

void CGraph::GoToFrame(int frame) {
    if (reRender && !IsInSpan(frame))
        return;
    SetImageEffectFrame(frame);
    if (formEffect && formEffect->MeshFollowsKeys())
        formEffect->SetModified(1);
    keyTracks.ApplyTransform(frame, KeyMode::Evaluate);
    keyTracks.ApplyOpacity(frame, KeyMode::Evaluate);
    keyTracks.ApplyFormEffect(frame, KeyMode::Evaluate);
    keyTracks.ApplyImageEffect(frame, KeyMode::Evaluate);
}

void CGraph::ApplyKeys(int frame, KeyMode mode) {
    if (!IsInSpan(frame))
        return;
    SetImageEffectFrame(frame);
    if (formEffect && formEffect->MeshFollowsKeys())
        formEffect->SetModified(1);
    keyTracks.ApplyTransform(frame, mode);
    keyTracks.ApplyOpacity(frame, mode);
    keyTracks.ApplyFormEffect(frame, mode);
    keyTracks.ApplyImageEffect(frame, mode);
    // Keys stored from the figure as it now stands: its mask editor follows.
    if (mode == KeyMode::Record && editState)
        editState->LoadMaskPath(false);
}

void CGraph::Tween(CGraph& from, CGraph& to, float t, int frame) {
    TweenAttributes(from, to, t, frame);
    if (from.typeName == to.typeName)
        Interpolate(from, to, t, 1);
}

void CGraph::TweenAttributes(CGraph& from, CGraph& to, float t, int frame) {
    opacity = (1.0f - t) * from.opacity + t * to.opacity;
    transform.Interpolate(from.transform, to.transform, t);
    startFrame = frame;
    endFrame = frame == std::numeric_limits<int32_t>::max() ? frame : frame + 1;
    ApplyKeys(frame, KeyMode::Record);
}

// Base record, in this order:
//   string type name
//   int32 selected, int32 start frame, int32 end frame, float32 opacity
//   the mask record (read from document version 10 on, always written)
//   int32 visible, int32 render mode, int32 form-effect id, int32 image-effect id
//   float32 x2 perspective, float32 x2 shear (read from version 30 on)
//   the transform (11 float32)
//   the form effect's own record, the image effect's own record
//   the outline shape, the decoration list
//   the seven key tracks in array order
void CGraph::Serialize(CArchive& ar) {
    const uint16_t version = GetDocumentVersion();
    if (ar.IsStoring()) {
        ar << typeName;
        ar << selected << startFrame << endFrame << opacity;
        mask.Serialize(ar);
        ar << int32_t(IsVisible()) << renderMode;
        ar << int32_t(formEffect ? formEffect->GetId() : kNoEffectId);
        ar << int32_t(imageEffect ? imageEffect->GetId() : kNoEffectId);
        ar << perspective << shear;
        transform.Serialize(ar);
        if (formEffect)
            formEffect->Serialize(ar);
        if (imageEffect)
            imageEffect->Serialize(ar);
        CShape none;
        (outline ? *outline : none).Serialize(ar);
        decorations->Serialize(ar);
        keyTracks.Serialize(ar);
        return;
    }
    // The tracks point into the effects and the edit state about to go.
    keyTracks.DeleteTracks();
    ReleaseOwned();
    ar >> typeName;
    ar >> selected >> startFrame >> endFrame >> opacity;
    if (version >= kFigureMaskSince)
        mask.Serialize(ar);
    int32_t formId = -1, imageId = -1;
    ar >> visible >> renderMode >> formId;
    formEffect = CreateFormEffectForLoad(formId, ar);
    ar >> imageId;
    if (version >= kFigureDistortionSince)
        ar >> perspective >> shear;
    imageEffect = CreateImageEffectForLoad(imageId, ar);
    outline = std::make_unique<CShape>();
    // Past a failure nothing more is read: an unknown effect's record has
    // no length to skip it by.
    if (ar.IsOk())
        transform.Serialize(ar);
    if (ar.IsOk())
        formEffect->Serialize(ar);
    if (ar.IsOk())
        imageEffect->Serialize(ar);
    if (ar.IsOk())
        outline->Serialize(ar);
    if (ar.IsOk())
        decorations->Serialize(ar);
    FinishLoad(ar);
}

void CGraph::FinishLoad(CArchive& ar) {
    formEffect->SetChangeCallback(&CFigureEditState::NotifyEffectChanged);
    RECT rect{0, 0, 0, 0};
    if (std::string why; ar.IsOk() && !CheckStoredGeometry(why))
        ar.Fail(why);
    if (picture)
        rect = picture->rect;
    else if (ar.IsOk())
        GetPictureRect(rect);
    texture.SetImageRect(rect, 1);
    formEffect->SetRect(texture.GetImageRect());
    formEffect->SetTransform(transform);
    CFPoint u, v;
    texture.GetTexCoordRange(u, v);
    formEffect->SetTexCoordRange(u.x, u.y, v.x, v.y);
    keyTracks.BuildTracks(this);
    if (ar.IsOk())
        keyTracks.Serialize(ar);
    BindEditState();
    SetModified(1);
    textureModified = 1;
}

bool CGraph::CopyFrom(CGraph& other) {
    const std::string kept = typeName;
    CMemFile stored;
    {
        CArchive out(&stored, CArchive::store);
        other.CGraph::Serialize(out);
    }
    CMemFile file(stored.Detach());
    bool ok = false;
    {
        // The record was written in this program's layout, whatever
        // document is being read around the copy.
        const CDocumentVersionScope version(GetProgramVersionHeader());
        CArchive in(&file, CArchive::load);
        CGraph::Serialize(in);
        ok = in.IsOk();
    }
    typeName = kept;
    return ok;
}

bool CGraph::HitTest(const POINT& point, const CViewTransform& view) {
    if (editState) {
        CFPoint handles[kHandlePointCount];
        editState->GetAllHandlePoints(handles, view);
        if (IsPointInCorners(handles, PointToFPoint(point)))
            return true;
    }
    if (!formEffect)
        return false;
    RECT canvas;
    view.MapRectToScreen(canvas, formEffect->GetBounds(transform));
    return PtInRect(canvas, point);
}

int CGraph::HitTestHandles(const POINT& point, const CViewTransform& view, int& index) {
    index = -1;
    if (!editState)
        return HitTest(point, view) ? kFigureHitBody : kFigureHitOutside;
    // A copy mapped to the canvas, so that the path itself keeps its scene
    // coordinates exactly.
    CBezierPath onCanvas;
    onCanvas.Copy(editState->motionPathEditor);
    CMatrix3 toWindow;
    view.BuildMatrix(toWindow);
    onCanvas.Transform(toWindow);
    int node = -1;
    const int pathHit = HitTestPathNodes(onCanvas, point, node);
    if (pathHit == kPathHitAnchor || pathHit == kPathHitHandle) {
        index = node;
        return pathHit;
    }
    CFPoint handles[kHandlePointCount];
    editState->GetAllHandlePoints(handles, view);
    for (int i = 0; i < kHandlePointCount; ++i) {
        const int reach = i == kPivotHandle ? kPivotReach : kHandleReach;
        if (IsInSquare(handles[i], reach, point)) {
            index = i;
            return kFigureHitHandle;
        }
    }
    return HitTest(point, view) ? kFigureHitBody : kFigureHitOutside;
}

void CGraph::DrawOutline(const CViewTransform& view) {
    if (!outline)
        return;
    CMatrix3 canvas;
    transform.BuildScreenMatrix(canvas, view);
    const CShape& shape = GetDistortedShape();
    std::vector<CFPoint> points;
    for (const auto& contour : shape.contours) {
        const CBezierNodeArray& nodes = contour->nodes;
        if (nodes.empty())
            continue;
        points.clear();
        points.push_back(nodes.front().anchor);
        const size_t segments = contour->closed ? nodes.size() : nodes.size() - 1;
        for (size_t i = 0; i < segments; ++i) {
            const CBezierNode& a = nodes[i];
            const CBezierNode& b = nodes[(i + 1) % nodes.size()];
            const CFPoint cubic[4] = {a.anchor, a.outHandle, b.inHandle, b.anchor};
            FlattenBezierSegment(cubic, points);
            points.push_back(b.anchor);
        }
        glBegin(GL_LINE_STRIP);
        for (const CFPoint& p : points) {
            const CFPoint q = canvas.MapPoint(p);
            glVertex2f(q.x, q.y);
        }
        glEnd();
    }
}
