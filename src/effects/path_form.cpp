/*
 * Lays a picture as a ribbon along an editable Bezier path. To draw it, the nodes become a chain
 * of cubic segments, which is scaled and measured; path length over picture width chooses a
 * window, and its one or two pieces become ribbon meshes. To edit it, a press loads the key's
 * nodes into the editor in window coordinates, and the drag object's destructor brings them back
 * through the inverse matrix. In between, m_tracking keeps the cursor and overlay code from
 * reloading the old path out of the key.
 */
#include "effects/path_form.h"

#include "effects/core/canvas_window.h"
#include "effects/drag_session.h"
#include "figures/editing/path_edit_draw.h"
#include "figures/editing/path_editor.h"
#include "figures/editing/path_hit.h"
#include "figures/editing/path_node_edit.h"
#include "foundation/geometry/bezier_chain.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/mesh/path_ribbon_mesh.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Compares the floats exactly and counts the selected word, so selecting a node is enough to make
// two keys unequal.
bool SameNode(const CBezierNode& a, const CBezierNode& b) {
    return a.anchor == b.anchor && a.inHandle == b.inHandle && a.outHandle == b.outHandle &&
           a.smooth == b.smooth && a.selected == b.selected;
}

CEditKeys KeysOfFlags(uint32_t flags) {
    CEditKeys keys;
    keys.leftShift = (flags & 0x0004) != 0;
    keys.control = (flags & 0x0008) != 0;
    return keys;
}

} // namespace

// --- The key -------------------------------------------------------------------

void CPathFormKey::CopyFrom(const CEffectParam& other) {
    const auto* o = dynamic_cast<const CPathFormKey*>(&other);
    if (!o || o == this)
        return;
    effectId = o->effectId;
    position = o->position;
    nodes = o->nodes;
}

int CPathFormKey::IsEqual(const CEffectParam& other) const {
    const auto* o = dynamic_cast<const CPathFormKey*>(&other);
    if (!o || o->effectId != effectId || o->position != position || o->nodes.size() != nodes.size())
        return 0;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!SameNode(nodes[i], o->nodes[i]))
            return 0;
    return 1;
}

void CPathFormKey::Interpolate(const CEffectParam& a, const CEffectParam& b, float t) {
    const auto* x = dynamic_cast<const CPathFormKey*>(&a);
    const auto* y = dynamic_cast<const CPathFormKey*>(&b);
    if (!x || !y)
        return;
    position = (1 - t) * x->position + t * y->position;
    if (x->nodes.size() != y->nodes.size())
        return;
    // Copied because this key may itself be a or b, whose nodes the lines below overwrite.
    const CBezierNodeArray from = x->nodes, to = y->nodes;
    // Nodes this key lacks take their words from the first key.
    for (size_t i = nodes.size(); i < from.size(); ++i)
        nodes.push_back(from[i]);
    nodes.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i)
        BlendNodePoints(nodes[i], from[i], to[i], t);
}

// Reading goes into locals and reaches the key only in the last two lines, so a bad stream or a
// refused count leaves position and nodes as they were.
void CPathFormKey::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << position << int32_t(nodes.size());
        for (const CBezierNode& n : nodes)
            ar << n.smooth << n.anchor.x << n.anchor.y << n.inHandle.x << n.inHandle.y
               << n.outHandle.x << n.outHandle.y << n.selected;
        return;
    }
    float storedPosition = 0;
    int32_t count = 0;
    ar >> storedPosition >> count;
    if (ar.IsBad())
        return;
    const bool withSelected = GetDocumentVersion() >= kNodeSelectedSince;
    if (count < 0 || count > kMaxNodes) {
        ar.Fail("PathForm: " + std::to_string(count) + " path nodes, the most is " +
                std::to_string(kMaxNodes));
        return;
    }
    // Checked before the array is allocated. A node takes seven 4-byte words, 28 bytes, and an
    // eighth when the selected word is stored.
    if (!ar.CheckCount(count, withSelected ? 32 : 28, "PathForm path nodes"))
        return;
    CBezierNodeArray read(size_t(count), CBezierNode{});
    for (CBezierNode& n : read) {
        ar >> n.smooth >> n.anchor.x >> n.anchor.y >> n.inHandle.x >> n.inHandle.y >>
            n.outHandle.x >> n.outHandle.y;
        if (withSelected)
            ar >> n.selected;
    }
    if (ar.IsBad())
        return;
    position = storedPosition;
    nodes = std::move(read);
}

void CPathFormKey::SetPreset(int kind) {
    if (kind == kPresetEnter || kind == kPresetLeave || kind == kPresetFull)
        position = 100;
}

std::vector<CKeyNumber> CPathFormKey::Numbers() {
    return {CKeyNumber{&position, nullptr, 0, 100}};
}

