// The pages of the water effects, Lens Form, Illusion and PathForm inside
// the effect panel. Each edits the bound effect: a change is one undo step
// of the figure that owns it and keys the figure at the current frame.
#pragma once

#include "app/panels/lit_effect_page.h"

#include <array>

class CToolButtonStrip;
class CBmpBtn;
class QPushButton;
class QRadioButton;

// "Strength", "Frequency", "Velocity" and "Progress" of the three water
// effects and "Flag", and the light switch and light dialog of "Circle
// water wave" and "Flag".
class CWaterEffectPage final : public CLitEffectPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11107;
    static constexpr int kStrengthId = 1106;
    static constexpr int kFrequencyId = 1109;
    static constexpr int kVelocityId = 1112;
    static constexpr int kProgressId = 1113;

    explicit CWaterEffectPage(QWidget* parent);

    // The slider ranges of the bound effect, then the controls.
    void Refresh() override;

    CSliderCtrlEdit* Slider(int id) const;
    QCheckBox* LightCheck() const { return m_lightCheck; }
    QPushButton* ModifyLightButton() const { return m_modifyLight; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    EffectLights* BoundLights() const override;

private:
    std::array<CSliderCtrlEdit*, 4> m_sliders{};
    QCheckBox* m_lightCheck;
    QPushButton* m_modifyLight;
};

// The mode of new and selected lenses and the two deletions.
class CLensFormPage final : public CTransitionPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 3154;

    explicit CLensFormPage(QWidget* parent);

    // The selected lens's mode.
    void Refresh() override;
    QRadioButton* EnlargeButton() const { return m_enlarge; }
    QRadioButton* ShrinkButton() const { return m_shrink; }
    QPushButton* DeleteSelectedButton() const { return m_deleteSelected; }
    QPushButton* DeleteAllButton() const { return m_deleteAll; }

    int mode = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    // One undo step that changes the lenses and rebuilds the key track.
    void ChangeLenses(bool all);

    QRadioButton* m_enlarge;
    QRadioButton* m_shrink;
    QPushButton* m_deleteSelected;
    QPushButton* m_deleteAll;
};

// The tail's opacity and length.
class CIllusionPage final : public CTransitionPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11172;

    explicit CIllusionPage(QWidget* parent);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// "Position" along the path and the path tools: the three edit modes,
// "Delete Selected Control Points", "Close Curve" and "Full Fill Path".
// Every control applies at once.
class CPathFormPage final : public CTransitionPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11221;
    static constexpr int kPositionId = 1147;
    static constexpr int kModifyCommand = 1124;
    static constexpr int kInsertCommand = 1127;
    static constexpr int kTotalCommand = 1128;
    static constexpr int kDeleteCommand = 1140;
    static constexpr int kCloseCommand = 1114;
    static constexpr int kFullFillCommand = 1115;

    explicit CPathFormPage(QWidget* parent);

    void Refresh() override;
    // A button of the strip, as a click gives it.
    void OnCommand(int command);
    CToolButtonStrip* Strip() const { return m_strip; }
    CBmpBtn* CommandButton(int command) const;

    int editMode = 1;
    int closed = 0;
    int fullFill = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CToolButtonStrip* m_strip;
};

// Registers the four pages (seven effect ids).
void RegisterFormEffectPages();
