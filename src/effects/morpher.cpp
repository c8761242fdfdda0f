/*
 * Morphs between two pictures by warping each over a triangle mesh whose corners follow blended
 * feature lines. Render draws the figure's picture first and then, unless the Warp flag is set,
 * the destination over it with an opacity that grows as the progress falls. The blend pairs lines
 * and points by index, so the listener methods repeat an added line or inserted point in the other
 * set, and both sets share one selection. The destination file is read lazily: destinationRead
 * says whether it was tried, not whether it succeeded.
 */
#include "effects/morpher.h"

#include "effects/core/effect_ids.h"
#include "effects/core/feature_line_edit.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/archive.h"
#include "foundation/io/report.h"
#include "foundation/mesh/triangulator.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// The feature lines live in coordinates that start at the picture's corner, so only the size of a
// rectangle matters to them.
RECT AtOrigin(const RECT& r) {
    return RECT{0, 0, r.right - r.left, r.bottom - r.top};
}

} // namespace

int CMorpherKey::GetId() const {
    return kMorpherEffectId;
}

void CMorpherKey::CopyFrom(const CEffectParam& other) {
    if (const auto* o = dynamic_cast<const CMorpherKey*>(&other))
        progress = o->progress;
}

int CMorpherKey::IsEqual(const CEffectParam& other) const {
    const auto* o = dynamic_cast<const CMorpherKey*>(&other);
    return o && std::fabs(progress - o->progress) < 0.0001f ? 1 : 0;
}

// A key of another type on either side leaves the progress as it was.
void CMorpherKey::Interpolate(const CEffectParam& a, const CEffectParam& b, float t) {
    const auto* ka = dynamic_cast<const CMorpherKey*>(&a);
    const auto* kb = dynamic_cast<const CMorpherKey*>(&b);
    if (ka && kb)
        progress = (1 - t) * ka->progress + t * kb->progress;
}

void CMorpherKey::Serialize(CArchive& ar) {
    int32_t id = kMorpherEffectId;
    if (ar.IsStoring()) {
        ar << id << progress;
        return;
    }
    ar >> id >> progress;
    // A NaN or infinity from the stream would spread into the blend position and every mesh
    // corner.
    if (!std::isfinite(progress))
        progress = 0;
}

CMorpherEffect::CMorpherEffect() {
    for (CFeatureLines* set : {&figureLines, &destinationLines}) {
        set->SetSelection(&selection);
        set->SetListener(this);
        set->SetMode(CFeatureLines::kModifyLines);
    }
    destinationTexture.SetPremultiplied(true);
}

CMorpherEffect::~CMorpherEffect() {
    figureLines.SetSelection(nullptr);
    destinationLines.SetSelection(nullptr);
}

int CMorpherEffect::GetId() const {
    return kMorpherEffectId;
}

void CMorpherEffect::SetRect(const RECT& r) {
    const RECT old = rect;
    rect = r;
    // A mere move leaves the lines alone, because they are relative to the picture's corner. The
    // last test lets the first call through even at equal size, while the figure lines have no
    // rectangle yet.
    if (r.right - r.left == old.right - old.left && r.bottom - r.top == old.bottom - old.top &&
        figureLines.GetRect().right > figureLines.GetRect().left)
        return;
    // The lines are measured against the rectangle they were last fitted to; before any fit, the
    // previous picture size stands in.
    const RECT reference = figureLines.GetRect().right > figureLines.GetRect().left
                               ? figureLines.GetRect()
                               : AtOrigin(old);
    const RECT now = AtOrigin(r);
    // Nothing to stretch from or to: the lines stay where they are.
    const bool stretch = reference.right > reference.left && reference.bottom > reference.top &&
                         now.right > now.left && now.bottom > now.top;
    for (CFeatureLines* set : {&figureLines, &destinationLines}) {
        if (stretch) {
            // Normalising by the old size must come before scaling by the new: going from 100 to
            // 200 wide takes x = 50 through 0.5 to 100. Both sets get the same stretch and so stay
            // matched.
            set->NormalizeToRect(reference);
            set->DenormalizeFromRect(now);
        }
        set->SetRect(now);
    }
}

std::unique_ptr<CFormMesh2D> CMorpherEffect::BuildMorphMesh(const CFeatureLines& textureLines,
                                                            float t, float u0, float u1, float v0,
                                                            float v1) const {
    // The sets are blended in their own coordinates and copied out to rect, where the border
    // already lies.
    const CFeatureLine border = CFeatureLine::Border(rect);
    CFeatureLines mid, current;
    mid.Interpolate(figureLines, destinationLines, 0.5f);
    current.Interpolate(figureLines, destinationLines, t);
    CFeatureLines midOut, currentOut, textureOut;
    mid.CopyLinesOutAt(midOut.lines, rect);
    current.CopyLinesOutAt(currentOut.lines, rect);
    textureLines.CopyLinesOutAt(textureOut.lines, rect);
    // Sets of another line structure than the texture set would pair the
    // wrong points: the texture set's own lines stand in for them.
    if (midOut.lines.size() != textureOut.lines.size())
        midOut.lines = textureOut.lines;
    if (currentOut.lines.size() != textureOut.lines.size())
        currentOut.lines = textureOut.lines;
    // Added only after the counts are made equal, so the border has the same last index in all
    // three sets. Being the same line in each, it also keeps the mesh's edge on the picture's
    // rectangle.
    for (CFeatureLines* out : {&midOut, &currentOut, &textureOut})
        out->lines.push_back(border);
    CTriangulator triangulator;
    triangulator.SetInput(midOut);
    triangulator.Triangulate();
    auto built = std::make_unique<CFormMesh2D>();
    // The triangles come from the halfway lines alone; currentOut says where their corners are
    // drawn and textureOut which part of the picture they show.
    triangulator.BuildMesh(currentOut, textureOut, *built, rect, u0, u1, v0, v1);
    return built;
}

