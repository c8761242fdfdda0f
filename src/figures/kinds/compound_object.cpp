#include "figures/kinds/compound_object.h"

#include "effects/core/effect_ids.h"
#include "effects/core/form_effect.h"
#include "figures/animation/float_key_track.h"
#include "figures/animation/motion_path_track.h"
#include "figures/kinds/figure_factory.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/bicubic_patch.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_pass.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/premultiplied.h"
#include "foundation/io/archive.h"
#include "foundation/raster/argb_image.h"

#include <GL/gl.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace {

// Nesting depth of the compound records being read on this thread.
thread_local int loadingDepth = 0;

struct CLoadDepth {
    CLoadDepth() { ++loadingDepth; }
    ~CLoadDepth() { --loadingDepth; }
};

void MovePosition(CGraph& figure, const CFPoint& by) {
    figure.GetTransform().position += by;
}

// Moves the figure by shift into the frame whose origin is the group's
// top-left corner (into), or back out of it. The effects that replay the
// figure's past frames from its keys move with it, and by as much again as
// the figure stands off what its keys give at the frame the group draws
// (it was grouped standing at another frame, or moved since).
void ShiftIntoGroup(CGraph& figure, const CFPoint& shift, bool into, int drawnFrame) {
    if (!into) {
        MovePosition(figure, CFPoint(-shift.x, -shift.y));
        figure.SetDrawShift(CFPoint(0, 0));
        return;
    }
    CTransform2D& transform = figure.GetTransform();
    const CTransform2D standing = transform;
    figure.GetKeyTracks().ApplyTransform(drawnFrame, KeyMode::Evaluate);
    const CFPoint keyed = transform.position;
    transform = standing;
    MovePosition(figure, shift);
    figure.SetDrawShift(
        CFPoint(shift.x + standing.position.x - keyed.x, shift.y + standing.position.y - keyed.y));
}

void DrawChildren(const std::vector<CGraph*>& shown, const CFrameRequest& frame) {
    for (CGraph* child : shown) {
        const GLint filter = child->texture.GetMipmaps() ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        child->UpdateFormEffect(frame);
    }
    glFinish();
}

// The rectangle the figure's picture is made on, under its transform.
RECT PictureSceneBounds(CGraph& figure) {
    RECT picture;
    figure.GetPictureRect(picture);
    CMatrix3 m;
    figure.GetTransform().BuildMatrix(m);
    const CFPoint corners[4] = {m.MapPoint(CFPoint(float(picture.left), float(picture.top))),
                                m.MapPoint(CFPoint(float(picture.right), float(picture.top))),
                                m.MapPoint(CFPoint(float(picture.right), float(picture.bottom))),
                                m.MapPoint(CFPoint(float(picture.left), float(picture.bottom)))};
    const CFRect box = BoundingRectOfPoints(corners, 4);
    return RECT{RoundToInt32(box.left), RoundToInt32(box.top), RoundToInt32(box.right),
                RoundToInt32(box.bottom)};
}

// The bounds a group is fitted to. A figure without a form effect covers
// its picture's rectangle under its transform; taken from the figure's
// geometry rather than from the texture it drew last, they come out the
// same when the group is made and when it is read back (a figure read from
// a file has not drawn yet), so the group origin, and with it the place of
// the children in the group's picture, stays where it was.
RECT FittingBounds(CGraph& figure) {
    const CFormEffect* effect = figure.GetFormEffect();
    if (effect && effect->GetId() == kNoEffectId)
        return PictureSceneBounds(figure);
    // An effect that lays its mesh out through the camera of the frame it
    // draws in has no mesh before its first draw (a figure read from a
    // file): the picture's rectangle under the transform then, which is
    // where such a mesh lies while the effect leaves the figure flat.
    const RECT bounds = GetSceneBounds(figure);
    if (IsRectEmpty(bounds))
        return PictureSceneBounds(figure);
    return bounds;
}

// The transform that draws a child as the group draws it: the child's own,
// moved by -origin into the group's object space, then the group's. Exact
// when the group's scale is even on both axes (a turn and an uneven scale
// would need a shear).
CTransform2D ComposeWithGroup(const CTransform2D& child, const CTransform2D& group,
                              const POINT& origin) {
    CTransform2D out = child;
    out.scale = CFPoint(child.scale.x * group.scale.x, child.scale.y * group.scale.y);
    out.pivot = CFPoint(child.pivot.x * group.scale.x, child.pivot.y * group.scale.y);
    out.angle = child.angle + group.angle;
    CMatrix3 childMatrix, groupMatrix;
    child.BuildMatrix(childMatrix);
    group.BuildMatrix(groupMatrix);
    const CFPoint inScene = childMatrix.MapPoint(CFPoint(0, 0));
    const CFPoint target =
        groupMatrix.MapPoint(CFPoint(inScene.x - float(origin.x), inScene.y - float(origin.y)));
    out.position = CFPoint(0, 0);
    CMatrix3 placed;
    out.BuildMatrix(placed);
    const CFPoint at = placed.MapPoint(CFPoint(0, 0));
    out.position = CFPoint(target.x - at.x, target.y - at.y);
    return out;
}

} // namespace

