// The image filters of the Paint Filter menu: plain pixel operations with
// at most one integer value, and Blur. Those with a value are edited in the
// "Filter Setup" dialog; the others run at once. Grey is always
// (R x 30 + G x 59 + B x 11) / 100.
#pragma once

#include "imagefx/filters/paint_filter.h"

#include <cstdint>

// A filter without parameters: it runs at once, without a dialog.
class CPlainPaintFilter : public CPaintFilter {
public:
    bool HasDialog() const override { return false; }

protected:
    void TakeRequested() override {}
};

// A filter with one integer value, edited in the "Filter Setup" dialog.
class CValuePaintFilter : public CParamPaintFilter<int> {
public:
    struct CRange {
        int defaultValue;
        int minimum;
        int maximum;
    };

    explicit CValuePaintFilter(const CRange& range)
        : CParamPaintFilter<int>(range.defaultValue), m_range(range) {}

    bool HasDialog() const override { return true; }
    const CRange& Range() const { return m_range; }
    // The dialog shows a histogram of the pixels ("Threshold").
    virtual bool ShowsHistogram() const { return false; }
    // Every run starts at the default value: an earlier run's is not kept.
    void ResetToDefault() { ResetParams(m_range.defaultValue); }
    void SetValue(int value) { SetParams(value); }

private:
    CRange m_range;
};

class CMirrorFilter : public CPlainPaintFilter {
public:
    const char* GetName() const override { return "Mirror"; }
    int GetMenuKind() const override { return kMenuFilter; }

protected:
    void Filter(CArgbImage& work) override;
};

class CFlipFilter : public CPlainPaintFilter {
public:
    const char* GetName() const override { return "Flip"; }
    int GetMenuKind() const override { return kMenuFilter; }

protected:
    void Filter(CArgbImage& work) override;
};

class CNegativeFilter : public CPlainPaintFilter {
public:
    const char* GetName() const override { return "Negative"; }
    int GetMenuKind() const override { return kMenuColour; }

protected:
    void Filter(CArgbImage& work) override;
};

class CPseudoColorFilter : public CPlainPaintFilter {
public:
    const char* GetName() const override { return "Pseudo Color"; }
    int GetMenuKind() const override { return kMenuColour; }

protected:
    void Filter(CArgbImage& work) override;
};

class CEmbossFilter : public CPlainPaintFilter {
public:
    const char* GetName() const override { return "Emboss"; }
    int GetMenuKind() const override { return kMenuFilter; }

protected:
    void Filter(CArgbImage& work) override;
};

class CGrayFilter : public CPlainPaintFilter {
public:
    const char* GetName() const override { return "Gray"; }
    int GetMenuKind() const override { return kMenuColour; }

protected:
    void Filter(CArgbImage& work) override;
};

class CEdgeFilter : public CPlainPaintFilter {
public:
    const char* GetName() const override { return "Edge"; }
    int GetMenuKind() const override { return kMenuFilter; }

protected:
    void Filter(CArgbImage& work) override;
};

class CReverseAlphaFilter : public CPlainPaintFilter {
public:
    const char* GetName() const override { return "Reverse Alpha"; }
    int GetMenuKind() const override { return kMenuFilter; }

protected:
    void Filter(CArgbImage& work) override;
};

class CBlurPaintFilter : public CValuePaintFilter {
public:
    CBlurPaintFilter() : CValuePaintFilter({1, 0, 50}) {}
    const char* GetName() const override { return "Blur"; }
    int GetMenuKind() const override { return kMenuFilter; }

protected:
    void Filter(CArgbImage& work) override;
};

class CThresholdFilter : public CValuePaintFilter {
public:
    CThresholdFilter() : CValuePaintFilter({124, 0, 255}) {}
    const char* GetName() const override { return "Threshold"; }
    int GetMenuKind() const override { return kMenuColour; }
    bool ShowsHistogram() const override { return true; }

protected:
    void Filter(CArgbImage& work) override;
};

class CGammaFilter : public CValuePaintFilter {
public:
    CGammaFilter() : CValuePaintFilter({123, 0, 200}) {}
    const char* GetName() const override { return "Gamma"; }
    int GetMenuKind() const override { return kMenuColour; }

protected:
    void Filter(CArgbImage& work) override;
};

class CSoftenFilter : public CValuePaintFilter {
public:
    CSoftenFilter() : CValuePaintFilter({1, 0, 10}) {}
    const char* GetName() const override { return "Soften"; }
    int GetMenuKind() const override { return kMenuColour; }

protected:
    void Filter(CArgbImage& work) override;
};

class CSharpenFilter : public CValuePaintFilter {
public:
    CSharpenFilter() : CValuePaintFilter({1, 0, 10}) {}
    const char* GetName() const override { return "Sharpen"; }
    int GetMenuKind() const override { return kMenuColour; }

protected:
    void Filter(CArgbImage& work) override;
};

class CColorQuantizeFilter : public CValuePaintFilter {
public:
    CColorQuantizeFilter() : CValuePaintFilter({8, 2, 255}) {}
    const char* GetName() const override { return "Color Quantize"; }
    int GetMenuKind() const override { return kMenuColour; }

protected:
    void Filter(CArgbImage& work) override;
};

// The palette depth Color Quantize maps n colours to: 1, 4 or 8 bits.
int QuantizeBitDepth(int colours);

// One pass of a 3 x 3 convolution of the colour channels over w x h pixels
// in rows of w: each channel = clamp(offset + sum / divisor, 0, 255)
// (integer division toward zero; no division when divisor is 0). Every
// pixel is filtered from the picture as it was before the pass, pixels
// beyond the edge repeat the edge, and each pixel keeps its alpha.
void Convolve3x3InPlace(uint32_t* pixels, int height, int width, const int kernel[9], int size,
                        int divisor, int offset);