std::unique_ptr<CFormMesh> CMorpherEffect::CreateRenderer() {
    // t runs against the progress: 100 percent gives 0, the figure's lines, and 25 percent gives
    // 0.75, near the destination's.
    return BuildMorphMesh(figureLines, 1.0f - key.progress * 0.01f, texU0, texU1, texV0, texV1);
}

bool CMorpherEffect::LoadDestinationImage() {
    // Set before the read can fail, so a missing file is not opened again on each frame. A new
    // source image, a load from the stream or a new path brings the next try.
    destinationRead = true;
    destinationImage = CArgbImage();
    if (destinationPath.empty())
        return false;
    // A file that is not found keeps its stored path: the project must not
    // forget which picture it wants.
    const std::string found = ResolveImagePath(destinationPath);
    if (!found.empty())
        destinationPath = found;
    const auto fail = [this](const std::string& text, const std::string& detail) {
        // A missing picture is told once, not on every frame drawn.
        if (reportedPath != destinationPath) {
            reportedPath = destinationPath;
            ReportMessage(destinationPath + text, ReportKind::Warning, detail);
        }
        return false;
    };
    CImageFileReader reader;
    int x = 0, y = 0, w = 0, h = 0;
    if (!reader.Open(destinationPath) || !reader.GetInfo(x, y, w, h) || w <= 0 || h <= 0)
        return fail(" could not read!", reader.GetError());
    CArgbImage picture(RECT{0, 0, w, h});
    if (!picture.HasPixels() || !reader.ReadPixels(picture.Pixels(), w, h))
        return fail(" could not load!", reader.GetError());
    reader.Close();
    // After a success, a later failure of the same path is news again and gets reported.
    reportedPath.clear();
    // Without a usable source there is no size to match, and the picture keeps its own.
    if (sourceImage && sourceImage->Width() > 0 && sourceImage->Height() > 0 &&
        (sourceImage->Width() != w || sourceImage->Height() != h)) {
        CArgbImage scaled(sourceImage->rect);
        picture.ScaleInto(scaled);
        destinationImage = std::move(scaled);
    } else {
        destinationImage = std::move(picture);
    }
    return destinationImage.HasPixels();
}

const CArgbImage* CMorpherEffect::GetDestinationPicture() {
    if (!destinationRead)
        LoadDestinationImage();
    return destinationImage.HasPixels() ? &destinationImage : sourceImage;
}

void CMorpherEffect::SetSourceImage(CArgbImage* image) {
    const bool changed = image != sourceImage;
    sourceImage = image;
    // The same pointer still counts as a change while modified is set, since its pixels or size
    // may differ.
    if (changed || modified) {
        // The destination is held at the source's size: read it again.
        destinationRead = false;
        destinationTexture.Release();
    }
}

void CMorpherEffect::SetDestinationImage(const std::string& path) {
    destinationPath = path;
    // Choosing the same broken file again should report it again. The load below sets
    // destinationRead, so it is the released texture that makes Render upload the new picture.
    reportedPath.clear();
    destinationTexture.Release();
    LoadDestinationImage();
}

