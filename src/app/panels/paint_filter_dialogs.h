// The paint filters' dialogs. Each hands its parameters to its filter on
// every change of a control; the filter's preview worker recomputes the
// picture, and the dialog writes each finished preview into the Painter on
// the window thread. A preview is posted to the dialog itself, so one that
// arrives after the dialog is gone is dropped with it.
#pragma once

#include "imagefx/filters/adjust_filters.h"

#include <QDialog>

#include <array>
#include <memory>

struct CAppContext;
class CColorIconCtrl;
class CCurverCtrl;
class CHistogramCtrl;
class CPaintFilter;
class CPaintFilterRun;
class CSliderCtrlBar;
class CSliderCtrlEdit;
class CValueEditCtrl;
class CValuePaintFilter;
class QComboBox;
class QLabel;

class CPaintFilterDlg : public QDialog {
    Q_OBJECT

public:
    CPaintFilterDlg(CPaintFilter& filter, CPaintFilterRun& run, QWidget* parent);
    // Stops the worker: none outlives its dialog.
    ~CPaintFilterDlg() override;

    // Starts the preview worker; its first pass runs at once.
    void StartPreview();
    // The filter's last finished picture into the Painter.
    virtual void ApplyPreview();
    // Previews applied so far.
    int PreviewsApplied() const { return m_applied; }
    CPaintFilter& Filter() const { return m_filter; }

signals:
    // A preview was written into the Painter.
    void PreviewApplied();

private:
    CPaintFilter& m_filter;
    CPaintFilterRun& m_run;
    int m_applied = 0;
};

// "Filter Setup": one value as an edit and a slider kept in step, with the
// histogram of the pixels for "Threshold".
class CFilterSetupDlg : public CPaintFilterDlg {
    Q_OBJECT

public:
    static constexpr int kEditId = 1270;
    static constexpr int kSliderId = 1269;
    static constexpr int kHistogramId = 1311;

    CFilterSetupDlg(CValuePaintFilter& filter, CPaintFilterRun& run, const QString& caption,
                    QWidget* parent);

    int Value() const { return m_value; }
    CValueEditCtrl* Edit() const { return m_edit; }
    CSliderCtrlBar* Slider() const { return m_slider; }
    CHistogramCtrl* Histogram() const { return m_histogram; }

private:
    // The control that changed last gives the value; both then show it.
    void Changed(bool fromEdit);

    CValuePaintFilter& m_filter;
    int m_value = 0;
    CValueEditCtrl* m_edit = nullptr;
    CSliderCtrlBar* m_slider = nullptr;
    CHistogramCtrl* m_histogram = nullptr;
};

// "Brightness/Contrast Adjust".
class CBrightContrastDlg : public CPaintFilterDlg {
    Q_OBJECT

public:
    static constexpr int kBrightnessId = 1146;
    static constexpr int kContrastId = 1147;

    CBrightContrastDlg(CBrightContrastPaintFilter& filter, CPaintFilterRun& run, QWidget* parent);
    CSliderCtrlEdit* Slider(int id) const;

private:
    CBrightContrastPaintFilter& m_filter;
    CSliderCtrlEdit* m_brightness;
    CSliderCtrlEdit* m_contrast;
};

// "Saturation/Hue Adjust": hue and saturation shown; brightness and
// contrast stay 0.
class CHueSatDlg : public CPaintFilterDlg {
    Q_OBJECT

public:
    static constexpr int kBrightnessId = 1146;
    static constexpr int kHueId = 1049;
    static constexpr int kSaturationId = 1050;
    static constexpr int kContrastId = 1147;

    CHueSatDlg(CHueSatPaintFilter& filter, CPaintFilterRun& run, QWidget* parent);
    CSliderCtrlEdit* Slider(int id) const;

private:
    void Changed();

    CHueSatPaintFilter& m_filter;
    std::array<CSliderCtrlEdit*, 4> m_sliders{};
};

// "Curve Adjust": a curve per channel and one for all, edited one at a time.
class CCurveAdjustDlg : public CPaintFilterDlg {
    Q_OBJECT

public:
    static constexpr int kChannelId = 1310;
    static constexpr int kCurveId = 109;

    CCurveAdjustDlg(CCurvePaintFilter& filter, CPaintFilterRun& run, QWidget* parent);

    QComboBox* Channel() const { return m_channel; }
    CCurverCtrl* Curve() const { return m_curve; }
    const CCurveParams& Curves() const { return m_curves; }
    // Resets the shown channel's curve to the identity.
    void ResetChannel();

private:
    void CurveEdited();

    CCurvePaintFilter& m_filter;
    CCurveParams m_curves;
    QComboBox* m_channel;
    CCurverCtrl* m_curve;
};

// "Color Fill": the fill that replaces the selected pixels.
class CColorFillDlg : public CPaintFilterDlg {
    Q_OBJECT

public:
    static constexpr int kFillId = 1124;

    CColorFillDlg(CFillPaintFilter& filter, CPaintFilterRun& run, const CAppContext& context,
                  QWidget* parent);
    CColorIconCtrl* FillIcon() const { return m_icon; }

protected:
    // The fill's chooser opens with the dialog.
    void showEvent(QShowEvent* event) override;

private:
    CFillPaintFilter& m_filter;
    CColorIconCtrl* m_icon;
    bool m_chooserOpened = false;
};

// "Color Emboss": a lit relief of the grey levels over a background fill.
class CColorEmbossDlg : public CPaintFilterDlg {
    Q_OBJECT

public:
    static constexpr int kStyleId = 915;
    static constexpr int kWidthId = 224;
    static constexpr int kHeightId = 222;
    static constexpr int kFocusId = 1291;
    static constexpr int kSpecularId = 606;
    static constexpr int kBackgroundId = 1124;

    CColorEmbossDlg(CColorEmbossPaintFilter& filter, CPaintFilterRun& run,
                    const CAppContext& context, QWidget* parent);
    const CColorEmbossParams& Params() const { return m_params; }
    QComboBox* Style() const { return m_style; }
    CSliderCtrlEdit* Slider(int id) const;

private:
    void Changed();
    void EditLights();

    CColorEmbossPaintFilter& m_filter;
    const CAppContext& m_context;
    CColorEmbossParams m_params;
    QComboBox* m_style;
    CSliderCtrlEdit* m_width;
    CSliderCtrlEdit* m_height;
    CSliderCtrlEdit* m_focus;
    CColorIconCtrl* m_specular;
    CColorIconCtrl* m_background;
};

// The dialog of a filter that has one, set up from the filter's current
// parameters (a value filter starts at its default); null for the others.
std::unique_ptr<CPaintFilterDlg> CreatePaintFilterDialog(CPaintFilter& filter, CPaintFilterRun& run,
                                                         const CAppContext& context,
                                                         QWidget* parent);