// --- The window along the path ---------------------------------------------------

std::vector<CFPoint> PathFormChain(const CBezierNodeArray& nodes, bool closed) {
    const int c = int(nodes.size());
    std::vector<CFPoint> chain;
    if (c < 2)
        return chain;
    // Four nodes give three segments and 10 points when open, four segments and 13 points when
    // closed; the modulo below leads the closing segment to node 0.
    const int segments = closed ? c : c - 1;
    chain.reserve(size_t(segments) * 3 + 1);
    for (int i = 0; i < segments; ++i) {
        chain.push_back(nodes[size_t(i)].anchor);
        chain.push_back(nodes[size_t(i)].outHandle);
        chain.push_back(nodes[size_t((i + 1) % c)].inHandle);
    }
    chain.push_back(nodes[closed ? 0 : size_t(c - 1)].anchor);
    return chain;
}

// On an open path the window slides from start to end: ratio 4 and g 0.5 give [0.375, 0.625]. On a
// closed path it ends at g: ratio 4 and g 0.75 give [0.5, 0.75], while g 0.1 reaches back over the
// closing point and gives [0.85, 1] and [0, 0.1].
CPathWindow ChoosePathWindow(float ratio, float g, bool closed) {
    CPathWindow w;
    g = std::clamp(std::isfinite(g) ? g : 1.0f, 0.0f, 1.0f);
    if (!(ratio >= 1) || !std::isfinite(ratio))
        ratio = 1;
    const float span = 1 / ratio;
    if (closed) {
        if (g > span && ratio > 1) {
            w.a = g - span;
            w.b = g;
        } else {
            // A closed path covered in full (ratio 1) comes here too: a and b both equal g, so the
            // picture's seam travels with the position.
            w.b = g;
            w.a = g + 1 - span;
            w.wrap = true;
        }
    } else if (ratio > 1) {
        w.a = g * (1 - span);
        w.b = w.a + span;
    }
    w.whole = !w.wrap && w.a <= 0 && w.b >= 1;
    return w;
}

void StraightenCornerSegments(std::vector<CFPoint>& chain) {
    for (size_t i = 0; i + 3 < chain.size(); i += 3) {
        CFPoint* s = chain.data() + i;
        const auto near = [](const CFPoint& a, const CFPoint& b) {
            return std::fabs(a.x - b.x) <= 0.1f && std::fabs(a.y - b.y) <= 0.1f;
        };
        // Both handles must be near their anchors; one pulled out makes a real curve, which stays.
        // A corner segment from (0, 0) to (9, 0) gets handles at (3, 0) and (6, 0).
        if (near(s[1], s[0]) && near(s[2], s[3])) {
            s[1] = LerpPoint(s[0], s[3], 1 / 3.0f);
            s[2] = LerpPoint(s[0], s[3], 2 / 3.0f);
        }
    }
}

// --- The effect ------------------------------------------------------------------

CPathFormEffect::CPathFormEffect() : CFormEffectT(kPathFormEffectId) {}

// Defined here, where CPathEditor is a complete type, because the unique_ptr member has to be able
// to delete it.
CPathFormEffect::~CPathFormEffect() = default;

void CPathFormEffect::SetRect(const RECT& r) {
    if (!(r == rect))
        modified = 1;
    rect = r;
    if (key.nodes.size() >= 2)
        return;
    // A path of one node would stay a point: the default line replaces it.
    key.nodes.clear();
    const float y = (float(r.top) + float(r.bottom)) / 2;
    for (float x : {float(r.left), float(r.right)}) {
        CBezierNode n{};
        n.anchor = n.inHandle = n.outHandle = CFPoint(x, y);
        n.smooth = 1;
        n.selected = 0;
        key.nodes.push_back(n);
    }
    modified = 1;
}

