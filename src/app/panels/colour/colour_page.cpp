/*
 * Holds one ARGB colour, m_colour, and keeps a field, a bar, four sliders, four edits and a
 * preview showing it. A control the user moves writes its part into m_colour, the other controls
 * are refreshed, and a signal follows: ColorPicking during the move, ColorChosen at its end. The
 * edits are read and filled through UpdateData and DoDataExchange. The constructor does not load
 * the swatches, so InitSwatches has to be called before the list has any.
 */
#include "app/panels/colour/colour_page.h"

#include "app/core/window_title.h"
#include "foundation/fill/swatch_files.h"
#include "ui/colour_field.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/image_list_ctrl.h"
#include "ui/value_edit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// These arrays, the control ids and the m_sliders and m_edits arrays all share the index of
// ColourChannel, so their order must change together.
constexpr std::array<const char*, 4> kChannelNames{"A", "R", "G", "B"};
constexpr std::array<uint32_t, 4> kSliderStyles{kChannelSliderAlpha, kChannelSliderRed,
                                                kChannelSliderGreen, kChannelSliderBlue};

// Bits of the channel's byte in 0xAARRGGBB.
int ChannelShift(ColourChannel channel) {
    // Alpha, channel 0, gives a shift of 24; red gives 16, green 8 and blue 0.
    return (3 - int(channel)) * 8;
}

uint8_t ChannelByte(uint32_t argb, ColourChannel channel) {
    // The cast drops the channels above the wanted one: green of 0x80FF4020 is 0x80FF40 after the
    // shift and 0x40 after the cast.
    return uint8_t(argb >> ChannelShift(channel));
}

} // namespace

CColorPage::CColorPage(Role role, QWidget* parent)
    : CMaterialPage(role == Role::Picker ? kPickerTemplateId : kTemplateId, parent), m_role(role) {
    if (role == Role::Picker) {
        // The tool flag makes the page a window of its own even when it has a parent.
        setWindowFlags(Qt::Tool);
        setWindowTitle(QStringLiteral("Color Picker"));
        KeepTitleWhole(*this);
    }
    m_field = new CColorPalCtrl(this, kFieldId);
    m_field->setFixedSize(110, 110);
    m_bar = new CColorBarCtrl(this, kBarId);
    m_bar->setFixedSize(16, 110);
    auto* channels = new QGridLayout;
    channels->setHorizontalSpacing(4);
    channels->setVerticalSpacing(2);
    channels->setColumnStretch(1, 1);
    for (size_t i = 0; i < 4; ++i) {
        m_sliders[i] = new CSliderBarCtrl(this, kSliderIds[i], kSliderStyles[i]);
        m_sliders[i]->setMinimumSize(100, 18);
        m_edits[i] = new CValueEditCtrl(this, kEditIds[i], kValueEditBorder);
        m_edits[i]->SetRange(0, 255);
        m_edits[i]->SetFormat(3, 0);
        m_edits[i]->setFixedWidth(44);
        channels->addWidget(new QLabel(QString::fromLatin1(kChannelNames[i]), this), int(i), 0);
        channels->addWidget(m_sliders[i], int(i), 1);
        channels->addWidget(m_edits[i], int(i), 2);
    }
    m_preview = new CColorIconCtrl(this, kPreviewId, CColorIconCtrl::kStyleFixedColour);
    m_preview->setFixedSize(40, 24);
    channels->addWidget(m_preview, 4, 1, 1, 2, Qt::AlignRight);
    m_list->setFixedSize(200, 110);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(m_field);
    row->addWidget(m_bar);
    row->addLayout(channels, 1);
    row->addWidget(m_list);

    connect(m_field, &CColourPicker::ColourPicking, this,
            [this](uint32_t rgb) { OnFieldPicking(rgb, m_field); });
    connect(m_bar, &CColourPicker::ColourPicking, this,
            [this](uint32_t rgb) { OnFieldPicking(rgb, m_bar); });
    // The end of a move needs no new colour: the ColourPicking handler has already stored it. The
    // signal carries m_colour because the pickers' own value has no alpha.
    for (CColourPicker* picker :
         {static_cast<CColourPicker*>(m_field), static_cast<CColourPicker*>(m_bar)})
        connect(picker, &CColourPicker::ColourPicked, this, [this] { emit ColorChosen(m_colour); });
    connect(m_field, &CColorPalCtrl::ModeChosen, this, [this](ColourFieldMode mode) {
        // The field and the bar change mode together.
        m_field->SetMode(mode, m_colour & 0xFFFFFFu);
        m_bar->SetMode(mode, m_colour & 0xFFFFFFu);
    });
    for (CSliderBarCtrl* slider : m_sliders) {
        connect(slider, &CSliderBarCtrl::ChannelChanging, this,
                [this](uint8_t value, ColourChannel channel) { OnChannel(value, channel, false); });
        connect(slider, &CSliderBarCtrl::ChannelChanged, this,
                [this](uint8_t value, ColourChannel channel) { OnChannel(value, channel, true); });
    }
    for (CValueEditCtrl* edit : m_edits)
        connect(edit, &CCustomControl::Command, this, [this](int, int code) { OnEdit(code); });
    m_list->tipText = [this](int cell) { return GetSwatchTip(cell); };
    connect(m_list, &CCustomControl::Notify, this, [this](int, int code) {
        // The picker applies a swatch on a click; the panel's page on a
        // double click (the panel's business).
        if (m_role != Role::Picker || code != CImageListCtrl::kNotifyClick)
            return;
        const int index = GetSelectedIndex();
        if (index < 0)
            return;
        // SetColor sends nothing itself, so the signal is emitted separately.
        SetColor(Swatches()[size_t(index)].colour);
        emit ColorChosen(m_colour);
    });
    Broadcast(nullptr);
}

