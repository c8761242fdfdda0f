/*
 * Builds the dialogs that tune a paint filter and shows the result in the picture while they are
 * open. CreatePaintFilterDialog picks the dialog by the filter's dynamic type, and its constructor
 * fills the controls from the filter's requested parameters before connecting their signals. After
 * that a control's change goes to the filter through its setter, the filter's worker calls back,
 * and the base class posts ApplyPreview to the window thread. StartPreview is a separate call
 * after construction. The filter and the run are held by reference, so both must outlive the
 * dialog.
 */
#include "app/panels/paint_filter_dialogs.h"

#include "app/core/app_context.h"
#include "app/core/dialog_buttons.h"
#include "app/panels/colour/colour_texture_dlg.h"
#include "app/panels/decoration/eye_light_dialog.h"
#include "app/panels/swatch_dialogs.h"
#include "imagefx/filters/image_filters.h"
#include "imagefx/filters/paint_filter_run.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/curver_ctrl.h"
#include "ui/histogram_ctrl.h"
#include "ui/slider_bar.h"
#include "ui/value_edit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Range goes in before value, so the value is never set against the control's initial range.
// Callers connect their handler afterwards, so this first SetValue does not reach it.
CSliderCtrlEdit* AddSlider(QWidget* parent, QGridLayout* layout, int row, int id, const char* text,
                           int minimum, int maximum, float value) {
    auto* slider = new CSliderCtrlEdit(parent, id, 0, QString::fromLatin1(text));
    slider->SetRange(minimum, maximum);
    slider->setMinimumSize(280, 40);
    slider->SetValue(value);
    layout->addWidget(slider, row, 0, 1, 2);
    return slider;
}

// A slider's changes as one call: while dragged, and when let go or typed.
template <class Changed> void OnSliderChange(CSliderCtrlEdit* slider, Changed changed) {
    // The slider is also the context object, so the connection ends with it. The handler keeps a
    // copy of changed, which must not refer to the caller's locals.
    QObject::connect(slider, &CCustomControl::Command, slider, [changed](int, int code) {
        if (code == kNotifyChanging || code == kNotifyChangeComplete)
            changed();
    });
}

void AddButtons(CPaintFilterDlg& dialog, QGridLayout* layout, int row) {
    layout->addWidget(MakeOkCancelButtons(dialog), row, 0, 1, 2);
}

// The program's choosers on a dialog's swatches.
void InstallChoosers(QWidget& dialog, const CAppContext& context) {
    InstallSwatchDialogs(dialog, context);
    // The colour panel is optional; without it the swatches have only what InstallSwatchDialogs
    // gives them.
    if (context.colourPanel)
        context.colourPanel->InstallChoosers(dialog);
}

} // namespace

// The derived dialogs keep a typed reference to the same filter in an m_filter of their own,
// beside this one.
CPaintFilterDlg::CPaintFilterDlg(CPaintFilter& filter, CPaintFilterRun& run, QWidget* parent)
    : QDialog(parent), m_filter(filter), m_run(run) {}

// Runs after the derived part is destroyed but while this is still a QObject, which is all the
// worker's callback needs of it, since that only posts a call.
CPaintFilterDlg::~CPaintFilterDlg() {
    m_filter.StopWorker();
}

void CPaintFilterDlg::StartPreview() {
    // Posted to this dialog: Qt drops the call with the dialog if it is
    // gone first, and the worker is stopped before the dialog goes.
    m_filter.StartWorker([this](uint64_t) {
        // Queued, so that the picture is written on the dialog's thread whichever thread calls
        // back. The number passed in is not used: ApplyPreview takes whatever the filter finished
        // last.
        QMetaObject::invokeMethod(
            this, [this] { ApplyPreview(); }, Qt::QueuedConnection);
    });
}

void CPaintFilterDlg::ApplyPreview() {
    // A posted call can arrive when the filter no longer counts its preview as live; it is then
    // dropped, neither counted nor signalled.
    if (!m_filter.PreviewLive())
        return;
    m_run.ApplyPreview();
    // Counted after the write and before the signal, so a listener that reads PreviewsApplied
    // finds this one included.
    ++m_applied;
    emit PreviewApplied();
}