RECT GetSceneBounds(CGraph& figure) {
    CFormEffect* effect = figure.GetFormEffect();
    if (!effect)
        return RECT{0, 0, 0, 0};
    if (!IsRectEmpty(effect->GetRect()))
        return effect->GetBounds(figure.GetTransform());
    // Not drawn yet, so the effect has no mesh: the picture's rectangle
    // under the transform, as the effect will draw it.
    return PictureSceneBounds(figure);
}

CCompoundObject::CCompoundObject() {
    typeName = "Compound";
}

CCompoundObject::~CCompoundObject() = default;

void CCompoundObject::SetChildren(std::vector<std::unique_ptr<CGraph>> list) {
    children = std::move(list);
    FitOutline();
}

std::vector<CGraph*> CCompoundObject::GetChildren() const {
    std::vector<CGraph*> out;
    for (const auto& child : children)
        out.push_back(child.get());
    return out;
}

std::vector<std::unique_ptr<CGraph>> CCompoundObject::ReleaseChildren() {
    return std::move(children);
}

std::unique_ptr<CShape> CCompoundObject::BuildFittedOutline(POINT& centre) const {
    RECT u{0, 0, 0, 0};
    for (const auto& child : children)
        UnionRect(u, u, FittingBounds(*child));
    u = RECT{u.left + 2, u.top + 2, u.right - 2, u.bottom - 2};
    CBezierPath rectangle;
    rectangle.CreateShape(kShapeRectangle, &u, 0);
    rectangle.SetClosed(1);
    auto shape = std::make_unique<CShape>();
    shape->AddPath(rectangle, 1);
    const RECT b = shape->CalcBounds();
    centre = POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    shape->Offset(float(-centre.x), float(-centre.y));
    shape->CalcBounds();
    return shape;
}

void CCompoundObject::FitOutline() {
    outline = BuildFittedOutline(groupOrigin);
    transform.position = PointToFPoint(groupOrigin);
    GetTimelineItem();
}

void CCompoundObject::PlaceChildrenAsShown() {
    for (const auto& child : children) {
        CKeyTrackSet& tracks = child->GetKeyTracks();
        // Every frame that holds a key of the position, scale or angle
        // track is keyed again with the placed transform there; all are
        // worked out before any is recorded, as recording one changes what
        // the tracks give between the others.
        std::set<int> frames;
        for (CKeyTrack* track : {static_cast<CKeyTrack*>(tracks.GetPositionTrack()),
                                 static_cast<CKeyTrack*>(tracks.GetScaleTrack()),
                                 static_cast<CKeyTrack*>(tracks.GetAngleTrack())}) {
            for (int i = 0; track && i < track->GetKeyCount(); ++i)
                frames.insert(track->GetKey(i)->GetTime());
        }
        CTransform2D& transform = child->GetTransform();
        const CTransform2D shown = ComposeWithGroup(transform, this->transform, groupOrigin);
        std::vector<std::pair<int, CTransform2D>> keyed;
        for (int frame : frames) {
            tracks.ApplyTransform(frame, KeyMode::Evaluate);
            keyed.emplace_back(frame, ComposeWithGroup(transform, this->transform, groupOrigin));
        }
        for (const auto& [frame, placed] : keyed) {
            transform = placed;
            tracks.ApplyTransform(frame, KeyMode::Record);
        }
        transform = shown;
    }
}

int CCompoundObject::PostLoad() {
    if (!outline || outline->contours.empty()) {
        FitOutline();
        return 1;
    }
    // The record holds the outline and the position (which a move after
    // grouping changed); only the group origin is not stored. A shape read
    // from a record has no bounds yet, and the picture is made on them.
    outline->CalcBounds();
    BuildFittedOutline(groupOrigin);
    GetTimelineItem();
    return 1;
}

