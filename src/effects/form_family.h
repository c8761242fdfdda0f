// What the simple 2-D form effects share: their single-float parameter keys
// (exact or tolerant, with the grow or shrink presets), the frame their
// meshes are built in, the two ways they step while the edit tool holds the
// mouse, and the layer every member derives from.
#pragma once

#include "effects/core/effect_key_fields.h"
#include "effects/core/effect_param.h"
#include "effects/core/form_effect.h"
#include "foundation/mesh/form_mesh_2d.h"

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

// How two keys compare and how a key is stored: an exact key compares its
// floats exactly and stores the float alone; a tolerant key treats floats
// closer than 0.0001 as equal and stores its id before the float.
enum class EKeyCompare { Exact, Tolerant };

// The values of SetPreset kinds 0 (enter), 1 (leave) and 2 (stay): grow
// 0, 0, 100 (the picture builds up while entering and leaving); shrink
// 100, 100, 0.
enum class EPresetTable { Grow, Shrink };

struct CFloatKeyTraits {
    int32_t id;
    EKeyCompare compare;
    EPresetTable presets;
    float defaultValue;
};

// The presets of the table.
CKeyPresets<float> FloatPresets(EPresetTable table);

// The key of one member: its id and one float, in percent where the page
// shows it so.
template <CFloatKeyTraits T> class CFormFloatParam : public CEffectKeyT<CFormFloatParam<T>> {
public:
    float value = T.defaultValue;

    int GetId() const override { return id; }
    // A tolerant key's id is read from the stream, so that a record stores
    // back byte for byte; the id is never copied.
    static auto Fields() {
        if constexpr (T.compare == EKeyCompare::Tolerant)
            return std::tuple{KeyStoredId(&CFormFloatParam::id), ValueField().Within(0.0001f)};
        else
            return std::tuple{ValueField()};
    }

private:
    static auto ValueField() {
        return KeyField(&CFormFloatParam::value).Presets(FloatPresets(T.presets));
    }

    int32_t id = T.id;
};

// The rectangle a member mesh is built over, in the frame of the figure's
// picture rectangle, and the part of the texture the picture covers.
struct CMeshFrame {
    float width = 0;
    float height = 0;
    CFPoint center{0, 0};
    float texU0 = 0;
    float texU1 = 1;
    float texV0 = 0;
    float texV1 = 1;

    // A vertex at the position with the picture's normalised coordinates
    // (s 0 at the left edge, t 0 at the top) mapped into the texture range.
    CFormMeshVertex Vertex(float x, float y, float s, float t) const;
    // Its texture coordinates for (s, t).
    CFPoint TexCoord(float s, float t) const;
};

// A member's mesh: the frame it is built in, and geometry handed over whole.
class CFamilyMesh : public CFormMesh2D {
public:
    CMeshFrame frame;

protected:
    // Takes over the built geometry; a mesh too large for 16-bit indices is
    // left empty rather than drawn with wrapped indices.
    int Finish(std::vector<CFormMeshVertex> vertices, std::vector<uint16_t> indices);
};

// Appends the two triangles (a, b, c) and (c, d, a) of a quad.
void AddQuadTriangles(std::vector<uint16_t>& indices, int a, int b, int c, int d);

// Appends the two triangles (f, f + 1, f + 2) and (f + 2, f + 3, f + 1)
// between two columns of a strip laid as pairs of vertices.
void AddStripTriangles(std::vector<uint16_t>& indices, int first);

// Step kinds while the edit tool holds the mouse: Wrap adds 1 and marks the
// effect modified, a value past 100 becoming 0; Hold adds 1 while below 100
// and otherwise sets 0, without marking. Both run ..., 99, 100, 0, 1, ...
enum class EStepKind { Wrap, Hold };

// The layer of the members: in, stay and out phases, the step, and the
// mesh frame from the owner's rectangle and texture range.
template <class TKey, EStepKind TStep> class CFormFamilyEffect : public CFormEffectT<TKey> {
public:
    int IsStayOnly() const override { return 0; }
    void Step() override {
        float& v = this->key.value;
        if constexpr (TStep == EStepKind::Wrap) {
            v += 1;
            if (v > 100)
                v = 0;
            this->modified = 1;
        } else {
            v = v < 100 ? v + 1 : 0;
        }
    }
    TKey& Key() { return this->key; }
    const TKey& Key() const { return this->key; }

protected:
    explicit CFormFamilyEffect(int effectId) : CFormEffectT<TKey>(effectId) {}

    CMeshFrame MeshFrame() const {
        const RECT& r = this->rect;
        CMeshFrame f;
        f.width = float(r.right - r.left);
        f.height = float(r.bottom - r.top);
        f.center = CFPoint(float(r.left + r.right) / 2, float(r.top + r.bottom) / 2);
        f.texU0 = this->texU0;
        f.texU1 = this->texU1;
        f.texV0 = this->texV0;
        f.texV1 = this->texV1;
        // At another scale the mesh is laid over the picture's canvas-size
        // rectangle, so that the figure keeps its shape at every scale.
        if (const auto laid = this->LaidOverCanvasRect()) {
            f.width = laid->right - laid->left;
            f.height = laid->bottom - laid->top;
            f.center = CFPoint((laid->left + laid->right) / 2, (laid->top + laid->bottom) / 2);
            f.texU0 = laid->texU0;
            f.texU1 = laid->texU1;
            f.texV0 = laid->texV0;
            f.texV1 = laid->texV1;
        }
        return f;
    }
};
