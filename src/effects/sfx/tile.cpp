/*
 * Builds a grid of separate rectangular blocks and turns each by its own amount, derived from one
 * overall progress and the block's row, column or both. One effect leaves out blocks whose turn
 * has not begun; the other keeps them all and gives each face a side that selects one of two
 * textures. Cells are laid out around z 0, turned there and pushed back to the camera distance at
 * the end. The second texture is made from an image file on demand during Render and kept until
 * the path, target rectangle or output flag changes.
 */
#include "effects/sfx/tile.h"

#include "foundation/geometry/angles.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/io/report.h"
#include "foundation/raster/spline_resize.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Document version from which Tile Transition stores its image path.
constexpr uint16_t kTransitionPathSince = 37;
constexpr int kMaxBlocks = 64;

} // namespace

CTileMesh::CCell CTileMesh::Cell(int i, int j) const {
    const float w = eyeWidth, h = eyeHeight;
    // cols and rows count grid points, so there is one block fewer each way. Both must be at least
    // 2 or this divides by zero; NewTileMesh sees to that.
    const float dx = w / float(cols - 1), dy = h / float(rows - 1);
    auto point = [&](int a, int b) {
        return Vertex(-w / 2 + float(a) * dx, -h / 2 + float(b) * dy, 0, float(a) / float(cols - 1),
                      1 - float(b) / float(rows - 1));
    };
    CCell c;
    c.q[0] = point(i, j);
    c.q[1] = point(i, j + 1);
    c.q[2] = point(i + 1, j + 1);
    c.q[3] = point(i + 1, j);
    c.cx = dx * (float(i) + 0.5f) - w / 2;
    c.cy = dy * (float(j) + 0.5f) - h / 2;
    c.hx = dx / 2;
    c.hy = dy / 2;
    return c;
}

void CTileMesh::AddCell(const CCell& cell, int side) {
    // Each block gets four vertices of its own, so turning one never drags the corners of its
    // neighbours.
    const int first = VertexCount();
    for (const CMeshVertex& v : cell.q)
        AddVertex(v);
    AddFace(first, first + 1, first + 2);
    AddFace(first, first + 2, first + 3);
    // One entry for each of the two faces just added, as DrawTwoTextures finds a face's side by
    // the face's index.
    m_sides.push_back(side);
    m_sides.push_back(side);
}

void CTileMesh::Finish() {
    // The turns are worked out about z 0, so the move to the camera distance has to come after
    // them.
    for (CMeshVertex& v : vertices)
        v.position.z -= cameraDistance;
    PlaceAll(false);
}