int CCompoundObject::RenderPicture(const CFrameRequest& request, const CPictureRaster&) {
    if (!outline)
        return 0;
    const RECT local = outline->GetBounds();
    const RECT r{local.left + groupOrigin.x, local.top + groupOrigin.y, local.right + groupOrigin.x,
                 local.bottom + groupOrigin.y};
    const int width = RectWidth(r), height = RectHeight(r);
    if (width <= 0 || height <= 0)
        return 0;
    // The children draw into a frame whose origin is the group's top-left
    // corner.
    const CFPoint shift(float(-r.left), float(-r.top));
    std::vector<CGraph*> shown;
    for (const auto& child : children) {
        if (child->IsVisible())
            shown.push_back(child.get());
    }
    // The picture is made once and shown on every frame of the group: the
    // children draw at the group's first frame, not at the frame the
    // project happens to stand at, so that the picture is the same in the
    // window and in the headless renderer. They draw at canvas size into a
    // frame of the group's size, on the request's page.
    CFrameRequest frame = CFrameRequest::Output(width, height);
    frame.frame = startFrame;
    frame.tolerances = request.tolerances;
    frame.outputPage = request.outputPage;
    frame.smoothing = request.smoothing;
    for (CGraph* child : shown) {
        ShiftIntoGroup(*child, shift, true, startFrame);
        child->RenderImageIfModified(frame);
    }
    picture = std::make_unique<CArgbImage>(local);
    std::fill(picture->Row(0), picture->Row(0) + size_t(width) * size_t(height), 0u);
    {
        // The pass grows the off-screen surface to the group's size.
        const CGLPassScope pass(width, height);
        if (pass.IsReady()) {
            for (CGraph* child : shown) {
                child->SetTextureModified(1);
                child->UpdateTexture(frame);
            }
            // One pass in the frame's premultiplied state gives the group's
            // colour and coverage exactly; the picture holds straight colour.
            ApplyDrawState();
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            DrawChildren(shown, frame);
            ReadFramePixels(*picture);
            RestoreStraightBlend();
            glDisable(GL_TEXTURE_2D);
            UnpremultiplyPixels(picture->Pixels(), picture->Pixels(), picture->PixelCount());
        }
    }
    for (CGraph* child : shown)
        ShiftIntoGroup(*child, shift, false, startFrame);
    return 1;
}

void CCompoundObject::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << int32_t(children.size());
        for (const auto& child : children) {
            ar << child->GetTypeName();
            child->Serialize(ar);
        }
        CGraph::Serialize(ar);
        return;
    }
    const CLoadDepth depth;
    if (loadingDepth > kMaxGroupNesting) {
        ar.Fail("Compound: groups nested deeper than " + std::to_string(kMaxGroupNesting));
        return;
    }
    int32_t count = 0;
    ar >> count;
    // Each child holds at least its type name's length byte.
    if (!ar.CheckCount(count, 1, "Compound children"))
        return;
    std::vector<std::unique_ptr<CGraph>> read;
    for (int32_t i = 0; i < count; ++i) {
        std::string type;
        ar >> type;
        if (ar.IsBad())
            return;
        std::unique_ptr<CGraph> child = CreateObjectByType(type);
        if (!child) {
            ar.Fail("Compound child " + std::to_string(i) + ": unknown figure type \"" + type +
                    "\"");
            return;
        }
        child->Serialize(ar);
        if (ar.IsBad())
            return;
        child->PostLoad();
        read.push_back(std::move(child));
    }
    children = std::move(read);
    CGraph::Serialize(ar);
}

int GetGroupDepth(const CGraph& figure) {
    const auto* group = dynamic_cast<const CCompoundObject*>(&figure);
    if (!group)
        return 0;
    int deepest = 0;
    for (const CGraph* child : group->GetChildren())
        deepest = std::max(deepest, GetGroupDepth(*child));
    return deepest + 1;
}

void AlignObjects(const std::vector<CGraph*>& figures, int code, const POINT& canvasSize,
                  int frame) {
    if (figures.empty())
        return;
    RECT u{0, 0, canvasSize.x, canvasSize.y};
    if (figures.size() > 1) {
        u = RECT{0, 0, 0, 0};
        for (CGraph* figure : figures)
            UnionRect(u, u, GetSceneBounds(*figure));
    }
    for (CGraph* figure : figures) {
        const RECT b = GetSceneBounds(*figure);
        CFPoint move(0, 0);
        switch (code) {
        case 0:
            move.x = float(u.left - b.left);
            break;
        case 1:
            move.x = float(u.right - b.right);
            break;
        case 2:
            move.y = float(u.top - b.top);
            break;
        case 3:
            move.y = float(u.bottom - b.bottom);
            break;
        case 4:
            move.x = float((u.left + u.right) / 2 - (b.left + b.right) / 2);
            move.y = float((u.top + u.bottom) / 2 - (b.top + b.bottom) / 2);
            break;
        default:
            break;
        }
        MovePosition(*figure, move);
        figure->GetKeyTracks().ApplyTransform(frame, KeyMode::Record);
    }
}