std::unique_ptr<CFormMesh> CPathFormEffect::CreateRenderer() {
    // The path is kept in the coordinates of the picture's rectangle on the
    // canvas; a picture rasterised at another scale lays it over its
    // canvas-size rectangle in picture pixels.
    const std::optional<CLaidRect> laid = LaidOverCanvasRect();
    float width = float(rect.right - rect.left), height = float(rect.bottom - rect.top);
    float u0 = texU0, u1 = texU1, v0 = texV0, v1 = texV1;
    float scale = 1;
    if (laid) {
        width = laid->right - laid->left;
        height = laid->bottom - laid->top;
        u0 = laid->texU0;
        u1 = laid->texU1;
        v0 = laid->texV0;
        v1 = laid->texV1;
        scale = pictureScale;
    }
    std::vector<CFPoint> chain = PathFormChain(key.nodes, closed != 0);
    // The length is compared with the width in picture pixels below, so the chain is scaled before
    // it is measured.
    for (CFPoint& p : chain)
        p = p * scale;
    // Follows the scaling, so its tolerance counts in picture pixels, and comes before piece
    // splits the chain by length.
    StraightenCornerSegments(chain);
    const int count = int(chain.size());
    const float length = count >= 4 ? GetBezierChainLength(chain.data(), count) : 0.0f;
    // A picture without width has nothing to lay; a path without length
    // (all its nodes on one point) has nowhere to lay it: the picture is
    // drawn as it is.
    if (!(width > 0) || !(height > 0))
        return nullptr;
    if (!(length > 0) || !std::isfinite(length))
        return CreateQuadMesh();
    float ratio = length / width;
    // A path of 800 under a picture 200 wide gives ratio 4, a window of a quarter of the path. A
    // shorter path, or fullFill, gives 1 and fits the picture to the whole path.
    if (ratio < 1 || fullFill)
        ratio = 1;
    const CPathWindow w = ChoosePathWindow(ratio, key.position * 0.01f, closed != 0);
    const float half = height * 0.5f;

    const auto ribbon = [&](const std::vector<CFPoint>& points, float s0, float s1) {
        auto mesh = std::make_unique<CPathRibbonMesh>();
        mesh->SetPath(points.data(), int(points.size()), half);
        mesh->BuildRibbon(s0, s1, v0, v1);
        return mesh;
    };
    // The part of the chain between fractions a and b of its length.
    const auto piece = [&](float a, float b) {
        std::vector<CFPoint> head, tail;
        std::vector<CFPoint> part = chain;
        if (a > 0 && SplitBezierChainAtFraction(part.data(), int(part.size()), a, head, tail))
            part = tail;
        // The second split measures on the tail left by the first, so b is restated as a fraction
        // of that tail: a 0.5 and b 0.75 give 0.5.
        const float rest = a > 0 ? (b - a) / (1 - a) : b;
        if (rest < 1 && SplitBezierChainAtFraction(part.data(), int(part.size()), rest, head, tail))
            part = head;
        return part;
    };

    if (w.whole)
        return ribbon(chain, u0, u1);
    if (!w.wrap)
        return ribbon(piece(w.a, w.b), u0, u1);
    // Around the closing point: the figure's first part lies on [a, 1], the
    // rest on [0, b]. A piece of no length is left out.
    const float o = (1 - w.a) / (1 - w.a + w.b);
    const float split = u0 + (u1 - u0) * o;
    std::vector<std::unique_ptr<CPathRibbonMesh>> parts;
    if (w.a < 1)
        parts.push_back(ribbon(piece(w.a, 1), u0, split));
    if (w.b > 0)
        parts.push_back(ribbon(piece(0, w.b), split, u1));
    if (parts.size() == 1)
        return std::move(parts.front());
    auto merged = std::make_unique<CFormMesh2D>();
    std::vector<CFormMeshVertex> vertices;
    std::vector<uint16_t> indices;
    for (const auto& p : parts) {
        // The second ribbon's indices count from its own first vertex; behind a first ribbon of 40
        // vertices its index 3 becomes 43.
        const size_t first = vertices.size();
        vertices.insert(vertices.end(), p->Vertices().begin(), p->Vertices().end());
        for (uint16_t i : p->Indices())
            indices.push_back(uint16_t(first + i));
    }
    if (vertices.size() > CFormMesh2D::kMaxVertices)
        return nullptr;
    merged->SetData(std::move(vertices), std::move(indices));
    return merged;
}

// editMode comes before fullFill in the stream, unlike in the class; both branches must keep this
// order or stored effects read back with the two swapped.
void CPathFormEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << closed << editMode << fullFill;
    else
        ar >> closed >> editMode >> fullFill;
    key.Serialize(ar);
    modified = 1;
}

// --- Editing on the canvas ---------------------------------------------------------

CPathEditor& CPathFormEffect::Editor() {
    if (!m_editor) {
        m_editor = std::make_unique<CPathEditor>(PathEditSurface::Canvas);
        m_editor->SetChangeCallback([this] {
            modified = 1;
            if (changeCallback)
                changeCallback();
        });
    }
    return *m_editor;
}

void CPathFormEffect::LoadEditor(const CViewTransform& view) {
    CPathEditor& editor = Editor();
    CMatrix3 m;
    transform.BuildScreenMatrix(m, view);
    editor.SetRelativeNodes(key.nodes);
    editor.Transform(m);
    // m_lastTransform is the one DrawOverlay last drew with. Passing through mode 1 makes the call
    // after this block a real change to mode 3.
    if (!(transform == m_lastTransform) && editMode == 3) {
        // Fits the free-transform box to the path again.
        editor.SetEditMode(1);
    }
    editor.SetEditMode(editMode);
    editor.SetClosed(closed);
}

