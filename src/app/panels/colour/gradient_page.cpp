/*
 * Edits one gradient that lives in two places: m_gradient, and the bar's own copy with the stops.
 * A change on the bar is stored into m_gradient, while a change in the frequency, direction or
 * type controls goes through UpdateData into m_gradient and is then loaded back into the bar. Both
 * copies must agree before GradientChanged is emitted, as listeners take the gradient from the
 * signal. SetGradient is the way in from outside and refreshes the bar and the controls.
 */
#include "app/panels/colour/gradient_page.h"

#include "foundation/fill/swatch_files.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/image_list_ctrl.h"
#include "ui/value_edit.h"
#include "ui/vary_colour_bar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

CVaryColorPage::CVaryColorPage(QWidget* parent) : CMaterialPage(kTemplateId, parent) {
    m_bar = new CVaryColorBar(this, kBarId);
    m_bar->setMinimumSize(220, 46);
    m_stopColour =
        new CColorIconCtrl(this, kStopColourId,
                           CColorIconCtrl::kStyleFixedColour | CColorIconCtrl::kStyleColourPicker);
    m_stopColour->setFixedSize(40, 24);
    m_frequency = new CValueEditCtrl(this, kFrequencyId, kValueEditBorder | kValueEditArrows);
    m_frequency->SetRange(1, 32);
    m_frequency->SetFormat(3, 0);
    m_direction = new CValueEditCtrl(this, kDirectionId, kValueEditBorder | kValueEditDial);
    m_direction->SetRange(0, 360);
    m_direction->SetFormat(4, 1);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("Type"));
    // The position in this list is stored as shapeKind, so reordering the items would change what
    // existing gradients mean.
    m_type->addItems({QStringLiteral("Line"), QStringLiteral("Circle"), QStringLiteral("Angle"),
                      QStringLiteral("Radial (Linear)"), QStringLiteral("Radial (Circle Up)"),
                      QStringLiteral("Radial (Circle Down)"), QStringLiteral("Radial (Smooth)")});
    m_list->setFixedSize(200, 110);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(m_bar, 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Color"), this), 1, 0);
    grid->addWidget(m_stopColour, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Type"), this), 1, 2);
    grid->addWidget(m_type, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Frequency"), this), 2, 0);
    grid->addWidget(m_frequency, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Direction"), this), 2, 2);
    grid->addWidget(m_direction, 2, 3);
    grid->setRowStretch(3, 1);
    grid->addWidget(m_list, 0, 4, 4, 1);

    // Done before the connections below, so that the first filling of the controls emits nothing
    // from this page.
    m_bar->LoadGradient(m_gradient);
    UpdateData(false);

    connect(m_bar, &CVaryColorBar::GradientEdited, this,
            [this](const CGradientFill&, uint32_t colour, int, GradientEdit edit) {
                // m_gradient is brought up to date first, since the signal carries it. The cast to
                // GradientAction relies on the first values of both enums matching.
                m_bar->StoreGradient(m_gradient);
                CFillStyle stop;
                stop.SetSolidColour(colour);
                m_stopColour->SetFillStyle(stop);
                // Selecting a stop changes nothing of the gradient.
                if (edit != GradientEdit::StopSelected)
                    emit GradientChanged(m_gradient, GradientAction(edit), true);
            });
    connect(m_stopColour, &CColorIconCtrl::FillChanged, this, [this](int kind) {
        if (kind != 0)
            return;
        // The bar takes the colour into its selected stop, and only then is the gradient read
        // back, so that it holds the new colour.
        m_bar->SetSelectedColour(m_stopColour->GetFillStyle().colour);
        m_bar->StoreGradient(m_gradient);
        emit GradientChanged(m_gradient, GradientAction::StopColoured, true);
    });
    for (CValueEditCtrl* edit : {m_frequency, m_direction})
        connect(edit, &CCustomControl::Command, this,
                [this](int, int code) { OnValueCommand(code); });
    // activated fires only for the user's choice, not for setCurrentIndex, so showing a gradient
    // does not come back as a change.
    connect(m_type, &QComboBox::activated, this, [this] {
        UpdateData(true);
        m_bar->LoadGradient(m_gradient);
        emit GradientChanged(m_gradient, GradientAction::ShapeChanged, true);
    });
}

void CVaryColorPage::InitSwatches() {
    // The name must be set before loading. The panel calls this after its layout is done, not from
    // the constructor.
    SetFileName(kGradientSwatchFile);
    LoadSwatchFile(kColumns);
}

void CVaryColorPage::SetGradient(const CGradientFill& gradient) {
    m_gradient = gradient;
    m_bar->LoadGradient(m_gradient);
    UpdateData(false);
}

void CVaryColorPage::PrepareCurrentFill() {
    // Kind 1 is the gradient kind, the same number the panel uses for its tab.
    CurrentFill().kind = 1;
    CurrentFill().SetGradient(m_gradient);
}

void CVaryColorPage::DoDataExchange(CDataExchange& dx) {
    // The bar gives back the stops with the frequency, direction and kind it
    // was loaded with: the edits' values go over it.
    if (dx.IsSaving())
        m_bar->StoreGradient(m_gradient);
    // Raising the frequency from 1 to 4: the bar still gives back 1, then the edit puts 4 over it.
    // In the other order the old 1 would win.
    DDX_EditCtrlInt(dx, kFrequencyId, m_gradient.repeatCount);
    DDX_EditCtrl(dx, kDirectionId, m_gradient.angle);
    if (dx.IsSaving()) {
        m_gradient.shapeKind = m_type->currentIndex();
    } else {
        // A kind the list does not have, such as 7 with seven items, shows an empty box instead of
        // a wrong name.
        m_type->setCurrentIndex(m_gradient.shapeKind >= 0 && m_gradient.shapeKind < m_type->count()
                                    ? m_gradient.shapeKind
                                    : -1);
    }
}

void CVaryColorPage::OnValueCommand(int code) {
    if (code != kNotifyChanging && code != kNotifyChangeComplete)
        return;
    UpdateData(true);
    // Loads the new values into the bar, whose next StoreGradient would otherwise bring the old
    // ones back. A value still moving is sent with ended false, so that the panel keeps a whole
    // drag in one undo step.
    m_bar->LoadGradient(m_gradient);
    emit GradientChanged(m_gradient, GradientAction::ShapeChanged, code == kNotifyChangeComplete);
}