void CMorpherEffect::Render(int alpha, const CFrameRequest& drawing) {
    frame = drawing;
    EnableScissor(true, frame);
    const float t = 1.0f - key.progress * 0.01f;
    LoadViewAndObjectMatrix(frame.view);
    glEnable(GL_TEXTURE_2D);
    mesh = BuildMorphMesh(figureLines, t, texU0, texU1, texV0, texV1);
    BindTexture();
    mesh->Render(OpacityColour(alpha));
    if (!warp) {
        // Three cases need a new upload: the file was not yet tried, there is no texture, or
        // drawing switched between screen and output. A file that failed is not read again here,
        // as destinationRead stays true.
        if (!destinationRead || destinationTexture.GetTextureName() < 0 ||
            destinationForOutput != frame.IsOutput()) {
            if (!destinationRead)
                LoadDestinationImage();
            destinationTexture.Release();
            if (destinationImage.HasPixels()) {
                destinationTexture.SetMipmaps(frame.smoothing ? 1 : 0);
                destinationTexture.SetImage(destinationImage.Pixels(), 0, 0,
                                            destinationImage.Width(), destinationImage.Height(), 1);
                destinationForOutput = frame.IsOutput();
            }
        }
        glEnable(GL_TEXTURE_2D);
        float u0 = texU0, u1 = texU1, v0 = texV0, v1 = texV1;
        // Without a destination texture the figure's own picture is drawn along the destination
        // lines, with the figure's texture range.
        if (destinationTexture.GetTextureName() >= 0) {
            CFPoint u, v;
            destinationTexture.GetTexCoordRange(u, v);
            u0 = u.x, u1 = u.y, v0 = v.x, v1 = v.y;
            glBindTexture(GL_TEXTURE_2D, GLuint(destinationTexture.GetTextureName()));
            const GLint filter = destinationTexture.GetMipmaps() ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        } else {
            BindTexture();
        }
        // This replaces the figure's mesh, so DrawOverlay outlines the one drawn last.
        mesh = BuildMorphMesh(destinationLines, t, u0, u1, v0, v1);
        // The figure stays at full alpha underneath and only this layer fades: at progress 25, t =
        // 0.75 gives f = 191, and an alpha of 255 becomes 191.
        const int f = int(t * 255);
        mesh->Render(OpacityColour(alpha * f / 255));
    }
    glLoadIdentity();
    EnableScissor(false, frame);
}

void CMorpherEffect::DrawOverlay(const CViewTransform& view) {
    if (const auto* m = dynamic_cast<const CFormMesh2D*>(mesh.get()))
        m->DrawOutline(0xFFFFFFFF, transform, view);
}

void CMorpherEffect::Serialize(CArchive& ar) {
    key.Serialize(ar);
    figureLines.Serialize(ar);
    destinationLines.Serialize(ar);
    if (ar.IsStoring()) {
        ar << destinationPath << warp;
        return;
    }
    ar >> destinationPath >> warp;
    warp = warp ? 1 : 0;
    destinationRead = false;
    // The picks are line and point indices into the sets just replaced, so they may no longer fit.
    selection.picks.clear();
    for (CFeatureLines* set : {&figureLines, &destinationLines})
        set->SetMode(CFeatureLines::kModifyLines);
}

CEffectParamDlg* CMorpherEffect::CreateParamDialog(void* parent) {
    CEffectParamDlg* dlg = CreateEffectDialog(EEffectKind::Form, GetId(), parent);
    if (dlg)
        paramDlg.Bind(*dlg, this, nullptr, GetId());
    return dlg;
}

void CMorpherEffect::DeleteSelected() {
    figureLines.DeleteSelectedPoints();
    destinationLines.DeleteSelectedPoints();
    // Cleared last, because both sets delete by this shared selection.
    selection.picks.clear();
}

void CMorpherEffect::CopySelectedPoints(bool fromFigure) {
    const CFeatureLines& from = fromFigure ? figureLines : destinationLines;
    CFeatureLines& to = fromFigure ? destinationLines : figureLines;
    for (const auto& pick : selection.picks) {
        const CFPoint* src = from.PointAt(pick.line, pick.point);
        CFPoint* dst = to.PointAt(pick.line, pick.point);
        // A pick may name a point that one set lacks; it is then skipped.
        if (src && dst)
            *dst = *src;
    }
    OnStateRestored();
}

void CMorpherEffect::SetLineMode(int mode) {
    figureLines.SetMode(mode);
    destinationLines.SetMode(mode);
}

void CMorpherEffect::OnStateRestored() {
    if (linesChanged)
        linesChanged();
    if (changeCallback)
        changeCallback();
}

// Hovering changes only what is highlighted, so the page repaints but changeCallback is not run.
void CMorpherEffect::OnHoverSelect() {
    if (linesChanged)
        linesChanged();
}

void CMorpherEffect::OnDeleteRequest() {
    DeleteSelected();
    OnStateRestored();
}

void CMorpherEffect::OnPointInserted(CFeatureLines& set, const CFeatureLineHit& hit) {
    CFeatureLines& other = Other(set);
    // The other set gets the point at the same index and position, keeping the point pairs
    // aligned. A line it does not have is passed over.
    if (hit.line >= 0 && hit.line < int(other.lines.size()))
        CFeatureLines::InsertPoint(other.lines[size_t(hit.line)], hit.point, hit.nearest);
    OnStateRestored();
}

void CMorpherEffect::OnLinesChanged() {
    OnStateRestored();
}

void CMorpherEffect::OnLineAdded(CFeatureLines& set) {
    CFeatureLines& other = Other(set);
    // Evens the counts by one line per call. If the other set is longer it loses its last line and
    // nothing is copied; if shorter it gains one. Then its last line becomes a copy of this set's:
    // with 3 lines here and 2 there, the other gets the third. At equal counts its last line is
    // overwritten.
    if (other.lines.size() > set.lines.size()) {
        other.lines.pop_back();
        return;
    }
    if (other.lines.size() < set.lines.size())
        other.lines.emplace_back();
    if (!set.lines.empty())
        other.lines.back() = set.lines.back();
}
