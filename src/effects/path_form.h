// "PathForm": the figure's picture bent along a Bezier path as a ribbon
// whose centre line follows the path and whose width is the figure's
// height. A path longer than the figure is covered along a window as long
// as the figure, which "Position" slides along it (around the closing
// point of a closed path). The path is part of the key and is edited on
// the canvas with the path editor while the form-effect edit tool is
// current.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/core/form_effect.h"
#include "foundation/geometry/bezier_node.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPathEditor;

class CPathFormKey : public CEffectParam {
public:
    int32_t effectId = kPathFormEffectId;
    float position = 100.0f; // percent
    // In the figure's own coordinates (those of its picture rectangle).
    CBezierNodeArray nodes;

    // Counts above this are refused on load (a damaged stream).
    static constexpr int32_t kMaxNodes = 65536;

    int GetId() const override { return kPathFormEffectId; }
    std::unique_ptr<CEffectParam> CreateNew() const override {
        return std::make_unique<CPathFormKey>();
    }
    void CopyFrom(const CEffectParam& other) override;
    // Positions, ids and every node's points and words exactly equal.
    int IsEqual(const CEffectParam& other) const override;
    // The position blended; the nodes' points only when both keys have the
    // same number of nodes (the words stay as they were).
    void Interpolate(const CEffectParam& a, const CEffectParam& b, float t) override;
    // Position, node count, then per node its smooth word, anchor, incoming
    // and outgoing handle and (read from document version 57) its selected
    // word. The id is not stored.
    void Serialize(CArchive& ar) override;
    // Every kind sets position 100.
    void SetPreset(int kind) override;
    std::vector<CKeyNumber> Numbers() override;
};

// The chain of cubic segments of a node path (3 points per segment and the
// last anchor): open paths end at the last node, closed ones go back to the
// first.
std::vector<CFPoint> PathFormChain(const CBezierNodeArray& nodes, bool closed);

// Segments whose handles lie on their anchors are straight lines whose
// parameter crowds at the ends; they get their handles at the thirds, the
// same line evenly parametrised, so that splitting them by length (which
// measures a flat segment by its chord alone) lands where the length says.
void StraightenCornerSegments(std::vector<CFPoint>& chain);

// The part of the path the figure covers, as fractions of its length: one
// piece [a, b], or with wrap the two pieces [a, 1] and [0, b]; whole when
// the figure covers all of it.
struct CPathWindow {
    float a = 0;
    float b = 1;
    bool wrap = false;
    bool whole = true;
};
// ratio: path length over figure width (at least 1); g: the position as a
// fraction, held to 0..1.
CPathWindow ChoosePathWindow(float ratio, float g, bool closed);

class CPathFormEffect : public CFormEffectT<CPathFormKey> {
public:
    int32_t closed = 0;
    int32_t fullFill = 0;
    int32_t editMode = 1; // 1 modify, 2 insert, 3 free transform

    CPathFormEffect();
    ~CPathFormEffect() override;

    int IsStayOnly() const override { return 0; }
    // Keeps the rectangle; a path of fewer than two nodes becomes the
    // default line across the middle of the rectangle.
    void SetRect(const RECT& r) override;
    // The path editor's gesture on the figure's path.
    std::unique_ptr<CEffectDrag> BeginDrag(uint32_t flags, const CViewTransform& view,
                                           const POINT& point) override;
    int TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) override;
    int OnSetCursor(ICanvasWindow& window, const POINT& point) override;
    void DrawOverlay(const CViewTransform& view) override;
    // closed, editMode and fullFill, then the key.
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;

    CPathFormKey& Key() { return key; }
    const CPathFormKey& Key() const { return key; }
    // The editor, made on first use.
    CPathEditor& Editor();
    // Deletes the editor's active node when more than two remain ("Delete
    // Selected Control Points"); true when one was deleted.
    bool DeleteActiveNode();
    // Whether the editor exists and would delete nodes now.
    bool CanDeleteNodes() const;

private:
    friend class CPathFormDrag;
    // The key's nodes into the editor, mapped to the window of view.
    void LoadEditor(const CViewTransform& view);
    // The editor's nodes back into the key.
    void StoreEditor(const CViewTransform& view);
    void TellStructureChanged();

    std::unique_ptr<CPathEditor> m_editor;
    int m_tracking = 0;
    CTransform2D m_lastTransform;
};
