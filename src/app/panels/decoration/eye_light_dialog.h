// "Eye & Light Modify": the eye point and the three lights of a lit surface
// (the relief borders, the 3-D form effects). The square field ("LightCtrl")
// carries the x and y of the eye and of each light as markers; a slider per
// point gives its z, a check box switches a light on or off and a colour box
// gives its colour. Every change is told at once (LiveUpdate); the owner
// gives the values back on Cancel (EditEyeAndLights does both).
#pragma once

#include "app/panels/decoration/point_marker_ctrl.h"
#include "foundation/fill/light_params.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

struct CAppContext;
class CColorIconCtrl;
class CSliderCtrlBar;
class QCheckBox;

// What the dialog edits: the three lights and the eye.
struct CEyeLightValues {
    std::array<CLightParams, 3> lights;
    CVector3 eye{0.0f, 0.0f, 0.0f};
};

class CLightCtrl : public CPointMarkerCtrl {
    Q_OBJECT

public:
    static constexpr int kId = 1073;
    static constexpr int kEye = 0; // markers: the eye, then lights 1 to 3
    // Both axes run from -10 at the left or top edge to 10 at the other.
    static constexpr float kFirst = -10.0f;
    static constexpr float kExtent = 20.0f;

    explicit CLightCtrl(QWidget* parent, int id = kId, uint32_t style = 0);

    // Keeps the values and puts every marker on its point.
    void SetValues(const CEyeLightValues& values);
    // x and y of each marker the user moved; the other fields stay.
    void GetValues(CEyeLightValues& values) const;
    // The on switches and colours the lights are drawn with; the markers
    // stay where they are.
    void ShowLights(const std::array<CLightParams, 3>& lights);
    // Without the eye (the lights-only dialog) its marker is not shown.
    void SetEyeShown(bool shown);

protected:
    void PlaceMarkers() override;
    void DrawMarkers(QPainter& painter) const override;

private:
    CEyeLightValues m_values;
};

enum class EyeSlider { Shown, Hidden };

class CEyeLightDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kEyeSliderId = 228;
    static constexpr std::array<int, 3> kLightSliderIds{231, 234, 237};
    static constexpr std::array<int, 3> kLightCheckIds{1288, 1289, 1290};
    static constexpr std::array<int, 3> kLightColourIds{607, 608, 609};
    static constexpr int kZMinimum = 1;
    static constexpr int kZMaximum = 10000;

    // Shown: the eye and the lights, with default lights. Hidden: the
    // lights alone (the eye is carried unchanged).
    explicit CEyeLightDlg(EyeSlider eye = EyeSlider::Shown, QWidget* parent = nullptr);

    void SetValues(const CEyeLightValues& values);
    // The values as the user left them: each x and y from its marker once it
    // was moved, each z from its slider once it was moved, on switches and
    // colours once they were changed; everything else exactly as set (a z
    // beyond the sliders' range and the colours' fractions are kept).
    CEyeLightValues GetValues() const;

    CLightCtrl* Field() const { return m_field; }
    // Null for the eye slider of the lights-only dialog.
    CSliderCtrlBar* EyeSliderBar() const { return m_eyeSlider; }
    CSliderCtrlBar* LightSlider(int light) const { return m_lightSliders.at(size_t(light)); }
    QCheckBox* LightCheck(int light) const { return m_checks.at(size_t(light)); }
    CColorIconCtrl* LightColour(int light) const { return m_colours.at(size_t(light)); }

signals:
    // A marker was released, a slider let go, a light switched or coloured:
    // GetValues has the new values.
    void LiveUpdate();

private:
    CSliderCtrlBar* AddZSlider(int id);
    void ShowValues();

    CLightCtrl* m_field = nullptr;
    CSliderCtrlBar* m_eyeSlider = nullptr;
    std::array<CSliderCtrlBar*, 3> m_lightSliders{};
    std::array<QCheckBox*, 3> m_checks{};
    std::array<CColorIconCtrl*, 3> m_colours{};
    // The values set, with the switches and colours the user changed.
    CEyeLightValues m_values;
    bool m_eyeZMoved = false;
    std::array<bool, 3> m_lightZMoved{};
};

// The owner's run of the dialog on values: keepStill (the windows that must
// not change under it: the frame edit bar, the tool option page, the canvas,
// the side panel) are disabled for the run; apply gets each live change at
// once and, when the run ends other than with OK, the values as they were.
// True on OK with values holding the user's values.
bool EditEyeAndLights(const CAppContext& context, QWidget* parent, EyeSlider eye,
                      CEyeLightValues& values, const std::vector<QWidget*>& keepStill,
                      const std::function<void(const CEyeLightValues&)>& apply);
