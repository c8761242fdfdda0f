/*
 * Edits the position of an eye and three lights, along with each light's colour and on state,
 * while the caller watches the effect. A marker field handles x and y, sliders handle z, and check
 * boxes and colour swatches write straight into the dialog's values. The field and the dialog each
 * hold a copy of the values, so light changes made in the dialog are pushed to the field for
 * drawing. Results are gathered only on request, and a coordinate is replaced only if its marker
 * or slider was moved, so untouched ones keep their exact stored value.
 */
#include "app/panels/decoration/eye_light_dialog.h"

#include "app/panels/decoration/live_dialog_run.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/slider_bar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Must agree with the size of the lights arrays and with the number of frame colours in
// DrawMarkers.
constexpr int kLightCount = 3;

// The colour box's 0xFFRRGGBB of a light: each component x 255, truncated.
uint32_t LightArgb(const CLightParams& light) {
    // Non-finite components count as 0 and the rest are clamped before the cast, so a channel
    // cannot spill into its neighbour; 0.5 gives 127.5 and becomes 127.
    auto channel = [](float c) {
        return uint32_t(std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) * 255.0f : 0.0f);
    };
    return 0xFF000000u | channel(light.red) << 16 | channel(light.green) << 8 | channel(light.blue);
}

// The top byte of argb is ignored; 0xFF336699 gives 0.2, 0.4 and 0.6.
void SetLightColour(CLightParams& light, uint32_t argb) {
    light.red = float((argb >> 16) & 0xFF) / 255.0f;
    light.green = float((argb >> 8) & 0xFF) / 255.0f;
    light.blue = float(argb & 0xFF) / 255.0f;
}

// The fraction is cut off, so within the range 12.7 shows as 12. This serves display only, and the
// stored z keeps its fraction until the slider is moved.
int SliderZ(float z, int minimum, int maximum) {
    return int(std::clamp(std::isfinite(z) ? z : 0.0f, float(minimum), float(maximum)));
}

// Markers 1 to 3 stand for lights 0 to 2, hence the subtraction; marker must be kEye or in that
// range.
CVector3& MarkerPoint(CEyeLightValues& values, int marker) {
    return marker == CLightCtrl::kEye ? values.eye : values.lights[size_t(marker - 1)].direction;
}

} // namespace

CLightCtrl::CLightCtrl(QWidget* parent, int id, uint32_t style)
    : CPointMarkerCtrl(parent, id, style, 1 + kLightCount) {
    setFixedSize(sizeHint());
}

void CLightCtrl::SetValues(const CEyeLightValues& values) {
    m_values = values;
    ClearMoved();
    PlaceMarkers();
    update();
}

// Overwrites x and y of moved markers only, because a pixel position is coarser than the stored
// float. The caller passes in values already filled; z, colours and on states stay as they came.
void CLightCtrl::GetValues(CEyeLightValues& values) const {
    const RECT r = InnerRect();
    for (int i = 0; i < MarkerCount(); ++i) {
        if (!IsMoved(i))
            continue;
        CVector3& point = MarkerPoint(values, i);
        point.x = ValueFromMarker(r.left, r.right, Marker(i).x(), kFirst, kExtent);
        point.y = ValueFromMarker(r.top, r.bottom, Marker(i).y(), kFirst, kExtent);
    }
}

// Directions are left out on purpose: the user may have dragged markers since SetValues, and those
// positions live in the markers until GetValues reads them.
void CLightCtrl::ShowLights(const std::array<CLightParams, 3>& lights) {
    for (size_t i = 0; i < lights.size(); ++i) {
        m_values.lights[i].extraValue = lights[i].extraValue;
        m_values.lights[i].red = lights[i].red;
        m_values.lights[i].green = lights[i].green;
        m_values.lights[i].blue = lights[i].blue;
    }
    update();
}

void CLightCtrl::SetEyeShown(bool shown) {
    SetMarkerHidden(kEye, !shown);
    update();
}

