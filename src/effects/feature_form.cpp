/*
 * Deforms a picture by pairs of lines: the mesh is triangulated over the feature lines and shaped
 * by the form lines. Pairing works by index, so both sets need the same lines and point counts;
 * the listener methods repeat each structural edit on the other set and, through PropagateToKeys,
 * on the key frames. Feature lines flagged as mask also cut the picture's alpha into a texture of
 * its own. Edits mark the mesh or the mask stale, and Render refreshes the mask before it draws.
 */
#include "effects/feature_form.h"

#include "effects/core/canvas_window.h"
#include "effects/core/effect_ids.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/mesh/form_mesh_2d.h"
#include "foundation/mesh/triangulator.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Documents from this version on store the mask edge size.
constexpr uint16_t kEdgeSizeVersion = 26;

// Fills the closed outlines into a width x height coverage mask, even-odd,
// sampling each pixel at its centre.
std::vector<uint8_t> FillOutlines(const std::vector<const CFeatureLine*>& outlines, int width,
                                  int height, float dx, float dy) {
    // The outlines share one crossing list per row, so an outline inside another cuts a hole in
    // it.
    std::vector<uint8_t> mask(size_t(width) * size_t(height), 0);
    std::vector<float> crossings;
    for (int y = 0; y < height; ++y) {
        const float sy = float(y) + 0.5f + dy;
        crossings.clear();
        for (const CFeatureLine* line : outlines) {
            const auto& p = line->points;
            for (size_t i = 0; i < p.size(); ++i) {
                const CFPoint& a = p[i];
                // The last point joins back to the first, whether or not the line is flagged
                // closed.
                const CFPoint& b = p[(i + 1) % p.size()];
                // An edge counts only when its ends lie on different sides of sy, with a point
                // exactly on sy taken as above. A shared vertex is thus not counted twice along
                // one slope, and level edges drop out before the division below.
                if ((a.y <= sy) == (b.y <= sy))
                    continue;
                crossings.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // A pixel is filled when its centre lies in the span. With dx = 0, crossings 2.2 and
            // 5.7 give x0 = 2 and x1 = 6, so pixels 2 to 5, whose centres run from 2.5 to 5.5.
            const int x0 = std::max(0, int(std::ceil(crossings[i] - dx - 0.5f)));
            const int x1 = std::min(width, int(std::ceil(crossings[i + 1] - dx - 0.5f)));
            for (int x = x0; x < x1; ++x)
                mask[size_t(y) * size_t(width) + size_t(x)] = 255;
        }
    }
    return mask;
}

// Three box passes each way: close to a Gaussian of the radius.
void BlurMask(std::vector<uint8_t>& mask, int width, int height, int radius) {
    if (radius <= 0 || width <= 0 || height <= 0)
        return;
    // The box reaches r to each side: radius 10 gives r = 5, a window of 11 samples.
    const int r = std::max(1, radius / 2);
    std::vector<int> line;
    const auto pass = [&](int count, int length, auto at) {
        for (int c = 0; c < count; ++c) {
            // The row or column is copied out first because the result is written over its own
            // source.
            line.assign(size_t(length), 0);
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = at(c, i);
            int sum = 0;
            // Samples past either end repeat the edge value, so a fully covered mask stays at 255
            // up to its border.
            for (int i = -r; i <= r; ++i)
                sum += line[size_t(std::clamp(i, 0, length - 1))];
            for (int i = 0; i < length; ++i) {
                at(c, i) = uint8_t(sum / (2 * r + 1));
                // The window slides on by one: sample i + r + 1 enters and i - r leaves, so the
                // cost per pixel does not grow with the radius.
                sum += line[size_t(std::min(i + r + 1, length - 1))];
                sum -= line[size_t(std::max(i - r, 0))];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(height, width, [&](int row, int x) -> uint8_t& {
            return mask[size_t(row) * size_t(width) + size_t(x)];
        });
        pass(width, height, [&](int column, int y) -> uint8_t& {
            return mask[size_t(y) * size_t(width) + size_t(column)];
        });
    }
}

} // namespace

int CFeatureFormKey::GetId() const {
    return kFeatureFormEffectId;
}

void CFeatureFormKey::CopyFrom(const CEffectParam& other) {
    // A parameter of another type is ignored and leaves this key as it was.
    if (const auto* o = dynamic_cast<const CFeatureFormKey*>(&other))
        CFeatureLines::operator=(*o);
}

int CFeatureFormKey::IsEqual(const CEffectParam& other) const {
    const auto* o = dynamic_cast<const CFeatureFormKey*>(&other);
    return o && CFeatureLines::IsEqual(*o) ? 1 : 0;
}

void CFeatureFormKey::Interpolate(const CEffectParam& a, const CEffectParam& b, float t) {
    const auto* ka = dynamic_cast<const CFeatureFormKey*>(&a);
    const auto* kb = dynamic_cast<const CFeatureFormKey*>(&b);
    if (!ka || !kb)
        return;
    // The sets' own edit state survives the blend.
    const int keepMode = mode;
    CFeatureLines::Interpolate(*ka, *kb, t);
    mode = keepMode;
}

CFeatureFormEffect::CFeatureFormEffect() {
    modified = 1;
    // Both sets point at the same selection, so a pick names the same line and point index in each
    // of them.
    for (CFeatureLines* set : {&featureLines, static_cast<CFeatureLines*>(&formKey)}) {
        set->SetSelection(&selection);
        set->SetListener(this);
        set->SetMode(editMode);
    }
    maskedTexture.SetPremultiplied(true);
}

CFeatureFormEffect::~CFeatureFormEffect() {
    // The sets must let go of the shared selection before it is destroyed along with this object.
    featureLines.SetSelection(nullptr);
    formKey.SetSelection(nullptr);
}

int CFeatureFormEffect::GetId() const {
    return kFeatureFormEffectId;
}

void CFeatureFormEffect::SetRect(const RECT& r) {
    const bool changed = r.left != rect.left || r.top != rect.top || r.right != rect.right ||
                         r.bottom != rect.bottom;
    rect = r;
    featureLines.SetRect(r);
    formKey.SetRect(r);
    // BuildMask scales the lines by rect, so a mask made for another rect no longer fits.
    if (changed)
        maskValid = false;
}

void CFeatureFormEffect::SetTransform(const CTransform2D& t) {
    transform = t;
    featureLines.SetTransform(t);
    formKey.SetTransform(t);
}

void CFeatureFormEffect::SetSourceImage(CArgbImage* image) {
    if (image != sourceImage)
        maskValid = false;
    sourceImage = image;
    // The picture's pixels may have changed under the same pointer.
    if (modified)
        maskValid = false;
}

void CFeatureFormEffect::SetEditTarget(int target) {
    // Any value other than kFormTarget selects the feature lines.
    editTarget = target == kFormTarget ? kFormTarget : kFeatureTarget;
}

void CFeatureFormEffect::SetEditMode(int mode) {
    editMode = std::clamp(mode, 0, 2);
    featureLines.SetMode(editMode);
    formKey.SetMode(editMode);
}

namespace {

// A canvas drag on one of the sets. It keeps its own copy of the view,
// which the line session maps every move through.
class CFeatureFormDrag final : public CEffectDrag {
public:
    CFeatureFormDrag(CFeatureLines& set, uint32_t flags, const CViewTransform& view,
                     const POINT& point, int (*changed)())
        : m_view(view), m_last(point) {
        CFeatureEditSpace space;
        // The session keeps a pointer to the view, so it gets the member copy, which lives as long
        // as the drag, and not the caller's reference.
        space.view = &m_view;
        space.changed = changed;
        m_drag = FeatureLinesPress(set, flags, point, space);
    }
    ~CFeatureFormDrag() override {
        if (!m_drag)
            return;
        // The canvas draws a line in one drag: the release ends it.
        if (m_drag->TakesPresses())
            m_drag->Finish(false);
        else
            m_drag->Release(m_last);
    }
    void MoveTo(const POINT& point) override {
        // The destructor receives no point of its own, so the last one seen is kept for its
        // Release. It starts as the press point, which covers a click without a move.
        m_last = point;
        if (m_drag)
            m_drag->MoveTo(point);
    }

private:
    // Declared before m_drag so that it is destroyed after it, as the line session refers to this
    // view.
    CViewTransform m_view;
    POINT m_last;
    std::unique_ptr<CFeatureLineDrag> m_drag;
};

} // namespace

std::unique_ptr<CEffectDrag>
CFeatureFormEffect::BeginDrag(uint32_t flags, const CViewTransform& view, const POINT& point) {
    CFeatureLines& set = Edited();
    set.SetTransform(transform);
    // The mask is cut from the feature lines alone, so dragging form lines leaves it valid.
    if (editTarget == kFeatureTarget)
        maskValid = false;
    return std::make_unique<CFeatureFormDrag>(set, flags, view, point, changeCallback);
}

bool CFeatureFormEffect::ToggleSelectedLine(bool mask) {
    if (selection.picks.empty())
        return false;
    CFeatureLines& set = Edited();
    CFeatureLineHit hit;
    // Only the first pick is acted on, and its indices are checked because the lines may have
    // changed since it was made.
    hit.line = selection.picks[0].line;
    hit.point = selection.picks[0].point;
    if (hit.line < 0 || hit.line >= int(set.lines.size()) || hit.point < 0 ||
        hit.point >= int(set.lines[size_t(hit.line)].points.size()))
        return false;
    CFeatureLine& line = set.lines[size_t(hit.line)];
    if (mask) {
        line.mask = line.mask ? 0 : 1;
        // OnMaskChanged writes the flag to both sets and passes it on to the key frames.
        OnMaskChanged(hit.line, line.mask);
    } else if (line.closed) {
        CFeatureLines::OpenAt(line, hit.point);
        // hit still holds the index from before the opening, which the other set and the key
        // frames need in order to open at the same point. Only afterwards does the pick move to
        // point 0.
        OnClosedChanged(set, hit, 0);
        selection.picks = {{hit.line, 0}};
    } else {
        line.closed = 1;
        OnClosedChanged(set, hit, 1);
    }
    OnLinesChanged();
    return true;
}

int CFeatureFormEffect::OnSetCursor(ICanvasWindow& window, const POINT& point) {
    CFeatureEditSpace space;
    space.view = &window.GetView();
    return FeatureLinesCursor(Edited(), point, space) ? 1 : 0;
}

void CFeatureFormEffect::DrawOverlay(const CViewTransform& view) {
    CFeatureLines& set = Edited();
    // The set gets the effect's current transform first, so the lines are drawn where the figure
    // is.
    set.SetTransform(transform);
    DrawFeatureLinesGL(set, view);
}

std::unique_ptr<CFormMesh> CFeatureFormEffect::CreateRenderer() {
    const CFeatureLine border = CFeatureLine::Border(rect);
    const bool undeformed = wantUndeformed;
    CFeatureLines source, target;
    featureLines.CopyLinesOut(source.lines);
    // With the source used as its own target the lines cause no displacement.
    if (undeformed)
        target.lines = source.lines;
    else
        formKey.CopyLinesOut(target.lines);
    // Form lines of another structure cannot be paired with the feature
    // lines: the figure shows undeformed until they agree again.
    bool same = target.lines.size() == source.lines.size();
    for (size_t i = 0; same && i < source.lines.size(); ++i)
        same = source.lines[i].points.size() == target.lines[i].points.size();
    if (!same)
        target.lines = source.lines;
    // The border joins both sets unchanged and at the same index, after the comparison, so the
    // mesh reaches the edges of rect and those edges stay in place.
    source.lines.push_back(border);
    target.lines.push_back(border);
    CTriangulator triangulator;
    // The triangles are found on the undeformed lines; BuildMesh then receives both sets, whose
    // points must match one to one.
    triangulator.SetInput(source);
    triangulator.Triangulate();
    auto built = std::make_unique<CFormMesh2D>();
    triangulator.BuildMesh(target, source, *built, rect, texU0, texU1, texV0, texV1);
    // Remembers which variant was built, so that NeedsRebuild notices when a frame asks for the
    // other one.
    meshUndeformed = undeformed;
    rebuildMesh = 0;
    return built;
}

bool CFeatureFormEffect::NeedsRebuild() const {
    return modified != 0 || rebuildMesh != 0 || meshUndeformed != wantUndeformed;
}

void CFeatureFormEffect::BuildMask() {
    // Set before the early returns, so a picture without mask lines counts as done and is not
    // tried again on each frame. The empty maskImage then tells DrawMesh to use the plain picture.
    maskValid = true;
    maskedUploaded = false;
    maskImage = CArgbImage();
    if (!sourceImage || !sourceImage->HasPixels())
        return;
    std::vector<CFeatureLine> lines;
    featureLines.CopyLinesOut(lines);
    // These point into lines, which must not grow or shrink from here on; the scaling below
    // changes the points in place and so reaches the outlines too.
    std::vector<const CFeatureLine*> outlines;
    for (const CFeatureLine& line : lines)
        if (line.mask && line.points.size() >= 3)
            outlines.push_back(&line);
    if (outlines.empty())
        return;
    const int w = sourceImage->Width(), h = sourceImage->Height();
    // The lines lie in rect's coordinates; the picture spans rect.
    const float sx = rect.right > rect.left ? float(w) / float(rect.right - rect.left) : 1.0f;
    const float sy = rect.bottom > rect.top ? float(h) / float(rect.bottom - rect.top) : 1.0f;
    for (CFeatureLine& line : lines)
        for (CFPoint& p : line.points)
            p = CFPoint((p.x - float(rect.left)) * sx, (p.y - float(rect.top)) * sy);
    std::vector<uint8_t> cover = FillOutlines(outlines, w, h, 0, 0);
    // An edge size of 0 or -1 leaves the outline hard.
    BlurMask(cover, w, h, maskEdgeSize);
    maskImage = CArgbImage(sourceImage->rect);
    const uint32_t* in = sourceImage->Pixels();
    uint32_t* out = maskImage.Pixels();
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        // Only the alpha is scaled: 200 under a coverage of 127 becomes 25400 / 255 = 99, rounded
        // down.
        const uint32_t a = (in[i] >> 24) * cover[i] / 255;
        out[i] = (in[i] & 0x00FFFFFF) | (a << 24);
    }
}

void CFeatureFormEffect::Render(int alpha, const CFrameRequest& request) {
    // Set before the mesh is drawn, because NeedsRebuild and CreateRenderer both go by it.
    wantUndeformed = ShowsUndeformed(request);
    if (!maskValid)
        BuildMask();
    // The upload happens once per built mask; BuildMask clears maskedUploaded to ask for the next
    // one.
    if (maskImage.HasPixels() && !maskedUploaded) {
        maskedTexture.Release();
        maskedTexture.SetMipmaps(request.smoothing ? 1 : 0);
        maskedTexture.SetImage(maskImage.Pixels(), 0, 0, maskImage.Width(), maskImage.Height(), 1);
        maskedUploaded = true;
        // What was recorded with the previous texture must not be replayed after the upload.
        listBase.Invalidate();
    }
    RenderMeshList(alpha, request);
}

void CFeatureFormEffect::DrawMesh(uint32_t colour) {
    // Without a mask, a texture or a mesh the base class draws the ordinary picture.
    if (!maskImage.HasPixels() || maskedTexture.GetTextureName() < 0 || !mesh) {
        CFormEffect::DrawMesh(colour);
        return;
    }
    // The masked copy has a texture of its own size: its coordinates are
    // the figure's mapped onto its range.
    CFPoint u, v;
    maskedTexture.GetTexCoordRange(u, v);
    auto* flat = dynamic_cast<CFormMesh2D*>(mesh.get());
    if (!flat) {
        CFormEffect::DrawMesh(colour);
        return;
    }
    // The coordinates are changed on a copy, because the kept mesh must go on holding the
    // picture's own range for later draws.
    CFormMesh2D copy = *flat;
    const float du = texU1 - texU0, dv = texV1 - texV0;
    for (CFormMeshVertex& vx : copy.Vertices()) {
        // s is the position within the picture's range, 0 to 1. With a range of 0 to 0.5 a
        // coordinate of 0.25 gives s = 0.5, and a masked range of 0 to 0.8 turns that into 0.4. u
        // and v each hold a start in x and an end in y.
        const float s = du != 0 ? (vx.texCoord.x - texU0) / du : 0;
        const float t = dv != 0 ? (vx.texCoord.y - texV0) / dv : 0;
        vx.texCoord = CFPoint(u.x + s * (u.y - u.x), v.x + t * (v.y - v.x));
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(maskedTexture.GetTextureName()));
    // The texture's own filters: without them a texture without mipmaps is
    // incomplete and draws as plain colour.
    const GLint filter = maskedTexture.GetMipmaps() ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    copy.Render(colour);
}

int64_t CFeatureFormEffect::ListContent(uint32_t colour) const {
    // The colour fills the low 32 bits and the texture name plus one the high ones, so a change of
    // either gives another value: name 5 puts 6 there, and -1 puts 0.
    return int64_t(colour) | (int64_t(maskedTexture.GetTextureName() + 1) << 32);
}

void CFeatureFormEffect::Serialize(CArchive& ar) {
    featureLines.Serialize(ar);
    formKey.Serialize(ar);
    if (ar.IsStoring()) {
        ar << maskEdgeSize;
        return;
    }
    // Older documents hold no edge size and keep -1, which BlurMask treats as no blur.
    maskEdgeSize = -1;
    if (GetDocumentVersion() >= kEdgeSizeVersion)
        ar >> maskEdgeSize;
    // A blur wider than any picture is no edge but a haze.
    maskEdgeSize = std::clamp(maskEdgeSize, -1, 100);
    // The picks are indices into the lines just replaced, so they cannot outlive the load.
    selection.picks.clear();
    maskValid = false;
    modified = 1;
}

CEffectParamDlg* CFeatureFormEffect::CreateParamDialog(void* parent) {
    CEffectParamDlg* dlg = CreateEffectDialog(EEffectKind::Form, GetId(), parent);
    if (dlg)
        paramDlg.Bind(*dlg, this, nullptr, GetId());
    return dlg;
}

void CFeatureFormEffect::DeleteSelected() {
    // Both sets and then the key frames delete by the same picks, so the selection may be cleared
    // only after all of them are done.
    featureLines.DeleteSelectedPoints();
    formKey.DeleteSelectedPoints();
    PropagateToKeys(kPointsDeleted);
    selection.picks.clear();
    maskValid = false;
    rebuildMesh = 1;
}

void CFeatureFormEffect::ResetDeform() {
    // Copies the feature lines whole, structure included, so the two sets pair up again and the
    // figure shows no deformation.
    static_cast<CFeatureLines&>(formKey) = featureLines;
    modified = 1;
}

void CFeatureFormEffect::ResetSelectedPoints() {
    for (const auto& pick : selection.picks) {
        const CFPoint* from = featureLines.PointAt(pick.line, pick.point);
        CFPoint* to = formKey.PointAt(pick.line, pick.point);
        // A pick that is missing from either set is skipped.
        if (from && to)
            *to = *from;
    }
    OnLinesChanged();
}

// Repeats the last edit on the key frames. The callers first store what it reads: the line and
// point index, the flag, the inserted point and whether a line was appended or dropped.
void CFeatureFormEffect::PropagateToKeys(int kind) {
    if (!keyFrames)
        return;
    for (CFeatureLines* keySet : keyFrames()) {
        // The form set being edited may be in the list itself; it already has the change and must
        // not get it twice.
        if (!keySet || keySet == &formKey)
            continue;
        auto& lines = keySet->lines;
        const bool validLine = lastLine >= 0 && lastLine < int(lines.size());
        switch (kind) {
        case kFeatureLineAdded:
        case kFormLineAdded: {
            const CFeatureLines& sender =
                kind == kFeatureLineAdded ? featureLines : static_cast<CFeatureLines&>(formKey);
            // While a line is being drawn this runs repeatedly: the first call appends a copy of
            // the line and later ones overwrite it, so the key gains one line and not one per
            // call. A dropped line is taken off the end again.
            if (lineDropped) {
                if (!lines.empty())
                    lines.pop_back();
            } else if (lineAppended || lines.empty()) {
                if (!sender.lines.empty())
                    lines.push_back(sender.lines.back());
            } else if (!sender.lines.empty()) {
                lines.back() = sender.lines.back();
            }
            break;
        }
        case kPointInserted:
            if (validLine)
                CFeatureLines::InsertPoint(lines[size_t(lastLine)], lastPoint, insertedPoint);
            break;
        case kPointsDeleted: {
            CFeatureLineSelection* old = keySet->GetSelection();
            // The key borrows the effect's selection so that it deletes the same points, then gets
            // its own back.
            keySet->SetSelection(&selection);
            keySet->DeleteSelectedPoints();
            keySet->SetSelection(old);
            break;
        }
        case kClosedChanged:
            if (validLine) {
                if (lastFlag)
                    lines[size_t(lastLine)].closed = 1;
                else
                    CFeatureLines::OpenAt(lines[size_t(lastLine)], lastPoint);
            }
            break;
        case kMaskChanged:
            if (validLine)
                lines[size_t(lastLine)].mask = lastFlag != 0;
            break;
        default:
            break;
        }
    }
}

void CFeatureFormEffect::OnDeleteRequest() {
    // The delete runs through the page, which records it as one undo step.
    if (!paramDlg.Get())
        return;
    DeleteSelected();
    OnLinesChanged();
}

void CFeatureFormEffect::OnPointInserted(CFeatureLines& set, const CFeatureLineHit& hit) {
    lastLine = hit.line;
    lastPoint = hit.point;
    insertedPoint = hit.nearest;
    CFeatureLines& other = Other(set);
    // The sending set already has the point; the other receives it at the same index, which keeps
    // the point counts equal for CreateRenderer.
    if (hit.line >= 0 && hit.line < int(other.lines.size()))
        CFeatureLines::InsertPoint(other.lines[size_t(hit.line)], hit.point, hit.nearest);
    PropagateToKeys(kPointInserted);
    rebuildMesh = 1;
}

void CFeatureFormEffect::OnClosedChanged(CFeatureLines& set, const CFeatureLineHit& hit,
                                         int closed) {
    lastLine = hit.line;
    lastPoint = hit.point;
    lastFlag = closed;
    CFeatureLines& other = Other(set);
    if (hit.line >= 0 && hit.line < int(other.lines.size())) {
        CFeatureLine& line = other.lines[size_t(hit.line)];
        // Closing only sets the flag, while opening also needs the point at which the line is to
        // be cut.
        if (closed)
            line.closed = 1;
        else
            CFeatureLines::OpenAt(line, hit.point);
    }
    PropagateToKeys(kClosedChanged);
    modified = 1;
}

void CFeatureFormEffect::OnMaskChanged(int line, int mask) {
    // Each set is checked by itself, as their line counts can differ for a while.
    if (line >= 0 && line < int(featureLines.lines.size()))
        featureLines.lines[size_t(line)].mask = mask;
    if (line >= 0 && line < int(formKey.lines.size()))
        formKey.lines[size_t(line)].mask = mask;
    lastLine = line;
    lastFlag = mask;
    maskValid = false;
    PropagateToKeys(kMaskChanged);
    modified = 1;
}

void CFeatureFormEffect::OnLinesChanged() {
    modified = 1;
    rebuildMesh = 1;
    featureLines.SetMode(editMode);
    formKey.SetMode(editMode);
    if (changeCallback)
        changeCallback();
}

void CFeatureFormEffect::OnLineFinished() {
    // Finishing a line leaves the drawing mode after that one line, and only while the edit is
    // shown.
    if (!editShown || editMode != CFeatureLines::kNewLines)
        return;
    SetEditMode(CFeatureLines::kModifyLines);
    if (structureChanged)
        structureChanged();
}

void CFeatureFormEffect::OnLineAdded(CFeatureLines& set) {
    rebuildMesh = 1;
    // Both flags are cleared first because PropagateToKeys reads them, and values from an earlier
    // call would append or drop a line in the keys.
    lineAppended = 0;
    lineDropped = 0;
    CFeatureLines& other = Other(set);
    // Comparing the counts tells what happened: with 3 lines here and 2 there a line is new, with
    // 2 and 3 one was taken away, and with equal counts the last line was only extended or moved.
    if (other.lines.size() < set.lines.size()) {
        other.lines.emplace_back();
        lineAppended = 1;
    } else if (other.lines.size() > set.lines.size()) {
        other.lines.pop_back();
        lineDropped = 1;
    }
    // After a drop the last line is an older one, and copying it would wipe out the deformation
    // held by the other set.
    if (!lineDropped && !set.lines.empty())
        other.lines.back() = set.lines.back();
    PropagateToKeys(&set == &featureLines ? kFeatureLineAdded : kFormLineAdded);
    // Form lines do not shape the mask, so only a new feature line makes it stale.
    if (&set == &featureLines)
        maskValid = false;
    if (structureChanged)
        structureChanged();
}
