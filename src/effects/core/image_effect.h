// The root of every image effect and transition: it processes the 32-bit
// pixels of a figure's rendered picture before the picture is uploaded as
// the figure's texture.
#pragma once

#include "effects/core/effect_param.h"
#include "effects/core/effect_param_dlg.h"
#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <string>

class CArchive;
class CArgbImage;

// Width and height of a pixel array.
struct CPixelSize {
    int32_t cx;
    int32_t cy;
};
inline bool operator==(const CPixelSize& a, const CPixelSize& b) {
    return a.cx == b.cx && a.cy == b.cy;
}

class CImageEffect {
public:
    CImageEffect() = default;
    virtual ~CImageEffect() = default;
    CImageEffect(const CImageEffect&) = delete;
    CImageEffect& operator=(const CImageEffect&) = delete;

    // -1 means no image effect: the figure skips the whole pass.
    virtual int GetId() const = 0;
    // The name of the effect table's row of the id; an effect without a row
    // (one a test makes) names itself.
    virtual std::string GetName() const;
    virtual int IsStayOnly() const { return 1; }
    virtual CEffectParamDlg* CreateParamDialog(void* parent) = 0;
    // The effect's own leading fields, then its key's stream.
    virtual void Serialize(CArchive& ar) = 0;
    // Called before every Process with the source picture (0xAARRGGBB rows)
    // and flag 0; rebuilds what depends on the picture size.
    virtual int Prepare(const uint32_t* pixels, CPixelSize size, int flag) = 0;
    // Writes the processed picture into the destination.
    virtual void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                         CPixelSize destinationSize) = 0;
    // Advances the parameter by one animation step (the edit tool's timer).
    virtual void Step() {}
    // The frame of the figure's life (0: its first) that the next Process
    // draws; the figure sets it with its keys. Effects that run a
    // simulation replay it to that frame, so a frame looks the same however
    // it is reached.
    virtual void SetFrame(int frame) { (void)frame; }
    // (0, 0): the output has the source's size.
    virtual CPixelSize GetOutputSize() const { return {0, 0}; }
    // True when a setting counts pixels of the picture (a blur width, a
    // block size, a drop radius): the figure then makes its picture at
    // canvas size for every output, so that a larger output shows the
    // effect as the canvas does. Effects whose settings are shares of the
    // picture or of a colour keep false.
    virtual bool MeasuresInPicturePixels() const { return false; }
    virtual CEffectParam* GetParamKey() = 0;
    // The effect's end of the link to its page (see CFormEffect); null for
    // an effect that takes no page.
    virtual CEffectDialogSlot* ParamDialogSlot() { return nullptr; }
};

// The template layer of the image effects: the id, the bound parameter
// page and the embedded live key.
template <class TKey> class CImageEffectT : public CImageEffect {
public:
    int GetId() const override { return id; }
    CEffectParam* GetParamKey() override { return &key; }
    void Serialize(CArchive& ar) override { key.Serialize(ar); }
    CEffectParamDlg* CreateParamDialog(void* parent) override {
        CEffectParamDlg* dlg = CreateEffectDialog(EEffectKind::Image, GetId(), parent);
        if (dlg)
            paramDlg.Bind(*dlg, nullptr, this, GetId());
        return dlg;
    }
    CEffectParamDlg* GetParamDlg() const { return paramDlg.Get(); }
    CEffectDialogSlot* ParamDialogSlot() override { return &paramDlg; }

protected:
    explicit CImageEffectT(int effectId) : id(effectId) {}

    int32_t id;
    CEffectDialogSlot paramDlg;
    TKey key;
};

// The rectangle grown evenly to the size: left and top move out by half the
// growth (rounded toward zero), right and bottom by the rest.
RECT GrowRectToSize(const RECT& r, CPixelSize size);

// The figure's image pass over its freshly rendered picture: skipped (false,
// picture unchanged) for "No Image FX" and for an empty picture; otherwise
// Prepare, Process into a picture of the effect's output size, grown evenly
// about the old rectangle, which replaces the picture.
bool RunImageEffectPass(CImageEffect& effect, CArgbImage& picture);