// Turns each block from edge-on to flat, a quarter turn, as its own progress goes from 0 to 1.
int CTileMesh::BuildShape(int32_t style, float t) {
    Clear();
    m_sides.clear();
    const float half = kHalfPi;
    for (int j = 0; j + 1 < rows; ++j)
        for (int i = 0; i + 1 < cols; ++i) {
            CCell c = Cell(i, j);
            // Each row starts half a unit after the one below, and the factor lets the last one
            // finish before t reaches 1. With 3 rows of blocks at t 0.5 the values are 1.25, 0.75
            // and 0.25: one row flat, two still turning.
            const float b = t * (float(rows - 1) / 2 + 1) - float(j) / 2;
            const float a = t * (float(cols - 1) / 2 + 1) - float(i) / 2;
            // Relies on the four row and column styles being numbered 0 to 3, with the first two
            // turning about the vertical axis.
            if (style >= kTileHorizonRows && style <= kTileVerticalColumns) {
                float k = style == kTileHorizonRows || style == kTileVerticalRows ? b : a;
                // A block whose turn has not begun is left out rather than drawn edge-on.
                if (k < 0.00001f)
                    continue;
                k = std::min(k, 1.0f);
                if (style <= kTileHorizonColumns) {
                    // At k near 0 x is near 0 and z near the half width, so the block is edge-on;
                    // at k 1 x is the half width and z is 0, its flat place.
                    const float x = std::sin(k * half) * c.hx, z = std::cos(k * half) * c.hx;
                    for (int q : {0, 1})
                        c.q[q].position = CVector3(c.cx - x, c.q[q].position.y, z);
                    for (int q : {2, 3})
                        c.q[q].position = CVector3(c.cx + x, c.q[q].position.y, -z);
                } else {
                    const float y = std::sin(k * half) * c.hy, z = std::cos(k * half) * c.hy;
                    for (int q : {0, 3})
                        c.q[q].position = CVector3(c.q[q].position.x, c.cy - y, -z);
                    for (int q : {1, 2})
                        c.q[q].position = CVector3(c.q[q].position.x, c.cy + y, z);
                }
            } else if (style == kTileDiagonal) {
                // Near t 1 the cell keeps the flat corners that Cell gave it.
                if (std::fabs(t - 1) >= 0.0001f) {
                    float e = t * (float(cols + rows - 1) / 2 + 1) - float(i + j) / 2;
                    if (e < 0.00001f)
                        continue;
                    e = std::min(e, 1.0f);
                    const float dx = 2 * c.hx, dy = 2 * c.hy;
                    const float length = std::sqrt(dx * dx + dy * dy);
                    // A picture without size gives length 0; the test avoids dividing by it.
                    const float ux = length > 0 ? dx / length : 0;
                    const float uy = length > 0 ? dy / length : 0;
                    const float r = dy * uy, s = std::sin(e * half), co = std::cos(e * half);
                    // The top-left and bottom-right corners stay put as the axis and the other two
                    // swing about it. For a square block of side 2, r is about 1.41, so as e nears
                    // 0 both move by about 1 in x and y, to the block's centre, one in front and
                    // one behind.
                    CVector3& p0 = c.q[0].position;
                    CVector3& p2 = c.q[2].position;
                    p0 = CVector3(p0.x + r * uy * (1 - s), p0.y + r * ux * (1 - s), r * co);
                    p2 = CVector3(p2.x - r * uy * (1 - s), p2.y - r * ux * (1 - s), -r * co);
                }
            } else {
                continue;
            }
            AddCell(c, 0);
        }
    // The coordinates are mapped into the texture's range here, whereas BuildTransition leaves
    // them in 0..1 for DrawTwoTextures to map.
    MapTexCoords();
    Finish();
    return 1;
}

int CTileMesh::BuildTransition(int32_t style, float t) {
    Clear();
    m_sides.clear();
    const float pi = kPi;
    for (int j = 0; j + 1 < rows; ++j)
        for (int i = 0; i + 1 < cols; ++i) {
            CCell c = Cell(i, j);
            const float b = t * (float(rows - 1) / 2 + 1) - float(j) / 2;
            const float a = t * (float(cols - 1) / 2 + 1) - float(i) / 2;
            const bool turns = style >= kTileHorizonRows && style <= kTileVerticalColumns;
            // A style that turns nothing uses the overall progress, so its blocks stay flat and
            // change picture together.
            float k = t;
            if (turns) {
                // Clamped instead of skipped: a waiting block lies flat with its front showing,
                // and a finished one stays at half a turn.
                k = std::clamp(style == kTileHorizonRows || style == kTileVerticalRows ? b : a,
                               0.0f, 1.0f);
                if (style <= kTileHorizonColumns) {
                    // The cosine goes from 1 through 0 to -1, so the left and right edges have
                    // changed places at k 1.
                    const float m = std::cos(k * pi) * c.hx, o = c.hx * std::sin(k * pi);
                    for (int q : {0, 1})
                        c.q[q].position = CVector3(c.cx - m, c.q[q].position.y, o);
                    for (int q : {2, 3})
                        c.q[q].position = CVector3(c.cx + m, c.q[q].position.y, -o);
                } else {
                    const float m = std::cos(k * pi) * c.hy, o = c.hy * std::sin(k * pi);
                    for (int q : {0, 3})
                        c.q[q].position = CVector3(c.q[q].position.x, c.cy - m, -o);
                    for (int q : {1, 2})
                        c.q[q].position = CVector3(c.q[q].position.x, c.cy + m, o);
                }
            }
            // The side changes just before the block is edge-on at k 0.5, where the swap is least
            // visible.
            const int side = k > 0.499f ? 1 : 0;
            // Only a block that has turned its back shows the picture
            // mirrored; turning it back the other way reads it aright.
            if (turns && side == 1) {
                const bool aboutVertical = style <= kTileHorizonColumns;
                // Subtracting from the sum of the two edges swaps them within the block: edges at
                // 0 and 0.5 add up to 0.5, so 0 becomes 0.5 and 0.5 becomes 0.
                const float u = c.q[0].texCoord.x + c.q[2].texCoord.x;
                const float v = c.q[0].texCoord.y + c.q[1].texCoord.y;
                for (CMeshVertex& q : c.q) {
                    if (aboutVertical)
                        q.texCoord.x = u - q.texCoord.x;
                    else
                        q.texCoord.y = v - q.texCoord.y;
                }
            }
            AddCell(c, side);
        }
    Finish();
    return 1;
}

