/*
 * Supplies the shared behaviour of form effects: a mesh made on demand, its compiled display list
 * and the matrices it is drawn under. RenderMeshList is the main path; it rebuilds the mesh if
 * needed, recompiles the list when its content no longer matches, then draws. RebuildMesh
 * invalidates the list, so the two stay in step.
 */
#include "effects/core/form_effect.h"

#include "effects/core/canvas_window.h"
#include "effects/core/effect_table.h"
#include "effects/core/view_matrix.h"
#include "foundation/gl/gl_renderer.h"

#include <GL/gl.h>

std::string CFormEffect::GetName() const {
    return std::string(EffectRowName(EEffectKind::Form, GetId()));
}

// Builds the mesh on first use, and gives an empty rectangle if none could be created.
RECT CFormEffect::GetBounds(const CTransform2D& t) {
    if (!mesh)
        RebuildMesh();
    if (!mesh)
        return RECT{0, 0, 0, 0};
    // The mesh was laid out over the picture as last rasterised, which the
    // figure draws back down to canvas units.
    CTransform2D drawn = t;
    // At pictureScale 2 a figure scale of 1 becomes 0.5. A copy is changed, so the caller's
    // transform stays as it was.
    drawn.scale = drawn.scale * (1.0f / pictureScale);
    return mesh->GetBounds(drawn);
}

std::optional<CFormEffect::CLaidRect> CFormEffect::LaidOverCanvasRect() const {
    const RECT& r = rect;
    const RECT& c = canvasRect;
    const float s = pictureScale;
    // Besides skipping the unscaled case, this keeps the divisions below from meeting a zero width
    // or height.
    if (s == 1.0f || !(r.right > r.left && r.bottom > r.top) ||
        !(c.right > c.left && c.bottom > c.top))
        return std::nullopt;
    const float du = (texU1 - texU0) / float(r.right - r.left);
    const float dv = (texV1 - texV0) / float(r.bottom - r.top);
    CLaidRect laid;
    laid.left = float(c.left) * s;
    laid.right = float(c.right) * s;
    laid.top = float(c.top) * s;
    laid.bottom = float(c.bottom) * s;
    // Texture coordinates continue linearly from the picture's own rectangle. With a picture 0 to
    // 200 wide, u from 0 to 1 and scale 2, a canvas 0 to 50 wide is laid to 100 and ends at u 0.5.
    laid.texU0 = texU0 + (laid.left - float(r.left)) * du;
    laid.texU1 = texU0 + (laid.right - float(r.left)) * du;
    laid.texV0 = texV0 + (laid.top - float(r.top)) * dv;
    laid.texV1 = texV0 + (laid.bottom - float(r.top)) * dv;
    return laid;
}

void CFormEffect::SetTexCoordRange(float u0, float u1, float v0, float v1) {
    texU0 = u0;
    texU1 = u1;
    texV0 = v0;
    texV1 = v1;
}

// Holds control until the tracking ends: timer ticks and mouse moves each advance the animation
// one step, and any other event leaves the loop.
int CFormEffect::TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) {
    (void)flags;
    (void)point;
    window.BeginTracking(trackPeriod);
    Step();
    for (;;) {
        const ICanvasWindow::CTrackEvent event = window.NextTrackEvent();
        if (event.kind == ICanvasWindow::ETrackEvent::Timer ||
            event.kind == ICanvasWindow::ETrackEvent::MouseMove) {
            Step();
            continue;
        }
        break;
    }
    window.EndTracking();
    return 1;
}

int CFormEffect::OnMouseMove(ICanvasWindow& window, const POINT& point) {
    (void)window;
    (void)point;
    return 0;
}

int CFormEffect::OnSetCursor(ICanvasWindow& window, const POINT& point) {
    (void)window;
    (void)point;
    return 0;
}

void CFormEffect::BindTexture() const {
    glBindTexture(GL_TEXTURE_2D, texture);
}

void CFormEffect::EnableScissor(bool on, const CFrameRequest& frame) const {
    // Output frames leave the scissor state alone in both directions, so the enabling and
    // disabling calls must be given the same frame.
    if (frame.IsOutput())
        return;
    if (on)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

void CFormEffect::RebuildMesh() {
    mesh.reset();
    mesh = CreateRenderer();
    // The list still holds the old mesh's geometry, so it has to be compiled again before use.
    listBase.Invalidate();
}

std::unique_ptr<CQuadMesh> CFormEffect::CreateQuadMesh() const {
    auto quad = std::make_unique<CQuadMesh>();
    quad->rect = rect;
    quad->texU0 = texU0;
    quad->texU1 = texU1;
    quad->texV0 = texV0;
    quad->texV1 = texV1;
    quad->Build();
    return quad;
}

void CFormEffect::DrawMesh(uint32_t colour) {
    // While a list is being compiled this binding is recorded in it.
    BindTexture();
    if (mesh)
        mesh->Render(colour);
}

// OpenGL applies these to a vertex in reverse order: scale, turn about the pivot, then move. With
// pivot (10, 0), angle 90 and scale 1, the point (20, 0) lands on (10, 10) before the position is
// added.
void CFormEffect::LoadViewAndObjectMatrix(const CViewTransform& view) const {
    LoadViewMatrix(view);
    glTranslatef(transform.position.x, transform.position.y, 0);
    glTranslatef(transform.pivot.x, transform.pivot.y, 0);
    glRotatef(transform.angle, 0, 0, 1);
    glTranslatef(-transform.pivot.x, -transform.pivot.y, 0);
    glScalef(transform.scale.x, transform.scale.y, 1);
}

void CFormEffect::RenderMeshList(int alpha, const CFrameRequest& drawing) {
    frame = drawing;
    EnableScissor(true, frame);
    if (!mesh || NeedsRebuild()) {
        RebuildMesh();
        modified = 0;
    }
    // The opacity is part of the compiled drawing: a list compiled for
    // another opacity is compiled again, without rebuilding the mesh.
    const uint32_t colour = OpacityColour(alpha);
    const unsigned base = listBase.Base();
    // A base of 0 means there is no list, and the mesh is drawn directly below. GL_COMPILE records
    // without drawing, so glCallList is still needed.
    if (base && !listBase.Holds(ListContent(colour))) {
        glNewList(base, GL_COMPILE);
        DrawMesh(colour);
        glEndList();
        listBase.SetContent(ListContent(colour));
    }
    // The matrices stay outside the list, so moving or turning the figure needs no recompiling.
    LoadViewAndObjectMatrix(frame.view);
    if (base)
        glCallList(base);
    else
        DrawMesh(colour);
    glLoadIdentity();
    EnableScissor(false, frame);
}