CFilterSetupDlg::CFilterSetupDlg(CValuePaintFilter& filter, CPaintFilterRun& run,
                                 const QString& caption, QWidget* parent)
    : CPaintFilterDlg(filter, run, parent), m_filter(filter), m_value(filter.GetRequested()) {
    setWindowTitle(caption);
    const CValuePaintFilter::CRange& range = filter.Range();
    auto* layout = new QGridLayout(this);
    // Counts only the rows really added. With the histogram the edit is on row 1 and the slider on
    // row 2; without it they are on rows 0 and 1 and the range labels take row 2. The buttons land
    // on row 3 either way.
    int row = 0;
    if (filter.ShowsHistogram()) {
        m_histogram = new CHistogramCtrl(this, kHistogramId);
        m_histogram->setMinimumSize(300, 150);
        // Set once; Changed never refreshes it, so the histogram stays that of the source while
        // the value moves.
        m_histogram->SetImage(filter.Source());
        layout->addWidget(m_histogram, row++, 0, 1, 3);
    }
    layout->addWidget(new QLabel(QStringLiteral("Degree"), this), row, 0);
    m_edit = new CValueEditCtrl(this, kEditId, 0);
    m_edit->SetRange(range.minimum, range.maximum);
    m_edit->SetFormat(0, 0);
    m_edit->SetStep(1);
    layout->addWidget(m_edit, row++, 1, 1, 2);
    m_slider = new CSliderCtrlBar(this, kSliderId, 0, QStringLiteral("Transparency"));
    m_slider->SetRange(range.minimum, range.maximum);
    m_slider->setMinimumSize(300, 24);
    layout->addWidget(m_slider, row++, 0, 1, 3);
    if (!filter.ShowsHistogram()) {
        // Both ends of the range share one row, so row moves on only with the second label.
        layout->addWidget(new QLabel(QString::asprintf("%d", range.minimum), this), row, 0);
        auto* maximum = new QLabel(QString::asprintf("%d", range.maximum), this);
        maximum->setAlignment(Qt::AlignRight);
        layout->addWidget(maximum, row++, 2);
    }
    layout->addWidget(MakeOkCancelButtons(*this), row, 0, 1, 3);
    // Filled before the signals are connected, so showing the starting value does not come back
    // through Changed as an edit.
    m_edit->SetValue(m_value);
    m_slider->SetValue(m_value);

    connect(m_edit, &CCustomControl::Command, this, [this](int, int code) {
        if (code == kNotifyChangeComplete || code == kNotifyChanging)
            Changed(true);
    });
    // The slider bar reports through Notify with codes of its own, the edit through Command; the
    // flag tells Changed which of them to read.
    connect(m_slider, &CCustomControl::Notify, this, [this](int, int code) {
        if (code == kSliderNotifyChanging || code == kSliderNotifyComplete)
            Changed(false);
    });
}

// Reads the control that moved, clamps to the filter's range and writes only the other control, so
// the one in use is not rewritten under the user's hand. With a range of 0 to 255, an edit reading
// of 127.6 becomes 128 and the slider is set to 128. std::clamp needs a minimum that is not above
// the maximum.
void CFilterSetupDlg::Changed(bool fromEdit) {
    const int value = fromEdit ? int(std::lround(m_edit->GetValue())) : m_slider->GetValue();
    const CValuePaintFilter::CRange& range = m_filter.Range();
    m_value = std::clamp(value, range.minimum, range.maximum);
    if (fromEdit)
        m_slider->SetValue(m_value);
    else
        m_edit->SetValue(m_value);
    m_filter.SetValue(m_value);
}

CBrightContrastDlg::CBrightContrastDlg(CBrightContrastPaintFilter& filter, CPaintFilterRun& run,
                                       QWidget* parent)
    : CPaintFilterDlg(filter, run, parent), m_filter(filter) {
    setWindowTitle(QStringLiteral("Brightness/Contrast Adjust"));
    const CBrightContrastParams params = filter.GetRequested();
    auto* layout = new QGridLayout(this);
    m_brightness = AddSlider(this, layout, 0, kBrightnessId, "Brightness", -100, 100,
                             float(params.brightness));
    m_contrast =
        AddSlider(this, layout, 1, kContrastId, "Contrast", -100, 100, float(params.contrast));
    AddButtons(*this, layout, 2);
    // Either slider sends the pair, since SetParams takes both. The sliders give fractions and the
    // parameters are whole, so each is rounded to the nearest, halves away from zero: -12.5
    // becomes -13.
    const auto changed = [this] {
        m_filter.SetParams(
            {int(std::lround(m_brightness->GetValue())), int(std::lround(m_contrast->GetValue()))});
    };
    OnSliderChange(m_brightness, changed);
    OnSliderChange(m_contrast, changed);
}

