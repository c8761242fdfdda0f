// The pages of the image effects that recolour or average the picture in
// the effect panel: Bright Contrast, Color Change, Flare, Blur, Emboss and
// Light; Gray, Noise and Mosaic share the Degree page (effect_value_page.h). Each slider edits the
// bound effect, one undo step per drag; a colour or a style chosen is one step. Every change keys
// the effect at the current frame.
#pragma once

#include "app/panels/effect_value_page.h"

class CColorIconCtrl;
class QComboBox;

// "Light" (brightness) and "Contrast", both -100 to 100.
class CBrightContrastEffectDlg final : public CEffectValuePage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11119;

    explicit CBrightContrastEffectDlg(QWidget* parent);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// "Hue" in degrees; the key's "Saturation|%" and "Value|%" have their
// sliders too, which the page keeps hidden.
class CColorChangeDlg final : public CEffectValuePage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11103;

    explicit CColorChangeDlg(QWidget* parent);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// "Degree|%" of the glow and its "Color".
class CFlareDlg final : public CEffectValuePage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11121;
    static constexpr int kColourId = 3174;

    explicit CFlareDlg(QWidget* parent);

    CColorIconCtrl* ColourIcon() const { return m_colour; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CColorIconCtrl* m_colour;
};

// "Direction|A" of the blur and its length, "Degree|Pixel".
class CBlurDlg final : public CEffectValuePage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11102;

    explicit CBlurDlg(QWidget* parent);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// "Degree|%" of the relief over the picture, the relief's "Softness",
// "Height" and "Direction|A", its "Light Color" and the base "Color".
class CEmbossDlg final : public CEffectValuePage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11118;
    static constexpr int kLightColourId = 606;
    static constexpr int kBaseColourId = 607;

    explicit CEmbossDlg(QWidget* parent);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// The light band's "Position|%", "Width", "Focus", "Frequency" of its
// stripes, "Color" and the "Style" of its sweep.
class CLightEffectDlg final : public CEffectValuePage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11100;
    static constexpr int kColourId = 3174;
    static constexpr int kStyleId = 1088;

    explicit CLightEffectDlg(QWidget* parent);

    QComboBox* StyleCombo() const { return m_style; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    QComboBox* m_style;
};

// Attaches the pages to their effects.
void RegisterImageEffectPages();
