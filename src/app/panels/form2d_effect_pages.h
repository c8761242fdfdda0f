// The pages of the simple 2-D form effects in the effect panel: BlockScale
// Form, Fly, Twirl, Rotate Circle, Librate Form and Skew; Circle Form,
// Sphere Wave and Scale Len have the Degree page (effect_value_page.h). Each slider edits the bound
// effect, one undo step per drag, and the effect is keyed at the current frame. The counts of
// BlockScale Form, Fly's strip count, Librate Form's wave and Rotate
// Circle's radius are not stored with the effect: a load, a paste or an
// undo gives them their defaults again.
#pragma once

#include "app/panels/effect_value_page.h"

class QComboBox;

// "Degree|%", "Horizon Count" and "Vertical Count" of the cells.
class CBlockScaleFormDlg final : public CEffectValuePage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11185;

    explicit CBlockScaleFormDlg(QWidget* parent);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// "Direction" of the flight, "Degree|%", and "Curtain Strip Count", which
// shows only for the two curtain directions.
class CFlyDlg final : public CEffectValuePage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11105;
    static constexpr int kDirectionId = 1081;
    static constexpr int kStripCountId = 1087;

    explicit CFlyDlg(QWidget* parent);

    QComboBox* DirectionCombo() const { return m_direction; }
    CSliderCtrlEdit* StripCountSlider() const { return m_stripCount; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    QComboBox* m_direction;
    CSliderCtrlEdit* m_stripCount;
};

// "Degree|%", and the stored "Max Angle|A", which the page keeps hidden.
class CTwirlDlg final : public CEffectValuePage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11120;

    explicit CTwirlDlg(QWidget* parent);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// "Degree|%" of the turn and "Radius" of the ring's hole, in pixels.
class CRotateCircleDlg final : public CEffectValuePage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11187;

    explicit CRotateCircleDlg(QWidget* parent);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// "Progress|%", and the wave's "Strength", "Frequency" and "Velocity".
class CLibrateFormDlg final : public CEffectValuePage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11186;

    explicit CLibrateFormDlg(QWidget* parent);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// "Skew Horizon|%" and "Skew Vertical|%".
class CSkewDlg final : public CEffectValuePage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11112;

    explicit CSkewDlg(QWidget* parent);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// Attaches the pages to their effects.
void RegisterForm2DEffectPages();