void CPathFormEffect::StoreEditor(const CViewTransform& view) {
    CMatrix3 m;
    transform.BuildScreenMatrix(m, view);
    CMatrix3 inverse = m;
    if (!inverse.Invert())
        return;
    const size_t before = key.nodes.size();
    // Leaves the editor in the figure's coordinates, so LoadEditor has to run before the editor is
    // next used in the window.
    m_editor->Transform(inverse);
    m_editor->GetRelativeNodes(key.nodes);
    modified = 1;
    if (key.nodes.size() != before)
        TellStructureChanged();
}

void CPathFormEffect::TellStructureChanged() {
    if (CEffectParamDlg* page = paramDlg.Get())
        page->OnStructureChanged();
}

bool CPathFormEffect::CanDeleteNodes() const {
    return m_editor && ::CanDeleteNodes(*m_editor) != 0;
}

// The nodes go in without the view's matrix and so come back without an inverse. A false return
// leaves the key untouched.
bool CPathFormEffect::DeleteActiveNode() {
    CPathEditor& editor = Editor();
    editor.SetRelativeNodes(key.nodes);
    editor.SetClosed(closed);
    const int node = GetActiveNode(editor);
    if (node < 0 || editor.GetNodeCount() <= 2)
        return false;
    if (DeleteNodes(editor, node) < 0 || editor.GetNodeCount() < 2)
        return false;
    editor.GetRelativeNodes(key.nodes);
    modified = 1;
    return true;
}

// One gesture of the path editor on the figure's path: the path is mapped to
// the window when the press comes and back into the key when the drag ends.
class CPathFormDrag final : public CEffectDrag {
public:
    // The effect must outlive the drag, which keeps a reference to it. The view is copied, so
    // press and release map through the same one.
    CPathFormDrag(CPathFormEffect& effect, const CViewTransform& view, const CEditEvent& press)
        : m_effect(effect), m_view(view), m_last(press) {
        m_effect.m_tracking = 1;
    }
    // The order matters: Release works on nodes still in window coordinates, StoreEditor then
    // brings them into the key, and only after that may the overlay reload from the key. The
    // callback comes last and finds the gesture finished.
    ~CPathFormDrag() override {
        CPathEditor& editor = m_effect.Editor();
        editor.Release(m_last);
        m_effect.StoreEditor(m_view);
        m_effect.m_tracking = 0;
        if (m_effect.changeCallback)
            m_effect.changeCallback();
    }
    CPathFormDrag(const CPathFormDrag&) = delete;
    CPathFormDrag& operator=(const CPathFormDrag&) = delete;

    void MoveTo(const POINT& point) override {
        m_last.point = point;
        m_effect.Editor().Move(m_last, true);
        m_effect.modified = 1;
    }

private:
    CPathFormEffect& m_effect;
    CViewTransform m_view;
    CEditEvent m_last;
};

std::unique_ptr<CEffectDrag> CPathFormEffect::BeginDrag(uint32_t flags, const CViewTransform& view,
                                                        const POINT& point) {
    LoadEditor(view);
    CEditEvent press;
    press.point = point;
    press.keys = KeysOfFlags(flags);
    press.view = view;
    // Made before Press, so that m_tracking is already set if the press reports a change and the
    // overlay is drawn from there; a reload would drop the edit under way.
    auto drag = std::make_unique<CPathFormDrag>(*this, view, press);
    Editor().Press(press);
    modified = 1;
    return drag;
}

int CPathFormEffect::TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) {
    return RunDragSession(BeginDrag(flags, window.GetView(), point), window, trackPeriod);
}

int CPathFormEffect::OnSetCursor(ICanvasWindow& window, const POINT& point) {
    // During a drag the key still holds the path from before the press, and loading it would undo
    // the gesture.
    if (!m_tracking)
        LoadEditor(window.GetView());
    CPathEditor& editor = Editor();
    if (editMode == 3) {
        std::optional<CursorShape> cursor;
        return editor.UpdateCursor(point, cursor);
    }
    CPathHit hit;
    const int code = HitTestPath(editor, point, hit);
    return code == kPathHitAnchor || code == kPathHitHandle || code == kPathHitSegment ? 1 : 0;
}

void CPathFormEffect::DrawOverlay(const CViewTransform& view) {
    if (!m_tracking)
        LoadEditor(view);
    CPathEditor& editor = Editor();
    editor.SetEditMode(editMode);
    editor.SetClosed(closed);
    DrawPathEditGL(editor, true);
    // Taken after LoadEditor has compared against the previous one; taken earlier, a moved figure
    // would go unnoticed and its box would not be refitted.
    m_lastTransform = transform;
}
