// "Gradient": the stops of a gradient on a gradient bar, the selected
// stop's colour, the frequency, the direction and the kind, with the
// gradient swatches of "VaryColor.dat".
#pragma once

#include "app/panels/colour/material_page.h"

class CColorIconCtrl;
class CValueEditCtrl;
class CVaryColorBar;
class QComboBox;

// What a gradient change was, as the panel and the colour icons number it:
// the bar's own edits (GradientEdit), then the page's.
enum class GradientAction : int32_t {
    StopInserted = 0,
    StopDeleted = 1,
    ChangeEnded = 2,
    StopSelected = 3,
    ShapeChanged = 4, // kind, frequency or direction
    StopColoured = 5, // the selected stop's colour set from the colour icon
};

class CVaryColorPage : public CMaterialPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 38;
    static constexpr int kBarId = 504;
    static constexpr int kStopColourId = 501;
    static constexpr int kFrequencyId = 508;
    static constexpr int kDirectionId = 603;
    static constexpr int kTypeId = 809;
    static constexpr int kColumns = 4;

    explicit CVaryColorPage(QWidget* parent);

    void InitSwatches();
    // Shows the whole gradient; sends nothing.
    void SetGradient(const CGradientFill& gradient);
    const CGradientFill& Gradient() const { return m_gradient; }

    void PrepareCurrentFill() override;

    CVaryColorBar* Bar() const { return m_bar; }
    CColorIconCtrl* StopColour() const { return m_stopColour; }
    CValueEditCtrl* Frequency() const { return m_frequency; }
    CValueEditCtrl* Direction() const { return m_direction; }
    QComboBox* Type() const { return m_type; }

signals:
    // ended: the user's change is complete; otherwise a value is still
    // moving (a drag of the frequency or the direction).
    void GradientChanged(const CGradientFill& gradient, GradientAction action, bool ended);

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void OnValueCommand(int code);

    CGradientFill m_gradient;
    CVaryColorBar* m_bar = nullptr;
    CColorIconCtrl* m_stopColour = nullptr;
    CValueEditCtrl* m_frequency = nullptr;
    CValueEditCtrl* m_direction = nullptr;
    QComboBox* m_type = nullptr;
};
