// "Feature Form": deforms a figure by two sets of feature lines. The
// feature lines are drawn on the undeformed figure; the form lines have the
// same structure and are moved to where those features shall go. The
// picture is triangulated with the feature lines as constraint edges and
// every triangle drawn with its corners on the form lines. The form lines
// are the keyed parameter; lines flagged as masks cut the visible part of
// the figure out of its picture with a soft edge. Both sets are edited on
// the canvas with the form-effect edit tool.
#pragma once

#include "effects/core/feature_line_edit.h"
#include "effects/core/form_effect.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/mesh/feature_lines.h"
#include "foundation/raster/argb_image.h"

#include <functional>
#include <memory>
#include <vector>

class CFeatureFormKey final : public CFeatureLines, public CEffectParam {
public:
    int GetId() const override;
    std::unique_ptr<CEffectParam> CreateNew() const override {
        return std::make_unique<CFeatureFormKey>();
    }
    void CopyFrom(const CEffectParam& other) override;
    int IsEqual(const CEffectParam& other) const override;
    void Interpolate(const CEffectParam& a, const CEffectParam& b, float t) override;
    void Serialize(CArchive& ar) override { CFeatureLines::Serialize(ar); }
};

class CFeatureFormEffect final : public CFormEffect, private CFeatureLineListener {
public:
    // What the edit tool edits.
    enum ETarget { kFeatureTarget = 0, kFormTarget = 1 };
    // The kinds of change PropagateToKeys carries to the key frames.
    enum EPropagate {
        kFeatureLineAdded = 0,
        kFormLineAdded = 1,
        kPointInserted = 2,
        kPointsDeleted = 3,
        kClosedChanged = 4,
        kMaskChanged = 5,
    };

    CFeatureFormEffect();
    ~CFeatureFormEffect() override;

    int GetId() const override;
    void SetRect(const RECT& r) override;
    void SetTransform(const CTransform2D& t) override;
    void SetSourceImage(CArgbImage* image) override;
    std::unique_ptr<CEffectDrag> BeginDrag(uint32_t flags, const CViewTransform& view,
                                           const POINT& point) override;
    int OnSetCursor(ICanvasWindow& window, const POINT& point) override;
    // The keys of the canvas as the page hands them on: closes or opens
    // (Tab) or masks (M) the line of the first selected point, as a click
    // with the key held does. False when nothing is selected.
    bool ToggleSelectedLine(bool mask);
    void DrawOverlay(const CViewTransform& view) override;
    // The feature lines, the form lines, the mask edge size.
    void Serialize(CArchive& ar) override;
    CEffectParam* GetParamKey() override { return &formKey; }
    CEffectParamDlg* CreateParamDialog(void* parent) override;
    CEffectDialogSlot* ParamDialogSlot() override { return &paramDlg; }
    std::unique_ptr<CFormMesh> CreateRenderer() override;
    void Render(int alpha, const CFrameRequest& frame) override;

    // The set the edit tool works on and the edit state of both sets.
    void SetEditTarget(int target);
    int GetEditTarget() const { return editTarget; }
    void SetEditMode(int mode);
    int GetEditMode() const { return editMode; }
    void SetMaskEdgeSize(int size) { maskEdgeSize = size; }
    int GetMaskEdgeSize() const { return maskEdgeSize; }

    // Removes the selected points from both sets and every key frame.
    void DeleteSelected();
    // The form lines become the feature lines.
    void ResetDeform();
    // The selected form points go back onto their feature points.
    void ResetSelectedPoints();
    // The picture of the mask lines: opaque where the figure shows.
    void BuildMask();
    // Carries the last structure change to every key frame.
    void PropagateToKeys(int kind);
    // The key frames' line sets of the figure the effect is on; set by
    // whoever binds the effect to its figure (the page).
    void SetKeyFrames(std::function<std::vector<CFeatureLines*>()> keys) {
        keyFrames = std::move(keys);
    }
    // Called when the structure changed so that the page reloads.
    void SetStructureHook(std::function<void()> hook) { structureChanged = std::move(hook); }

    CFeatureLines& FeatureLines() { return featureLines; }
    CFeatureFormKey& FormLines() { return formKey; }
    CFeatureLineSelection& Selection() { return selection; }
    const CArgbImage& MaskPicture() const { return maskImage; }
    // Listener entry used by the page's Delete: the canvas's delete request.
    void RequestDelete() { OnDeleteRequest(); }

protected:
    bool NeedsRebuild() const override;
    void DrawMesh(uint32_t colour) override;
    int64_t ListContent(uint32_t colour) const override;

private:
    void OnDeleteRequest() override;
    void OnPointInserted(CFeatureLines& set, const CFeatureLineHit& hit) override;
    void OnClosedChanged(CFeatureLines& set, const CFeatureLineHit& hit, int closed) override;
    void OnMaskChanged(int line, int mask) override;
    void OnLinesChanged() override;
    void OnLineAdded(CFeatureLines& set) override;
    // While the page shows the effect, a finished line leaves the new-lines
    // state for modify lines, so the next click picks the line up.
    void OnLineFinished() override;
    CFeatureLines& Other(const CFeatureLines& set) {
        return &set == &featureLines ? static_cast<CFeatureLines&>(formKey) : featureLines;
    }
    CFeatureLines& Edited() {
        return editTarget == kFeatureTarget ? featureLines : static_cast<CFeatureLines&>(formKey);
    }
    // Whether the frame shows the figure undeformed: the feature lines
    // are being defined on a canvas frame.
    bool ShowsUndeformed(const CFrameRequest& request) const {
        return editTarget == kFeatureTarget && !request.IsOutput() && editShown;
    }

    CFeatureLineSelection selection;
    CFeatureLines featureLines;
    CFeatureFormKey formKey;
    int32_t editTarget = kFeatureTarget;
    int32_t editMode = CFeatureLines::kNewLines;
    int32_t rebuildMesh = 1;
    int32_t lastLine = -1;
    int32_t lastPoint = -1;
    int32_t lastFlag = 0;
    int32_t lineAppended = 0;
    int32_t lineDropped = 0;
    CFPoint insertedPoint{0, 0};
    int32_t maskEdgeSize = -1;
    // The mask picture and the masked copy of the figure's picture drawn
    // in its place while there are mask lines.
    CArgbImage maskImage;
    bool maskValid = false;
    CGLTexture maskedTexture;
    bool maskedUploaded = false;
    // Whether the built mesh shows the figure undeformed.
    bool meshUndeformed = false;
    bool wantUndeformed = false;
    // The page is showing this effect with its line editing: only then do
    // canvas frames show the feature lines undeformed.
    bool editShown = false;
    CEffectDialogSlot paramDlg;
    std::function<std::vector<CFeatureLines*>()> keyFrames;
    std::function<void()> structureChanged;

public:
    // Set by the page while it shows this effect (see editShown).
    void SetEditShown(bool shown) { editShown = shown; }
};