// Gives null for any other id, so callers must check.
CSliderCtrlEdit* CBrightContrastDlg::Slider(int id) const {
    return id == kBrightnessId ? m_brightness : id == kContrastId ? m_contrast : nullptr;
}

CHueSatDlg::CHueSatDlg(CHueSatPaintFilter& filter, CPaintFilterRun& run, QWidget* parent)
    : CPaintFilterDlg(filter, run, parent), m_filter(filter) {
    setWindowTitle(QStringLiteral("Saturation/Hue Adjust"));
    const CHueSatParams params = filter.GetRequested();
    auto* layout = new QGridLayout(this);
    // The array order is brightness, hue, saturation, contrast; Changed and Slider both rely on
    // it.
    m_sliders[0] =
        AddSlider(this, layout, 0, kBrightnessId, "Brightness", -100, 100, params.brightness);
    m_sliders[1] = AddSlider(this, layout, 1, kHueId, "Hue", -100, 100, params.hue);
    m_sliders[2] =
        AddSlider(this, layout, 2, kSaturationId, "Saturation", -100, 100, params.saturation);
    m_sliders[3] = AddSlider(this, layout, 3, kContrastId, "Contrast", -100, 100, params.contrast);
    // Only hue and saturation are offered.
    m_sliders[0]->hide();
    // Hidden, not left out: Changed reads all four sliders, so these two hand back the brightness
    // and contrast the filter came with.
    m_sliders[3]->hide();
    AddButtons(*this, layout, 4);
    for (CSliderCtrlEdit* slider : m_sliders)
        OnSliderChange(slider, [this] { Changed(); });
}

void CHueSatDlg::Changed() {
    // The braces fill the parameters by position, so this order must match the members of
    // CHueSatParams.
    m_filter.SetParams({m_sliders[0]->GetValue(), m_sliders[1]->GetValue(),
                        m_sliders[2]->GetValue(), m_sliders[3]->GetValue()});
}

CSliderCtrlEdit* CHueSatDlg::Slider(int id) const {
    // Must follow the order of m_sliders, because the index found here is used there.
    const int ids[4] = {kBrightnessId, kHueId, kSaturationId, kContrastId};
    for (int i = 0; i < 4; ++i) {
        if (ids[i] == id)
            return m_sliders[size_t(i)];
    }
    return nullptr;
}