void CTileMesh::DrawTwoTextures(uint32_t colour, const unsigned textures[2],
                                const float ranges[2][4]) const {
    SetGLColor(colour);
    for (size_t f = 0; f < faces.size(); ++f) {
        const CMeshVertex* v[3];
        if (!FaceVertices(faces[f], v))
            continue;
        const int side = f < m_sides.size() ? m_sides[f] : 0;
        const float* r = ranges[side];
        // A texture cannot be bound between glBegin and glEnd, so each face is a batch of its own.
        glBindTexture(GL_TEXTURE_2D, textures[side]);
        glBegin(GL_TRIANGLES);
        for (const CMeshVertex* p : v) {
            // A range holds first u, last u, first v, last v: with u from 0 to 0.75, a coordinate
            // of 0.5 becomes 0.375.
            glTexCoord2f(r[0] + p->texCoord.x * (r[1] - r[0]),
                         r[2] + p->texCoord.y * (r[3] - r[2]));
            glNormal3f(p->normal.x, p->normal.y, p->normal.z);
            glVertex3f(p->position.x, p->position.y, p->position.z);
        }
        glEnd();
    }
}

template <CDegreeKeyTraits T> std::unique_ptr<CTileMesh> CTileEffectBase<T>::NewTileMesh() const {
    auto tiles = this->template NewMesh<CTileMesh>();
    // One more point than blocks: 3 blocks need 4 points, and a stored 0 is raised to 1 block and
    // 2 points.
    tiles->cols = std::clamp(horizontalBlocks, 1, kMaxBlocks) + 1;
    tiles->rows = std::clamp(verticalBlocks, 1, kMaxBlocks) + 1;
    return tiles;
}

template <CDegreeKeyTraits T> void CTileEffectBase<T>::SerializeLayout(CArchive& ar) {
    if (ar.IsStoring())
        ar << style << horizontalBlocks << verticalBlocks;
    else
        ar >> style >> horizontalBlocks >> verticalBlocks;
}

// The template's members are defined here and not in the header, so these two instantiations
// supply them to other source files.
template class CTileEffectBase<kTileKey>;
template class CTileEffectBase<kTileTransitionKey>;

void CTileEffect::Serialize(CArchive& ar) {
    SerializeLayout(ar);
    key.Serialize(ar);
}

std::unique_ptr<CFormMesh> CTileEffect::CreateRenderer() {
    auto tiles = NewTileMesh();
    // Degree is a percentage; the mesh takes progress as a fraction.
    tiles->BuildShape(style, key.degree * 0.01f);
    return tiles;
}

CTileTransitionEffect::CTileTransitionEffect() = default;
CTileTransitionEffect::~CTileTransitionEffect() = default;

void CTileTransitionEffect::Serialize(CArchive& ar) {
    SerializeLayout(ar);
    if (ar.IsStoring()) {
        ar << m_path;
    } else if (GetDocumentVersion() >= kTransitionPathSince) {
        std::string path;
        ar.ReadString(path, 4096, "Tile Transition image path");
        if (!ar.IsBad())
            SetImagePath(path);
    }
    key.Serialize(ar);
}

