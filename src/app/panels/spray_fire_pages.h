// The pages of the special effects Spray Light and Fire in the effect
// panel. A change is one undo step per drag and keys the effect at the
// current frame where a keyed value changed; Spray Light's colour and
// maximum length are the same at every frame. Fire's "Mix Add" is not
// stored with the project: it changes the drawing at once, with no undo
// step.
#pragma once

#include "app/panels/transition_pages.h"

class CColorIconCtrl;
class QCheckBox;

// The rays' direction (longitude, latitude) and length, the length at 100
// per cent and the light's colour.
class CSprayLightPage final : public CTransitionPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11110;
    static constexpr int kLongitudeId = 1075;
    static constexpr int kLatitudeId = 1076;
    static constexpr int kLengthId = 1065;
    static constexpr int kMaxLengthId = 1089;
    static constexpr int kColourId = 3174;

    explicit CSprayLightPage(QWidget* parent);

    CColorIconCtrl* Colour() const { return m_colour; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CColorIconCtrl* m_colour;
};

// The flames' key (number, velocity, wind, life, size, alpha) and the
// emitter's options; a change of an option starts the flames again.
class CFirePage final : public CTransitionPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11195;
    static constexpr int kMixAddId = 1120;
    static constexpr int kEmitFireId = 1121;
    static constexpr int kVapourId = 1122;
    static constexpr int kSourceCountId = 1312;

    explicit CFirePage(QWidget* parent);

    QCheckBox* MixAddCheck() const { return m_mixAdd; }
    QCheckBox* EmitFireCheck() const { return m_emitFire; }
    QCheckBox* VapourCheck() const { return m_vapour; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    QCheckBox* m_mixAdd;
    QCheckBox* m_emitFire;
    QCheckBox* m_vapour;
};

// Registers both pages.
void RegisterSprayFirePages();