// The file name must be set before loading. The default palette is used whenever loading leaves no
// swatches.
void CColorPage::InitSwatches() {
    SetFileName(kColourSwatchFile);
    LoadSwatchFile(kColumns);
    if (!Swatches().empty())
        return;
    SetSwatches(DefaultColourSwatches(), kColumns);
    // The palette is written once the user changes it; until then every
    // start makes it again.
    MarkSwatchesSaved();
}

void CColorPage::SetColor(uint32_t argb) {
    m_colour = argb;
    Broadcast(nullptr);
}

// The numbers are hexadecimal without padding: 0x80FF4000 reads "R = ff,G = 40,B = 0,Alpha = 80".
// An index outside the swatches gives an empty tip.
QString CColorPage::GetSwatchTip(int index) const {
    if (index < 0 || index >= int(Swatches().size()))
        return {};
    const uint32_t c = Swatches()[size_t(index)].colour;
    return QStringLiteral("R = %1,G = %2,B = %3,Alpha = %4,Double Click to apply it")
        .arg((c >> 16) & 0xFF, 0, 16)
        .arg((c >> 8) & 0xFF, 0, 16)
        .arg(c & 0xFF, 0, 16)
        .arg(c >> 24, 0, 16);
}

void CColorPage::PrepareCurrentFill() {
    CurrentFill().SetSolidColour(m_colour);
}

// The fill is prepared first because the search compares against its colour. Alpha counts in the
// comparison, so 0xFF102030 and 0x80102030 are two swatches.
void CColorPage::AddCurrentSwatch() {
    PrepareCurrentFill();
    const std::vector<CFillStyle>& swatches = Swatches();
    for (size_t i = 0; i < swatches.size(); ++i)
        if (swatches[i].kind == 0 && swatches[i].colour == CurrentFill().colour) {
            m_list->SetCurSel(int(i));
            return;
        }
    CMaterialPage::AddCurrentSwatch();
}

// Serves both directions. Filling the edits leaves each value as it was, so putting it back
// changes nothing; reading them replaces one byte per edit. With 0xFF102030 and 128 in the green
// edit, the mask leaves 0xFF100030 and the result is 0xFF108030.
void CColorPage::DoDataExchange(CDataExchange& dx) {
    for (size_t i = 0; i < 4; ++i) {
        const auto channel = ColourChannel(i);
        uint8_t value = ChannelByte(m_colour, channel);
        DDX_EditCtrlByte(dx, kEditIds[i], value);
        const int shift = ChannelShift(channel);
        m_colour = (m_colour & ~(0xFFu << shift)) | (uint32_t(value) << shift);
    }
}

void CColorPage::OnOK() {
    UpdateData(true);
}

// The edits go back to the stored colour. The picker is hidden rather than destroyed, so it can be
// shown again.
void CColorPage::OnCancel() {
    UpdateData(false);
    if (m_role == Role::Picker)
        hide();
}

// A null from leaves no control out, as when the colour is set by code.
void CColorPage::Broadcast(const QWidget* from) {
    BroadcastToControls(from);
    UpdateData(false);
}

void CColorPage::BroadcastToControls(const QWidget* from) {
    const uint32_t rgb = m_colour & 0xFFFFFFu;
    // The control the colour was picked on keeps its indicator where the
    // pointer put it.
    m_field->SetColour(rgb, from == m_field);
    m_bar->SetColour(rgb, from == m_bar);
    // The sliders get the full colour including alpha, unlike the field and the bar. The slider
    // being moved is skipped.
    for (CSliderBarCtrl* slider : m_sliders)
        if (slider != from)
            slider->SetColour(m_colour);
    CFillStyle preview;
    preview.SetSolidColour(m_colour);
    m_preview->SetFillStyle(preview);
}

// With 0x80FF0000 stored and 0x00FF00 picked, the page's colour becomes 0x8000FF00.
void CColorPage::OnFieldPicking(uint32_t rgb, const QWidget* from) {
    // The field and the bar know no alpha: the page's stays.
    m_colour = (m_colour & 0xFF000000u) | (rgb & 0xFFFFFFu);
    Broadcast(from);
    emit ColorPicking(m_colour);
}

// Replaces one byte and leaves the other three. The slider's own channel index names the control
// that Broadcast leaves out.
void CColorPage::OnChannel(uint8_t value, ColourChannel channel, bool ended) {
    const int shift = ChannelShift(channel);
    m_colour = (m_colour & ~(0xFFu << shift)) | (uint32_t(value) << shift);
    Broadcast(m_sliders[size_t(channel)]);
    if (ended)
        emit ColorChosen(m_colour);
    else
        emit ColorPicking(m_colour);
}

void CColorPage::OnEdit(int code) {
    if (code != kNotifyChanging && code != kNotifyChangeComplete)
        return;
    // All four edits are read, not just the one typed in. The others already show m_colour, so
    // their bytes stay the same.
    UpdateData(true);
    // The edits keep what is typed into them: written back, the edit being
    // typed in would lose its modified state, and Enter or leaving it would
    // then complete nothing.
    BroadcastToControls(nullptr);
    if (code == kNotifyChangeComplete)
        emit ColorChosen(m_colour);
    else
        emit ColorPicking(m_colour);
}
