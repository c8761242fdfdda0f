#include "app/panels/effect_value_page.h"

#include "ui/colour_icon_ctrl.h"
#include "ui/slider_bar.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

CEffectValuePage::CEffectValuePage(int templateId, QWidget* parent)
    : CTransitionPage(templateId, parent) {}

CSliderCtrlEdit* CEffectValuePage::AddValueSlider(int id, const QString& text, int minimum,
                                                  int maximum) {
    return AddSlider(id, text, minimum, maximum, EProtocol::Standard);
}

QComboBox* CEffectValuePage::AddCombo(int id, const QString& caption, const QStringList& items) {
    auto* label = new QLabel(caption, this);
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::number(id));
    combo->addItems(items);
    label->setBuddy(combo);
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(kRowIndent, 0, kRowIndent, 0);
    rows->addWidget(label);
    rows->addWidget(combo);
    Layout()->addLayout(rows);
    // Loading selects with the box's signals blocked: only the user's
    // choice of another item is a change.
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { ChangeInOneStep(); });
    return combo;
}

CColorIconCtrl* CEffectValuePage::AddColour(int id, const QString& caption) {
    // Colours one after another share their rows, the swatches in a column.
    QLayoutItem* last = Layout()->count() > 0 ? Layout()->itemAt(Layout()->count() - 1) : nullptr;
    if (!m_colourRows || !last || last->layout() != m_colourRows) {
        m_colourRows = new QFormLayout;
        m_colourRows->setContentsMargins(kRowIndent, 0, kRowIndent, 0);
        m_colourRows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        Layout()->addLayout(m_colourRows);
    }
    // A plain colour only: the program's colour panel gives it through its
    // colour picker, and a gradient or a picture cannot reach it.
    auto* swatch = new CColorIconCtrl(
        this, id, CColorIconCtrl::kStyleFixedColour | CColorIconCtrl::kStyleColourPicker);
    swatch->setMinimumSize(60, 22);
    swatch->setToolTip(caption);
    m_colourRows->addRow(caption, swatch);
    connect(swatch, &CCustomControl::Notify, this, [this](int, int code) {
        if (code == CColorIconCtrl::kNotifyFillChanged)
            ChangeInOneStep();
    });
    return swatch;
}

void CEffectValuePage::ExchangeValue(CDataExchange& dx, int id, float& value) {
    auto* slider = FindControlAs<CSliderCtrlEdit>(this, id);
    if (!slider)
        return;
    if (!dx.IsSaving()) {
        slider->SetValue(value);
        return;
    }
    // Loading showed the value held to the range: the slider shows
    // something else only when it was changed.
    if (slider->GetValue() != std::clamp(value, slider->GetMinimum(), slider->GetMaximum()))
        value = slider->GetValue();
}

void CEffectValuePage::ExchangeValue(CDataExchange& dx, int id, int32_t& value) {
    float shown = float(value);
    ExchangeValue(dx, id, shown);
    if (dx.IsSaving() && shown != float(value))
        value = int32_t(std::trunc(shown));
}

void CEffectValuePage::ExchangeIndex(CDataExchange& dx, QComboBox* combo, int32_t& index) {
    if (dx.IsSaving()) {
        if (combo->currentIndex() >= 0)
            index = combo->currentIndex();
        return;
    }
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? int(index) : -1);
}

CDegreeDlg::CDegreeDlg(int templateId, int sliderId, ValueOf valueOf, QWidget* parent)
    : CEffectValuePage(templateId, parent), m_sliderId(sliderId), m_valueOf(valueOf) {
    AddValueSlider(sliderId, QStringLiteral("Degree|%"), 0, 100);
    Layout()->addStretch(1);
}

void CDegreeDlg::DoDataExchange(CDataExchange& dx) {
    if (float* value = m_valueOf(*this))
        ExchangeValue(dx, m_sliderId, *value);
}