void CTileTransitionEffect::SetImagePath(const std::string& path) {
    m_path = path;
    // Picture, texture and the tried mark go together, otherwise the old image would stay in use
    // or the new one would not be read.
    m_picture = CArgbImage();
    m_texture.reset();
    m_tried = false;
    LoadTransitionImage();
}

void CTileTransitionEffect::LoadTransitionImage() {
    if (m_path.empty() || m_tried)
        return;
    // Set before the attempt, so a failure is not repeated until SetImagePath clears it.
    m_tried = true;
    const std::string path = ResolveImagePath(m_path);
    CImageFileReader reader;
    int x = 0, y = 0, w = 0, h = 0;
    if (!reader.Open(path) || !reader.GetInfo(x, y, w, h) || w <= 0 || h <= 0) {
        ReportMessage(m_path + " could not read!", ReportKind::Warning);
        return;
    }
    // Pixels are read into a local image and moved over only on success, so a failed read leaves
    // m_picture empty.
    CArgbImage picture(RECT{0, 0, w, h});
    if (!reader.ReadPixels(picture.Pixels(), w, h)) {
        ReportMessage(m_path + " could not load!", ReportKind::Warning);
        return;
    }
    reader.Close();
    m_picture = std::move(picture);
}

// Returns false when there is no second picture to show; Render then draws both sides with the
// figure's own texture.
bool CTileTransitionEffect::EnsureSecondTexture() {
    if (!m_picture.HasPixels())
        return false;
    const RECT target = sourceImage && sourceImage->HasPixels() ? sourceImage->rect : rect;
    if (RectWidth(target) <= 0 || RectHeight(target) <= 0)
        return false;
    if (m_texture && m_texture->GetTextureName() > 0 && m_textureRect == target &&
        m_textureForOutput == frame.IsOutput())
        return true;
    // The picture takes the figure's size, so that both fill the blocks
    // alike.
    CArgbImage scaled(target);
    ResizeImageSpline(m_picture.Pixels(), scaled.Pixels(), m_picture.Width(), m_picture.Height(),
                      scaled.Width(), scaled.Height());
    m_texture = std::make_unique<CGLTexture>();
    m_texture->SetPremultiplied(true);
    m_texture->SetMipmaps(0);
    if (!m_texture->SetImage(scaled.Pixels(), target.left, target.top, target.right, target.bottom,
                             1)) {
        // Dropping the failed texture makes the next call build it again instead of taking it for
        // a usable one.
        m_texture.reset();
        return false;
    }
    m_textureRect = target;
    m_textureForOutput = frame.IsOutput();
    return true;
}

std::unique_ptr<CFormMesh> CTileTransitionEffect::CreateRenderer() {
    auto tiles = NewTileMesh();
    tiles->BuildTransition(style, key.degree * 0.01f);
    return tiles;
}

void CTileTransitionEffect::Render(int alpha, const CFrameRequest& drawing) {
    frame = drawing;
    EnableScissor(true, frame);
    {
        const C3DDrawScope scope(CameraForFrame(frame));
        RebuildMesh();
        const auto* tiles = dynamic_cast<const CTileMesh*>(mesh.get());
        if (tiles) {
            // Both sides begin with the figure's texture and range; side 1 is replaced only if the
            // second texture is ready.
            unsigned textures[2] = {texture, texture};
            float ranges[2][4] = {{texU0, texU1, texV0, texV1}, {texU0, texU1, texV0, texV1}};
            if (EnsureSecondTexture()) {
                textures[1] = unsigned(m_texture->GetTextureName());
                CFPoint u, v;
                m_texture->GetTexCoordRange(u, v);
                const float second[4] = {u.x, u.y, v.x, v.y};
                std::copy(second, second + 4, ranges[1]);
                // The figure's filtering for the second picture as well.
                GLint minFilter = GL_NEAREST, magFilter = GL_NEAREST;
                // Filters belong to the texture that is bound, so they are read while the figure's
                // is bound and set after binding the second.
                BindTexture();
                glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
                glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
                glBindTexture(GL_TEXTURE_2D, textures[1]);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
            }
            tiles->DrawTwoTextures(OpacityColour(alpha), textures, ranges);
        }
    }
    EnableScissor(false, frame);
    modified = 0;
}
