/*
 * Blurs a figure by drawing its quad up to 255 times, each copy with its own weight and turn or
 * size. DrawMesh asks Copies for the list; Copies takes the number from the subclass's CopyCount,
 * clamps it, sets the weights and has PlaceCopy fill in the angle or the scales. Degree in the
 * shared key drives the count in both blurs and also the angles in Rotate Blur.
 */
#include "effects/sfx/rotate_zoom_blur.h"

#include "effects/core/canvas_window.h"
#include "foundation/geometry/matrix.h"
#include "foundation/io/archive.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

CBlurCopiesEffect::CBlurCopiesEffect(int32_t id, std::unique_ptr<CBlurDegreeParam> param,
                                     float limit)
    : key(std::move(param)), m_id(id), m_limit(limit) {}

void CBlurCopiesEffect::Serialize(CArchive& ar) {
    key->Serialize(ar);
    if (ar.IsLoading())
        modified = 1;
}

void CBlurCopiesEffect::InstallOn(const CEffectFigure& figure) {
    compensateColor = figure.typeName == "Movie" || figure.typeName == "Image" ? 1 : 0;
}

CEffectParamDlg* CBlurCopiesEffect::CreateParamDialog(void* parent) {
    CEffectParamDlg* dlg = CreateEffectDialog(EEffectKind::Form, GetId(), parent);
    if (dlg)
        m_paramDlg.Bind(*dlg, this, nullptr, GetId());
    return dlg;
}

// Each move event adds 1 whatever its distance. The limit itself can be reached: with 360, a
// Degree of 360 stays until the next move makes it 361 and so 0.
int CBlurCopiesEffect::TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) {
    (void)flags;
    (void)point;
    window.BeginTracking(trackPeriod);
    for (;;) {
        const ICanvasWindow::CTrackEvent event = window.NextTrackEvent();
        if (event.kind == ICanvasWindow::ETrackEvent::Timer)
            continue;
        if (event.kind != ICanvasWindow::ETrackEvent::MouseMove)
            break;
        key->degree += 1.0f;
        if (key->degree > m_limit)
            key->degree = 0.0f;
        modified = 1;
        if (changeCallback)
            changeCallback();
    }
    window.EndTracking();
    return 1;
}

std::vector<CBlurCopy> CBlurCopiesEffect::Copies(const RECT& r, int alpha) const {
    // n is at least 1, so the division by it below is defined. At full opacity four copies weigh
    // 0.25 each; compensated they weigh 1, 1/2, 1/3 and 1/4, and under the over blend the first
    // keeps 1/2 x 2/3 x 3/4 = 1/4.
    const int n = int(std::clamp<int64_t>(CopyCount(r), 1, kMaxCopies));
    const float opacity = float(alpha & 0xFF) / 255.0f;
    std::vector<CBlurCopy> copies(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        CBlurCopy& copy = copies[size_t(k)];
        // Drawn in order over each other, copy k at 1 / (k + 1) leaves each
        // copy an equal share.
        copy.alpha = compensateColor ? opacity / float(k + 1) : opacity / float(n);
        PlaceCopy(copy, k, n, r);
    }
    return copies;
}

// The raw bits of Degree fill the upper half, so even its smallest change gives another value;
// colour is unsigned and leaves that half clear.
int64_t CBlurCopiesEffect::ListContent(uint32_t colour) const {
    uint32_t bits = 0;
    std::memcpy(&bits, &key->degree, sizeof bits);
    return int64_t(colour) ^ int64_t(bits) << 32 ^ int64_t(compensateColor) << 31;
}

