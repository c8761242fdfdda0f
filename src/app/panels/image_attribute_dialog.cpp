/*
 * Edits the placement of a swatch's image fill, writing each finished change straight back. The
 * constructor copies the current placement into m_saved and sets the controls from it. Each
 * control's handler hands Apply a small function that alters one member; Apply runs it on the
 * swatch's present fill and returns the fill to the swatch. Cancelling sends the saved placement
 * down the same path.
 */
#include "app/panels/image_attribute_dialog.h"

#include "app/core/dialog_buttons.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/slider_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

namespace {

// The member pointer lets one loop build every slider and one handler write whichever value
// belongs to it.
struct CAdjustment {
    int id;
    const char* text;
    float CTexturePlacement::*value;
};

constexpr CAdjustment kAdjustments[] = {
    {CImageAttributeDlg::kBrightnessId, "Brightness|%", &CTexturePlacement::brightness},
    {CImageAttributeDlg::kHueId, "Hue|%", &CTexturePlacement::hue},
    {CImageAttributeDlg::kSaturationId, "Saturation|%", &CTexturePlacement::saturation},
    {CImageAttributeDlg::kContrastId, "Contrast|%", &CTexturePlacement::contrast},
};

// The placements in the order of their numbers.
const char* const kFillStyles[] = {
    "Full Screen",
    "Normal repeat",
    "Top to bottom repeat",
    "Left bottom to right top repeat",
    "Left top to right bottom repeat",
    "Center repeat",
    "Symmetry",
};

} // namespace

CImageAttributeDlg::CImageAttributeDlg(CColorIconCtrl& swatch)
    : QDialog(&swatch), m_swatch(&swatch), m_flip(new QCheckBox(QStringLiteral("Flip"), this)),
      m_mirror(new QCheckBox(QStringLiteral("Mirror"), this)), m_fillStyle(new QComboBox(this)) {
    setWindowTitle(QStringLiteral("Image Attribute Adjust"));
    const CImageFill* image = swatch.GetFillStyle().ImagePart();
    if (image)
        m_saved = image->placement;
    // Without an image fill the controls still need something to show, so they take the default
    // placement.
    const CTexturePlacement shown = m_saved.value_or(CTexturePlacement{});

    auto* layout = new QGridLayout(this);
    int row = 0;
    for (const CAdjustment& adjustment : kAdjustments) {
        auto* slider =
            new CSliderCtrlEdit(this, adjustment.id, 0, QString::fromLatin1(adjustment.text));
        slider->SetRange(-100, 100);
        slider->setMinimumSize(260, 40);
        slider->SetValue(shown.*adjustment.value);
        layout->addWidget(slider, row++, 0, 1, 3);
        // A drag is one change, reported when the slider is let go.
        connect(slider, &CCustomControl::Command, this, [this, slider, adjustment](int, int code) {
            if (code == kNotifyChangeComplete)
                Apply([value = slider->GetValue(), adjustment](CTexturePlacement& placement) {
                    placement.*adjustment.value = value;
                });
        });
    }
    m_flip->setChecked(shown.flip != 0);
    m_mirror->setChecked(shown.mirror != 0);
    layout->addWidget(m_flip, row, 0);
    layout->addWidget(m_mirror, row++, 1);
    // clicked comes only from the user, whereas toggled would also answer a setChecked made by
    // code.
    connect(m_flip, &QCheckBox::clicked, this, [this](bool on) {
        Apply([on](CTexturePlacement& placement) { placement.flip = on ? 1 : 0; });
    });
    connect(m_mirror, &QCheckBox::clicked, this, [this](bool on) {
        Apply([on](CTexturePlacement& placement) { placement.mirror = on ? 1 : 0; });
    });

    for (const char* name : kFillStyles)
        m_fillStyle->addItem(QString::fromLatin1(name));
    // A stored placement outside the list shows no item.
    const bool listed = shown.fillStyle >= 0 && shown.fillStyle < m_fillStyle->count();
    // The list has seven entries, so 0 to 6 select an item, while 7 or a negative number gives -1.
    m_fillStyle->setCurrentIndex(listed ? int(shown.fillStyle) : -1);
    layout->addWidget(new QLabel(QStringLiteral("Fill Style"), this), row, 0);
    layout->addWidget(m_fillStyle, row++, 1, 1, 2);
    connect(m_fillStyle, &QComboBox::activated, this, [this](int index) {
        Apply([index](CTexturePlacement& placement) { placement.fillStyle = index; });
    });

    QDialogButtonBox* buttons = MakeOkCancelButtons(*this);
    layout->addWidget(buttons, row, 0, 1, 3);

    // findChildren also returns the button box and its buttons; these are skipped so that the
    // dialog can still be closed.
    if (!m_saved)
        for (QWidget* control : findChildren<QWidget*>())
            if (control != buttons && !buttons->isAncestorOf(control))
                control->setEnabled(false);
}

void CImageAttributeDlg::Apply(const std::function<void(CTexturePlacement& placement)>& change) {
    if (!m_swatch || !m_saved)
        return;
    // The fill is fetched anew for each change, so edits made to it since the dialog opened are
    // kept, and a fill that is no longer an image is left alone.
    CFillStyle fill(m_swatch->GetFillStyle());
    auto* image = dynamic_cast<CImageFill*>(fill.typedPart.get());
    if (!image || !fill.ImagePart())
        return;
    change(image->placement);
    m_swatch->ChangeFillFromUser(fill);
}

void CImageAttributeDlg::reject() {
    // The values are put back whatever was changed, and the owner told, so
    // that what it took from the live changes is taken back too.
    if (m_saved) {
        // The whole placement is assigned at once, so the swatch receives one change and not one
        // per value.
        const CTexturePlacement saved = *m_saved;
        Apply([saved](CTexturePlacement& placement) { placement = saved; });
    }
    QDialog::reject();
}