// Uses the same rectangle, kFirst and kExtent as GetValues, which converts the other way; change
// both together.
void CLightCtrl::PlaceMarkers() {
    const RECT r = InnerRect();
    for (int i = 0; i < MarkerCount(); ++i) {
        const CVector3& point = MarkerPoint(m_values, i);
        SetMarker(i, QPoint(MarkerFromValue(r.left, r.right, point.x, kFirst, kExtent),
                            MarkerFromValue(r.top, r.bottom, point.y, kFirst, kExtent)));
    }
}

void CLightCtrl::DrawMarkers(QPainter& painter) const {
    const RECT r = InnerRect();
    // The lit surface in the middle, for the eye and the lights to be seen
    // against.
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    // Half sizes: an inner width of 200 gives 5, and as both corners belong to the QRect the patch
    // is 11 pixels wide.
    const int hw = (r.right - r.left) / 40;
    const int hh = (r.bottom - r.top) / 40;
    painter.fillRect(QRect(QPoint(cx - hw, cy - hh), QPoint(cx + hw, cy + hh)),
                     QColor(106, 106, 106));
    if (!IsMarkerHidden(kEye))
        DrawCastMarker(painter, Marker(kEye));
    // The frame tells which light it is, red, green and blue for lights 1 to 3, whatever colour
    // the light itself has.
    static constexpr QRgb kFrames[kLightCount] = {qRgb(255, 0, 0), qRgb(0, 255, 0),
                                                  qRgb(0, 0, 255)};
    for (int i = 0; i < kLightCount; ++i) {
        const CLightParams& light = m_values.lights[size_t(i)];
        if (!light.extraValue)
            continue;
        const QPoint at = Marker(1 + i);
        painter.fillRect(QRect(at - QPoint(4, 4), QSize(9, 9)), QColor::fromRgb(LightArgb(light)));
        painter.setPen(QColor::fromRgb(kFrames[i]));
        // Without this a brush left in the painter would fill the frame and cover the colour
        // square.
        painter.setBrush(Qt::NoBrush);
        // The one-pixel outline runs 6 pixels from the centre and the square ends at 4, which
        // leaves a gap of one pixel between them.
        painter.drawRect(QRect(at - QPoint(6, 6), QSize(12, 12)));
    }
}

CEyeLightDlg::CEyeLightDlg(EyeSlider eye, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Eye & Light Modify"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Eye & Light Position (X - Y)"), this));
    m_field = new CLightCtrl(this);
    m_field->SetEyeShown(eye == EyeSlider::Shown);
    layout->addWidget(m_field, 0, Qt::AlignHCenter);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    int row = 0;
    // Without an eye row m_eyeSlider stays null, so ShowValues and GetValues test it before use.
    if (eye == EyeSlider::Shown) {
        grid->addWidget(new QLabel(QStringLiteral("Eye"), this), row, 0);
        grid->addWidget(new QLabel(QStringLiteral("Z"), this), row, 1);
        m_eyeSlider = AddZSlider(kEyeSliderId);
        grid->addWidget(m_eyeSlider, row++, 2);
        connect(m_eyeSlider, &CCustomControl::Notify, this, [this](int, int code) {
            // Each notification marks z as moved, but only a completed change emits LiveUpdate.
            m_eyeZMoved = true;
            if (code == kSliderNotifyComplete)
                emit LiveUpdate();
        });
    }
    for (int i = 0; i < kLightCount; ++i) {
        auto* check = new QCheckBox(QStringLiteral("Light %1").arg(i + 1), this);
        m_checks[size_t(i)] = check;
        grid->addWidget(check, row, 0);
        grid->addWidget(new QLabel(QStringLiteral("Z"), this), row, 1);
        CSliderCtrlBar* slider = AddZSlider(kLightSliderIds[size_t(i)]);
        m_lightSliders[size_t(i)] = slider;
        grid->addWidget(slider, row, 2);
        // A click chooses the light's colour.
        auto* colour = new CColorIconCtrl(this, kLightColourIds[size_t(i)], 0);
        colour->setFixedSize(28, 22);
        m_colours[size_t(i)] = colour;
        grid->addWidget(colour, row++, 3);

        connect(slider, &CCustomControl::Notify, this, [this, i](int, int code) {
            m_lightZMoved[size_t(i)] = true;
            if (code == kSliderNotifyComplete)
                emit LiveUpdate();
        });
        // clicked, unlike toggled, is not emitted by setChecked, so ShowValues can set the box
        // without causing a live update.
        connect(check, &QCheckBox::clicked, this, [this, i](bool on) {
            m_values.lights[size_t(i)].extraValue = on ? 1 : 0;
            m_field->ShowLights(m_values.lights);
            emit LiveUpdate();
        });
        connect(colour, &CColorIconCtrl::FillChanged, this, [this, i, colour](int) {
            CFillStyle fill;
            colour->ReadFill(fill);
            SetLightColour(m_values.lights[size_t(i)], fill.colour);
            m_field->ShowLights(m_values.lights);
            emit LiveUpdate();
        });
    }
    layout->addLayout(grid);

    AddOkCancelButtons(*this, *layout);

    connect(m_field, &CPointMarkerCtrl::MarkerReleased, this, [this] { emit LiveUpdate(); });
    // Comes last because it fills the field, sliders, boxes and swatches created above.
    ShowValues();
}