void CBlurCopiesEffect::DrawMesh(uint32_t colour) {
    const auto* quad = dynamic_cast<const CFormMesh2D*>(mesh.get());
    if (!quad)
        return;
    BindTexture();
    const CFPoint centre{float((rect.left + rect.right) / 2), float((rect.top + rect.bottom) / 2)};
    const std::vector<uint16_t>& indices = quad->Indices();
    const std::vector<CFormMeshVertex>& vertices = quad->Vertices();
    // The frame holds premultiplied colour: each copy's opacity goes into
    // every channel.
    glBegin(GL_TRIANGLES);
    for (const CBlurCopy& copy : Copies(rect, int(colour >> 24))) {
        glColor4f(copy.alpha, copy.alpha, copy.alpha, copy.alpha);
        // The vertices are scaled and turned here because OpenGL allows no matrix change between
        // glBegin and glEnd, and all copies share one such pair.
        CMatrix3 turn;
        turn.SetRotation(copy.angle);
        for (uint16_t index : indices) {
            if (index >= vertices.size())
                continue;
            const CFormMeshVertex& v = vertices[index];
            CFPoint p{(v.position.x - centre.x) * copy.scaleX,
                      (v.position.y - centre.y) * copy.scaleY};
            if (copy.angle != 0.0f) {
                CFPoint turned;
                turn.TransformPoint(p, turned);
                p = turned;
            }
            glTexCoord2f(v.texCoord.x, v.texCoord.y);
            glVertex2f(p.x + centre.x, p.y + centre.y);
        }
    }
    glEnd();
}

CRotateBlurEffect::CRotateBlurEffect()
    : CBlurCopiesEffect(kRotateBlurEffectId, std::make_unique<CRotateBlurParam>(), 360.0f) {}

int64_t CRotateBlurEffect::CopyCount(const RECT& r) const {
    // The diagonal of the canvas-size picture: a picture rasterised larger
    // gets as many copies.
    const double w = (double(r.right) - r.left) / double(pictureScale);
    const double h = (double(r.bottom) - r.top) / double(pictureScale);
    // A 300 by 400 picture has a diagonal of 500: at Degree 180 n is about 196.3, giving 196
    // copies; at 360 it is about 392.7 and the cap of 255 applies. A NaN gives one copy.
    const double n = std::sqrt(w * w + h * h) * 0.25 * double(key->degree) * 0.008726646;
    // NaN and values past the cap alike end at the cap.
    if (!(n < double(kMaxCopies)))
        return std::isnan(n) ? 1 : kMaxCopies;
    return std::max<int64_t>(int64_t(n), 1);
}

void CRotateBlurEffect::PlaceCopy(CBlurCopy& copy, int k, int n, const RECT& r) const {
    (void)r;
    // The last copy gets the full Degree: 90 degrees in three copies gives 30, 60 and 90.
    copy.angle = float(k + 1) * key->degree / float(n);
}

CZoomBlurEffect::CZoomBlurEffect()
    : CBlurCopiesEffect(kZoomBlurEffectId, std::make_unique<CZoomBlurParam>(), 256.0f) {}

int64_t CZoomBlurEffect::CopyCount(const RECT& r) const {
    (void)r;
    const float n = key->degree;
    // The negated test also catches NaN, which must not reach the conversion to an integer.
    if (!(n < float(kMaxCopies)))
        return std::isnan(n) ? 1 : kMaxCopies;
    return std::max<int64_t>(int64_t(n), 1);
}

// The largest copy comes first and the last has the picture's own size: for a side of 100 and n 5
// the scales run from 104/100 to 104/104. Each side is scaled for itself, so a side of 50 starts
// at 54/50 and both grow by the same 4 pixels.
void CZoomBlurEffect::PlaceCopy(CBlurCopy& copy, int k, int n, const RECT& r) const {
    // Each copy is a pixel of the canvas-size picture larger than the next:
    // a picture rasterised larger grows its copies by as much.
    const float w = float(r.right - r.left) / pictureScale;
    const float h = float(r.bottom - r.top) / pictureScale;
    // An empty side keeps its size rather than dividing by 0.
    const auto scale = [&](float side) {
        const float below = side + float(k);
        return below > 0.0f ? (side + float(n - 1)) / below : 1.0f;
    };
    copy.scaleX = scale(w);
    copy.scaleY = scale(h);
}
