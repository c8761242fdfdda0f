// "Morpher": morphs a figure's picture into a destination picture read from
// an image file. The user draws matching feature lines on both pictures in
// the Morpher page; at a morph position the lines are blended between the
// two sets, both pictures are warped by a triangulation so that their lines
// land on the blended ones, and the destination is faded in over the
// figure. The keyed parameter is the progress in percent.
#pragma once

#include "effects/core/form_effect.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/mesh/feature_lines.h"
#include "foundation/mesh/form_mesh_2d.h"
#include "foundation/raster/argb_image.h"

#include <memory>
#include <string>

class CMorpherKey final : public CEffectParam {
public:
    int GetId() const override;
    std::unique_ptr<CEffectParam> CreateNew() const override {
        return std::make_unique<CMorpherKey>();
    }
    void CopyFrom(const CEffectParam& other) override;
    // Progress within 0.0001.
    int IsEqual(const CEffectParam& other) const override;
    void Interpolate(const CEffectParam& a, const CEffectParam& b, float t) override;
    // int32 id, float32 progress.
    void Serialize(CArchive& ar) override;
    // Entering and leaving at 0, 100 while the figure stays.
    void SetPreset(int kind) override {
        if (kind == kPresetEnter || kind == kPresetLeave)
            progress = 0.0f;
        else if (kind == kPresetFull)
            progress = 100.0f;
    }
    std::vector<CKeyNumber> Numbers() override { return {{&progress, nullptr, 0, 100}}; }

    float progress = 4.0f; // percent: 100 the figure, 0 the destination
};

class CMorpherEffect final : public CFormEffect, private CFeatureLineListener {
public:
    CMorpherEffect();
    ~CMorpherEffect() override;

    int GetId() const override;
    // Stretches both line sets with the picture.
    void SetRect(const RECT& r) override;
    void DrawOverlay(const CViewTransform& view) override;
    void Render(int alpha, const CFrameRequest& frame) override;
    // The key, both line sets, the destination path and the Warp flag.
    void Serialize(CArchive& ar) override;
    CEffectParam* GetParamKey() override { return &key; }
    CEffectParamDlg* CreateParamDialog(void* parent) override;
    CEffectDialogSlot* ParamDialogSlot() override { return &paramDlg; }
    void SetSourceImage(CArgbImage* image) override;
    // The morph mesh of the current key: bounds are known before a draw.
    std::unique_ptr<CFormMesh> CreateRenderer() override;

    // A new destination file: the picture is read again at once.
    void SetDestinationImage(const std::string& path);
    const std::string& GetDestinationPath() const { return destinationPath; }
    // The figure's picture and the destination picture at its size (the
    // figure's own when there is none), for the page; null without a source.
    const CArgbImage* GetFigurePicture() const { return sourceImage; }
    const CArgbImage* GetDestinationPicture();
    // Removes the selected points from both sets and empties the selection.
    void DeleteSelected();
    // Copies the selected points' positions from the figure lines to the
    // destination lines (fromFigure) or back.
    void CopySelectedPoints(bool fromFigure);
    // Both sets get the edit state.
    void SetLineMode(int mode);
    // Tells the bound page to show the pictures and lines again.
    void OnStateRestored();
    // The mesh over rect: triangulated on the halfway lines, corners on the
    // lines at t, texture coordinates from the texture lines.
    std::unique_ptr<CFormMesh2D> BuildMorphMesh(const CFeatureLines& textureLines, float t,
                                                float u0, float u1, float v0, float v1) const;

    CFeatureLines& FigureLines() { return figureLines; }
    CFeatureLines& DestinationLines() { return destinationLines; }
    CFeatureLineSelection& Selection() { return selection; }
    CMorpherKey& Key() { return key; }
    int GetWarp() const { return warp; }
    void SetWarp(int w) { warp = w ? 1 : 0; }
    // Called after each line edit so that the page repaints.
    void SetLinesChangedHook(std::function<void()> hook) { linesChanged = std::move(hook); }

private:
    void OnHoverSelect() override;
    // The delete state's click: the picture window records it as one step.
    void OnDeleteRequest() override;
    void OnPointInserted(CFeatureLines& set, const CFeatureLineHit& hit) override;
    void OnLinesChanged() override;
    void OnLineAdded(CFeatureLines& set) override;
    CFeatureLines& Other(const CFeatureLines& set) {
        return &set == &figureLines ? destinationLines : figureLines;
    }
    // Reads the destination file at the source picture's size; false after
    // reporting a failure (once per path).
    bool LoadDestinationImage();

    CFeatureLineSelection selection;
    CMorpherKey key;
    std::string destinationPath;
    CFeatureLines figureLines;
    CFeatureLines destinationLines;
    CGLTexture destinationTexture;
    bool destinationForOutput = false;
    int32_t warp = 0;
    CEffectDialogSlot paramDlg;
    // The destination picture at the source's size; empty when not read.
    CArgbImage destinationImage;
    bool destinationRead = false;
    std::string reportedPath; // the last path whose failure was shown
    std::function<void()> linesChanged;
};