// Keeps a copy of all four curves while the control shows one. The channel box's index is the
// curve's index: 0 for the combined curve, then 1 red, 2 green and 3 blue.
CCurveAdjustDlg::CCurveAdjustDlg(CCurvePaintFilter& filter, CPaintFilterRun& run, QWidget* parent)
    : CPaintFilterDlg(filter, run, parent), m_filter(filter), m_curves(filter.GetRequested()),
      m_channel(new QComboBox(this)),
      m_curve(new CCurverCtrl(this, kCurveId, 0, QStringLiteral("Channel Curve"))) {
    setWindowTitle(QStringLiteral("Curve Adjust"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Channel"), this), 0, 0);
    m_channel->addItems({QStringLiteral("Red Green Blue"), QStringLiteral("Red"),
                         QStringLiteral("Green"), QStringLiteral("Blue")});
    layout->addWidget(m_channel, 0, 1);
    m_curve->setMinimumSize(260, 260);
    layout->addWidget(m_curve, 1, 0, 1, 2);
    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    layout->addWidget(reset, 2, 0);
    AddButtons(*this, layout, 3);
    // The box selects its first entry as the items are added, before its signal is connected, so
    // the matching curve is set by hand.
    m_curve->SetCurve(m_curves.curves[0]);

    // Switching the channel shows its curve and changes none.
    connect(m_channel, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Qt gives -1 when nothing is selected, which would be no valid index.
        if (index >= 0 && index < 4)
            m_curve->SetCurve(m_curves.curves[size_t(index)]);
    });
    connect(m_curve, &CCustomControl::Notify, this, [this](int, int code) {
        if (code == CCurverCtrl::kNotifyCurveChanged)
            CurveEdited();
    });
    connect(reset, &QPushButton::clicked, this, [this] { ResetChannel(); });
}

void CCurveAdjustDlg::CurveEdited() {
    // Keeps the index valid even with no channel selected: -1 becomes 0, the combined curve.
    const int index = std::clamp(m_channel->currentIndex(), 0, 3);
    CToneCurve curve;
    m_curve->GetCurve(&curve);
    // Both axes are put on 0 to 255 before the curve is stored, so the filter gets edited curves
    // on that scale.
    curve.Rescale(0, 255, 0, 255);
    m_curves.curves[size_t(index)] = curve;
    m_filter.SetCurves(m_curves);
}

// Only the shown curve goes back to the identity; the other three keep their edits. The filter is
// told directly, so the reset does not depend on the control reporting it as an edit.
void CCurveAdjustDlg::ResetChannel() {
    const int index = std::clamp(m_channel->currentIndex(), 0, 3);
    m_curves.curves[size_t(index)] = IdentityToneCurve();
    m_curve->SetCurve(m_curves.curves[size_t(index)]);
    m_filter.SetCurves(m_curves);
}

CColorFillDlg::CColorFillDlg(CFillPaintFilter& filter, CPaintFilterRun& run,
                             const CAppContext& context, QWidget* parent)
    : CPaintFilterDlg(filter, run, parent), m_filter(filter),
      m_icon(new CColorIconCtrl(this, kFillId, CColorIconCtrl::kStyleTextureButton)) {
    setWindowTitle(QStringLiteral("Color Fill"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Fill Color"), this), 0, 0);
    m_icon->setMinimumSize(64, 48);
    layout->addWidget(m_icon, 0, 1);
    AddButtons(*this, layout, 1);
    // CreatePaintFilterDialog has by now put the colour panel's current fill into the filter, if
    // there is a panel, so the icon opens with that.
    m_icon->SetFillStyle(filter.GetRequested().fill);
    InstallChoosers(*this, context);
    // The code is not looked at: any notification reads the fill again and sends it on.
    connect(m_icon, &CCustomControl::Notify, this, [this](int, int) {
        CFillStyle fill;
        m_icon->ReadFill(fill);
        m_filter.SetFillStyle(fill);
    });
    // The colour panel that served as the chooser goes with the dialog.
    QPointer<CColorTextureDlg> panel = context.colourPanel;
    // QDialog emits finished for OK and Cancel alike. The panel is not owned here, so a guarded
    // pointer is captured in case it goes first.
    connect(this, &QDialog::finished, this, [panel](int) {
        if (panel)
            panel->SetPanelVisible(false);
    });
}

void CColorFillDlg::showEvent(QShowEvent* event) {
    CPaintFilterDlg::showEvent(event);
    // A dialog gets a show event each time it is shown again; the flag keeps the chooser to the
    // first.
    if (m_chooserOpened)
        return;
    m_chooserOpened = true;
    // Queued, so the chooser opens from the event loop after this event is handled, not in the
    // middle of showing the dialog.
    QMetaObject::invokeMethod(m_icon, &CColorIconCtrl::OpenChooser, Qt::QueuedConnection);
}

// m_params is a working copy of everything the filter holds. The lights and the eye have no
// control in this dialog, so they stay as copied until EditLights changes them.
CColorEmbossDlg::CColorEmbossDlg(CColorEmbossPaintFilter& filter, CPaintFilterRun& run,
                                 const CAppContext& context, QWidget* parent)
    : CPaintFilterDlg(filter, run, parent), m_filter(filter), m_context(context),
      m_params(filter.GetRequested()), m_style(new QComboBox(this)) {
    setWindowTitle(QStringLiteral("Color Emboss"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Style"), this), 0, 0);
    m_style->addItems({QStringLiteral("Linear"), QStringLiteral("Circle Up"),
                       QStringLiteral("Circle Down"), QStringLiteral("Smooth")});
    // The box has four entries, so a profile of 7 is shown as entry 3, Smooth. m_params keeps the
    // 7 until a control changes, when Changed reads the box.
    m_style->setCurrentIndex(std::clamp(m_params.relief.profile, 0, 3));
    layout->addWidget(m_style, 0, 1);
    m_width = AddSlider(this, layout, 1, kWidthId, "Width|%", 1, 99, m_params.relief.softness);
    m_height = AddSlider(this, layout, 2, kHeightId, "Height|%", 1, 200, m_params.relief.depth);
    m_focus = AddSlider(this, layout, 3, kFocusId, "Focus", 1, 100, m_params.relief.exponent);
    layout->addWidget(new QLabel(QStringLiteral("Specular"), this), 4, 0);
    m_specular = new CColorIconCtrl(this, kSpecularId, CColorIconCtrl::kStyleColourPicker);
    m_specular->setMinimumSize(48, 32);
    // The swatch takes a fill style but the relief holds a bare colour, so it is wrapped in an
    // otherwise default fill; Changed takes it out again.
    CFillStyle specular;
    specular.colour = m_params.relief.specularColour;
    m_specular->SetFillStyle(specular);
    layout->addWidget(m_specular, 4, 1);
    layout->addWidget(new QLabel(QStringLiteral("Background"), this), 5, 0);
    m_background = new CColorIconCtrl(this, kBackgroundId, CColorIconCtrl::kStyleTextureButton);
    m_background->setMinimumSize(48, 32);
    m_background->SetFillStyle(m_params.background);
    layout->addWidget(m_background, 5, 1);
    auto* light = new QPushButton(QStringLiteral("Light"), this);
    layout->addWidget(light, 6, 0);
    AddButtons(*this, layout, 7);
    InstallChoosers(*this, context);

    connect(m_style, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    for (CSliderCtrlEdit* slider : {m_width, m_height, m_focus})
        OnSliderChange(slider, [this] { Changed(); });
    for (CColorIconCtrl* icon : {m_specular, m_background})
        connect(icon, &CCustomControl::Notify, this, [this](int, int) { Changed(); });
    connect(light, &QPushButton::clicked, this, [this] { EditLights(); });
}

// Serves all the controls, so it reads every one and sends the whole set. It leaves the relief's
// lights and eye alone, so what EditLights set survives a later slider move.
void CColorEmbossDlg::Changed() {
    // With nothing selected the index is -1, which is taken as 0, Linear.
    m_params.relief.profile = std::max(0, m_style->currentIndex());
    m_params.relief.softness = m_width->GetValue();
    m_params.relief.depth = m_height->GetValue();
    m_params.relief.exponent = m_focus->GetValue();
    CFillStyle fill;
    m_specular->ReadFill(fill);
    m_params.relief.specularColour = fill.colour;
    m_background->ReadFill(m_params.background);
    m_filter.SetParams(m_params);
}

// The light dialog gets copies, so m_params changes only in the callback, and only in its lights
// and eye. The context is used long after construction, so it must outlive this dialog too.
void CColorEmbossDlg::EditLights() {
    CEyeLightValues values;
    values.lights = m_params.relief.lights;
    values.eye = m_params.relief.eye;
    // Each live change previews; a run not ended with OK gives the values
    // back as they were.
    EditEyeAndLights(m_context, this, EyeSlider::Shown, values, {},
                     [this](const CEyeLightValues& changed) {
                         m_params.relief.lights = changed.lights;
                         m_params.relief.eye = changed.eye;
                         m_filter.SetParams(m_params);
                     });
}

// Only the three sliders are found here; the ids of the style box and the swatches give null.
CSliderCtrlEdit* CColorEmbossDlg::Slider(int id) const {
    return id == kWidthId    ? m_width
           : id == kHeightId ? m_height
           : id == kFocusId  ? m_focus
                             : nullptr;
}

// The first matching type wins, so a filter derived from one of these classes gets that class's
// dialog, and a new kind of filter needs a branch here. The dialog comes back neither shown nor
// previewing.
std::unique_ptr<CPaintFilterDlg> CreatePaintFilterDialog(CPaintFilter& filter, CPaintFilterRun& run,
                                                         const CAppContext& context,
                                                         QWidget* parent) {
    if (auto* value = dynamic_cast<CValuePaintFilter*>(&filter)) {
        // Must come before construction, because the dialog copies the filter's requested value
        // into its controls.
        value->ResetToDefault();
        return std::make_unique<CFilterSetupDlg>(*value, run, QString::fromUtf8(filter.GetName()),
                                                 parent);
    }
    if (auto* bc = dynamic_cast<CBrightContrastPaintFilter*>(&filter))
        return std::make_unique<CBrightContrastDlg>(*bc, run, parent);
    if (auto* hueSat = dynamic_cast<CHueSatPaintFilter*>(&filter))
        return std::make_unique<CHueSatDlg>(*hueSat, run, parent);
    if (auto* curve = dynamic_cast<CCurvePaintFilter*>(&filter))
        return std::make_unique<CCurveAdjustDlg>(*curve, run, parent);
    if (auto* fill = dynamic_cast<CFillPaintFilter*>(&filter)) {
        // Done before the dialog is made, since its icon takes the fill from the filter. Without a
        // colour panel the filter keeps the fill it has.
        if (context.colourPanel) {
            CFillStyle current;
            context.colourPanel->GetCurrentFillStyle(current);
            fill->ResetFillStyle(current);
        }
        return std::make_unique<CColorFillDlg>(*fill, run, context, parent);
    }
    if (auto* emboss = dynamic_cast<CColorEmbossPaintFilter*>(&filter))
        return std::make_unique<CColorEmbossDlg>(*emboss, run, context, parent);
    return nullptr;
}