CSliderCtrlBar* CEyeLightDlg::AddZSlider(int id) {
    auto* slider = new CSliderCtrlBar(this, id, 0);
    slider->SetRange(kZMinimum, kZMaximum);
    slider->setMinimumSize(160, 22);
    return slider;
}

// Clearing the moved flags makes the new z values count as untouched, so GetValues returns them
// unrounded.
void CEyeLightDlg::SetValues(const CEyeLightValues& values) {
    m_values = values;
    m_eyeZMoved = false;
    m_lightZMoved = {};
    ShowValues();
}

void CEyeLightDlg::ShowValues() {
    m_field->SetValues(m_values);
    if (m_eyeSlider)
        m_eyeSlider->SetValue(SliderZ(m_values.eye.z, kZMinimum, kZMaximum));
    for (size_t i = 0; i < m_values.lights.size(); ++i) {
        const CLightParams& light = m_values.lights[i];
        m_lightSliders[i]->SetValue(SliderZ(light.direction.z, kZMinimum, kZMaximum));
        m_checks[i]->setChecked(light.extraValue != 0);
        CFillStyle fill;
        fill.SetSolidColour(LightArgb(light));
        m_colours[i]->SetFillStyle(fill);
    }
}

// Starts from m_values, where colours and on states are already current, then overlays moved
// markers and moved sliders. A z of 12.7 shown as 12 is returned as 12.7 unless its slider was
// moved.
CEyeLightValues CEyeLightDlg::GetValues() const {
    CEyeLightValues values = m_values;
    m_field->GetValues(values);
    if (m_eyeSlider && m_eyeZMoved)
        values.eye.z = float(m_eyeSlider->GetValue());
    for (size_t i = 0; i < values.lights.size(); ++i) {
        if (m_lightZMoved[i])
            values.lights[i].direction.z = float(m_lightSliders[i]->GetValue());
    }
    return values;
}

// Each LiveUpdate passes the current state to apply, while values itself is written only after the
// run succeeds. On a false return it still holds what the caller passed in.
bool EditEyeAndLights(const CAppContext& context, QWidget* parent, EyeSlider eye,
                      CEyeLightValues& values, const std::vector<QWidget*>& keepStill,
                      const std::function<void(const CEyeLightValues&)>& apply) {
    // Copied before the dialog opens, so the callback given to RunLiveDialog can apply the
    // starting state again.
    const CEyeLightValues kept = values;
    CEyeLightDlg dialog(eye, parent);
    dialog.SetValues(values);
    QObject::connect(&dialog, &CEyeLightDlg::LiveUpdate, &dialog,
                     [&] { apply(dialog.GetValues()); });
    if (!RunLiveDialog(context, dialog, keepStill, [&] { apply(kept); }))
        return false;
    values = dialog.GetValues();
    // Applies the final state once more, which also covers a slider move that did not end in a
    // completed notification.
    apply(values);
    return true;
}
