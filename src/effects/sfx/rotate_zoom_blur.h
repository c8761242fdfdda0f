// "Rotate Blur" and "Zoom Blur": special form effects that blur the figure
// by drawing its picture many times, faintly, into one display list: each
// copy turned a little further about the centre of the picture's rectangle
// (Rotate Blur) or scaled a little larger (Zoom Blur).
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/core/effect_key_fields.h"
#include "effects/core/form_effect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// The key of both: Degree, one float; its stream is the value alone.
class CBlurDegreeParam : public CEffectParam {
public:
    float degree = 4.0f;
};

// Kinds 0 and 1 give the value at the ends, kind 2 gives 0.
struct CBlurKeyTraits {
    int32_t id;
    float atEnds;
};

template <CBlurKeyTraits T>
class CBlurDegreeParamT final : public CEffectKeyT<CBlurDegreeParamT<T>, CBlurDegreeParam> {
public:
    int GetId() const override { return T.id; }
    static auto Fields() {
        return std::tuple{KeyField(&CBlurDegreeParam::degree).Presets(T.atEnds, T.atEnds, 0.0f)};
    }
};

// Degree: the whole turn in degrees (0..360).
using CRotateBlurParam = CBlurDegreeParamT<CBlurKeyTraits{kRotateBlurEffectId, 180.0f}>;
// Degree: the number of copies (0..256).
using CZoomBlurParam = CBlurDegreeParamT<CBlurKeyTraits{kZoomBlurEffectId, 100.0f}>;

// The copies of a blur: where each is drawn and how strongly.
struct CBlurCopy {
    float angle = 0.0f;  // degrees about the centre (Rotate Blur)
    float scaleX = 1.0f; // about the centre (Zoom Blur)
    float scaleY = 1.0f;
    float alpha = 1.0f; // 0..1
};

// What the two blurs share: the copy count with its cap, the weights, the
// drawing of every copy into the list and the interactive edit.
class CBlurCopiesEffect : public CFormEffect {
public:
    // The most copies. A copy weighs 1/n of the picture; past 255 copies
    // that share is below one level of an 8-bit frame channel, so further
    // copies only add rounding error and the cost of filling the picture
    // once more.
    static constexpr int kMaxCopies = 255;

    // Weight the copies so that each contributes equally (the first one is
    // opaque). Not stored; on when the effect is installed on a movie or an
    // image.
    int32_t compensateColor = 0;

    int GetId() const override { return m_id; }
    CEffectParam* GetParamKey() override { return key.get(); }
    void Render(int alpha, const CFrameRequest& drawing) override {
        RenderMeshList(alpha, drawing);
    }
    // The key alone; the Compensate Color flag is not stored.
    void Serialize(CArchive& ar) override;
    CEffectParamDlg* CreateParamDialog(void* parent) override;
    CEffectDialogSlot* ParamDialogSlot() override { return &m_paramDlg; }
    int IsStayOnly() const override { return 0; }
    // Compensate Color is on for the pictures that have no outline of their
    // own.
    void InstallOn(const CEffectFigure& figure) override;
    // Degree + 1 on every mouse move, back to 0 past the limit, until the
    // button is released.
    int TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override { return CreateQuadMesh(); }

    // The copies for the rectangle and the figure's opacity (0..255), in
    // drawing order.
    std::vector<CBlurCopy> Copies(const RECT& r, int alpha) const;
    // The copy count before the cap.
    virtual int64_t CopyCount(const RECT& r) const = 0;
    float& Degree() { return key->degree; }

protected:
    CBlurCopiesEffect(int32_t id, std::unique_ptr<CBlurDegreeParam> param, float limit);
    void DrawMesh(uint32_t colour) override;
    int64_t ListContent(uint32_t colour) const override;
    // The copy k of n (angle or scales).
    virtual void PlaceCopy(CBlurCopy& copy, int k, int n, const RECT& r) const = 0;

    std::unique_ptr<CBlurDegreeParam> key;

private:
    int32_t m_id;
    float m_limit;
    CEffectDialogSlot m_paramDlg;
};

class CRotateBlurEffect final : public CBlurCopiesEffect {
public:
    CRotateBlurEffect();
    // trunc(diagonal x 0.25 x Degree x 0.008726646), at least 1.
    int64_t CopyCount(const RECT& r) const override;

protected:
    void PlaceCopy(CBlurCopy& copy, int k, int n, const RECT& r) const override;
};

class CZoomBlurEffect final : public CBlurCopiesEffect {
public:
    CZoomBlurEffect();
    // trunc(Degree), at least 1.
    int64_t CopyCount(const RECT& r) const override;

protected:
    void PlaceCopy(CBlurCopy& copy, int k, int n, const RECT& r) const override;
};
